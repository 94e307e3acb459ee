#include "loader/Md5Versions.h"
#include "loader/VersionTable.h"
#include "loader/tests/fake_net.h"
#include "runtime/modules/module_trust.h"
#include "runtime/util/zlib.h"

using fakenet::QueueTest;
using ui::ComponentSetting;

namespace {

std::vector<uint8_t> twice(std::string_view xml) {
    auto once =
        rt::zlibCompress(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(xml.data()), xml.size()));
    return rt::zlibCompress(once);
}

// Entry i gets the MD5 name 10000000 + i, so names differ and keep eight digits: entry 99999 has
// "10099999". The prefix has a backslash, as the tables do, while lookups use "res/f99999.png".
std::string tableOf(size_t n, const std::string& prefix = "res\\f") {
    std::string xml = "<root><version>";
    for (size_t i = 0; i < n; ++i)
        xml += "<Item name='" + prefix + std::to_string(i) + ".png' md5='" + std::to_string(10000000 + i) +
               "' size='" + std::to_string(i) + "'/>";
    return xml + "</version></root>";
}

rt::BytesPtr bytes(const std::vector<uint8_t>& v) {
    return std::make_shared<rt::ByteArray>(v);
}

} // namespace

// Depth inside a version element does not matter, but entries below "check" or outside of version
// are left out. An entry needs both a name and an md5; a missing size reads as 0. Of the six
// entries two remain.
TEST(VersionTable, EntriesInsideVersionElementsOnly) {
    auto entries = loader::readVersionTable(
        twice("<t><version><g><Item name='ui\\a.png' md5='aaaaaaaa' size='12'/></g>"
              "<check><Item name='skip.png' md5='cccccccc' size='1'/></check>"
              "<Item name='b.png' md5='bbbbbbbb'/><Item md5='nnnnnnnn'/><Item name='c.png'/></version>"
              "<Item name='outside.png' md5='oooooooo' size='1'/></t>"));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "ui\\a.png");
    EXPECT_EQ(entries[0].md5, "aaaaaaaa");
    EXPECT_EQ(entries[0].size, 12);
    EXPECT_EQ(entries[1].name, "b.png");
    EXPECT_EQ(entries[1].size, 0);
}

// Refuses parent steps, absolute paths, drive letters, control characters and overlong names, with
// one log line for each. Two dots inside a name, as in "ok..png", are no parent step and pass.
TEST(VersionTable, NamesThatAreNoPlainRelativePathAreRefusedWithALogLine) {
    std::vector<std::string> log;
    rt::setRuntimeLog([&](const std::string& line) { log.push_back(line); });
    const std::string bad[] = {"../../etc/passwd", "ui\\..\\..\\x.png", "/etc/passwd", "\\share\\x.png",
                               "C:\\x.png",     "a&#10;b.png",          "cut&#0;.png", "cut&#x00;.png",
                               std::string(3000, 'n') + ".png"};
    std::string xml = "<r><version><Item name='ui\\ok..png' md5='aaaaaaaa' size='1'/>";
    for (auto& name : bad)
        xml += "<Item name='" + name + "' md5='bbbbbbbb' size='1'/>";
    xml += "<Item name='fine&amp;dandy.png' md5='cccccccc' size='1'/></version></r>";
    auto table = loader::readVersionTable(twice(xml));
    // The log function writes to a local list, so it is taken out before that list ends.
    rt::setRuntimeLog(nullptr);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].name, "ui\\ok..png");
    EXPECT_EQ(table[1].name, "fine&dandy.png");
    ASSERT_EQ(log.size(), std::size(bad));
    // The null reference is logged with its '&' shown as the written-out text \x01, so the line
    // stays readable and the name is not cut short at a null.
    EXPECT_NE(log[6].find("cut\\x01#0;.png"), std::string::npos) << log[6];
    // The name with "&#10;" holds a line break once parsed. Logged as it is, it would look like
    // two log entries.
    for (auto& line : log)
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

// Entries must own or keep alive the memory their texts lie in. The name comes out as UTF-8,
// whatever the encoding of the table.
TEST(VersionTable, AUtf16TableKeepsItsTextsAfterReading) {
    // Converted by the parser into memory of its own, not parsed where the bytes lie.
    std::u16string doc = u"\uFEFF<r><version><Item name='ui\\\u00e7.png' md5='abcdef12' size='7'/></version></r>";
    std::string bytesLe;
    for (char16_t c : doc) {
        // Low byte first, so the mark at the start becomes FF FE and the parser takes the text for
        // little-endian UTF-16.
        bytesLe.push_back(char(c & 0xFF));
        bytesLe.push_back(char(c >> 8));
    }
    auto table = loader::readVersionTable(twice(bytesLe));
    ASSERT_EQ(table.size(), 1u);
    auto moved = std::move(table);
    EXPECT_EQ(moved[0].name, "ui\\\u00e7.png");
    EXPECT_EQ(moved[0].md5, "abcdef12");
    EXPECT_EQ(moved[0].size, 7);
}

// Covers no bytes, noise, data compressed once, broken XML and a stream cut after 10 bytes. The
// last check reads the same XML whole, so the empty results come from the damage and not from the
// table.
TEST(VersionTable, AnythingButTwiceCompressedXmlIsEmpty) {
    std::string xml = tableOf(3);
    auto once =
        rt::zlibCompress(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(xml.data()), xml.size()));
    auto whole = twice(xml);
    const std::vector<std::vector<uint8_t>> bad = {
        {}, {1, 2, 3}, once, twice("not <xml"), std::vector<uint8_t>(whole.begin(), whole.begin() + 10),
    };
    for (const auto& b : bad)
        EXPECT_TRUE(loader::readVersionTable(b).empty());
    EXPECT_EQ(loader::readVersionTable(twice(xml)).size(), 3u);
}

class VersionTables : public QueueTest {
protected:
    std::vector<std::string> log;
    rt::Value done() {
        return rt::Value::function("done", [this](rt::Args) -> rt::Value {
            log.push_back("done");
            return {};
        });
    }
    void SetUp() override {
        QueueTest::SetUp();
        // No time passes inside a slice unless a test says so: the batch limit alone counts.
        Md5Versions::sliceClock() = [] { return 0.0; };
    }
    void TearDown() override {
        // The clock is static, so the real one in milliseconds is put back for the tests that
        // follow.
        Md5Versions::sliceClock() = [] {
            using namespace std::chrono;
            return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
        };
        QueueTest::TearDown();
    }
    void frames(int n) { loop.advance(n * 1000.0 / loop.frameRate()); }
};

TEST_F(VersionTables, CodeTableAtOnceThenTheResourceTableOverSeveralFrames) {
    std::vector<std::string> progressed;
    auto progress = rt::Value::function("p", [&](rt::Args a) -> rt::Value {
        progressed.push_back(a[0].as<loader::LoaderInfo>()->url);
        return {};
    });
    auto versions = Md5Versions::create(done(), progress);
    auto code = net->find(site("code_md5.dat"));
    ASSERT_TRUE(code);
    EXPECT_TRUE(code->variables.starts_with("rnd=")) << code->variables;
    code->handlers.progress(1, 2);
    net->completeBytes(
        site("code_md5.dat"),
        bytes(twice("<r><version><Item name='swf\\core.vmod' md5='c0c0c0c0' size='9'/></version></r>")));
    auto entry = ComponentSetting::getFileVo(ComponentSetting::RESOURCE_PATH + "swf/core.vmod");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->md5, "c0c0c0c0");

    ASSERT_TRUE(net->find(site("res_md5.dat")));
    net->completeBytes(site("res_md5.dat"), bytes(twice(tableOf(100000))));
    EXPECT_EQ(versions->entered(), 10000u); // the first slice on arrival: 100 batches of 100
    frames(1);
    EXPECT_EQ(versions->entered(), 20000u); // and one more each frame
    frames(20);
    EXPECT_EQ(log, (std::vector<std::string>{"done"}));
    EXPECT_GE(versions->slices(), 10);
    EXPECT_EQ(ComponentSetting::md5Dic.size(), 100001u);
    EXPECT_EQ(ComponentSetting::getUrlMd5(ComponentSetting::RESOURCE_PATH + "res/f99999.png"), "10099999");
    EXPECT_EQ(progressed, (std::vector<std::string>{"code_md5.dat"}));
}

TEST_F(VersionTables, ASliceEndsAfterTheBatchThatRanOutOfTime) {
    double now = 0;
    Md5Versions::sliceClock() = [&] { return now += 15; }; // every look at the clock costs 15 ms
    auto versions = Md5Versions::create(done());
    net->complete(site("code_md5.dat"), "");
    net->completeBytes(site("res_md5.dat"), bytes(twice(tableOf(1000))));
    // The slice starts at 15 ms; after the batches 30, 45, 60: the third passes 40 ms.
    EXPECT_EQ(versions->entered(), 300u);
    frames(1);
    EXPECT_EQ(versions->entered(), 600u);
    frames(10);
    EXPECT_EQ(versions->entered(), 1000u);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(VersionTables, AMissingCodeTableDoesNotStopTheResourceTable) {
    auto versions = Md5Versions::create(done());
    for (int i = 0; i < 4; ++i)
        net->fail(site("code_md5.dat"));
    ASSERT_TRUE(net->find(site("res_md5.dat")));
    net->completeBytes(site("res_md5.dat"), bytes(twice("<r><version/></r>")));
    EXPECT_EQ(log.size(), 1u); // a table that fits one slice completes on arrival
    EXPECT_TRUE(ComponentSetting::md5Dic.empty());
}

TEST_F(VersionTables, BothGoOutTogetherAndTheResourceTableIsEnteredAfterTheCodeTable) {
    Md5Versions::create(done());
    EXPECT_TRUE(net->find(site("code_md5.dat")));
    EXPECT_TRUE(net->find(site("res_md5.dat")));
    // The resource table arrives first: it waits, so that its entries still replace the
    // code table's for the same name.
    net->completeBytes(site("res_md5.dat"),
                       bytes(twice("<r><version><Item name='a.png' md5='22222222' size='3'/></version></r>")));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(ComponentSetting::md5Dic.empty());
    net->completeBytes(site("code_md5.dat"),
                       bytes(twice("<r><version><Item name='a.png' md5='11111111' size='3'/></version></r>")));
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(ComponentSetting::getUrlMd5(ComponentSetting::RESOURCE_PATH + "a.png"), "22222222");
}

// The dictionary is not emptied between the two starts, so the second table has to overwrite the
// entry of the first. The tables are fetched anew each time, since a kept copy would hide new file
// versions.
TEST_F(VersionTables, TablesAreFetchedAtEveryStartAndLaterEntriesReplace) {
    for (const char* md5 : {"11111111", "22222222"}) {
        Md5Versions::create(done());
        net->complete(site("code_md5.dat"), "");
        net->completeBytes(
            site("res_md5.dat"),
            bytes(twice(std::string("<r><version><Item name='a.png' md5='") + md5 + "'/></version></r>")));
        frames(1);
    }
    EXPECT_EQ(net->countFor(site("code_md5.dat")), 2u);
    EXPECT_EQ(ComponentSetting::getUrlMd5(ComponentSetting::RESOURCE_PATH + "a.png"), "22222222");
    EXPECT_EQ(log.size(), 2u);
}
