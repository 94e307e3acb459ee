/*
 * Tests the key/value store from the caller's side and its binary codec directly. Values set on a
 * store's data are encoded into a file on flush or when the store is dropped, and a later getLocal
 * decodes that file again. The fixture gives the store tests an empty storage directory and a
 * default policy, and moves the loop's clock by hand where a quota answer is awaited. The codec
 * tests feed encoded, cut and hand-built bytes to the decoder, which must reject bad input with an
 * IOError.
 */
#include "runtime/core/xml.h"
#include "runtime/io/files.h"
#include "runtime/loop/event_loop.h"
#include "runtime/store/key_value_store.h"
#include "runtime/store/value_codec.h"
#include "runtime/util/byte_array.h"
#include "runtime/tests/support/test_runtime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Member order matters: the loop reference and the root path are both read from the runtime, so it
// has to be constructed first.
struct KvStore : ::testing::Test {
    rt::test::TestRuntime runtime;
    rt::EventLoop& loop = runtime.loop();
    fs::path root = runtime.storage();
    void SetUp() override {
        fs::remove_all(root);
        rt::AppDirectories::instance().setStorage(root);
        // The policy is shared state reached through a function, so it is reset before and after a
        // test; otherwise a small quota or a refusal would carry over into the next one.
        rt::storePolicy() = rt::StorePolicy{};
    }
    void TearDown() override {
        rt::storePolicy() = rt::StorePolicy{};
        fs::remove_all(root);
    }
};

TEST_F(KvStore, ValuesSurviveARestart) {
    {
        // The only lasting references live in this scope. Once it closes, the next getLocal has to
        // read the file instead of returning the held object.
        auto so = rt::KeyValueStore::getLocal("5tarn/files", "/");
        auto index = std::make_shared<rt::ValueMap>();
        index->set("cdn-ui-a_1a2b3c4d-png", "1a2b3c4d");
        index->set("version", 7);
        so->data()->set("data", index);
        // 4000000000 is above the signed 32-bit maximum of 2147483647, so it has to come back as
        // UInt, while 7 comes back as Int.
        so->data()->set("u", 4000000000u);
        so->data()->set("d", 2.5);
        so->data()->set("flag", true);
        so->data()->set("nothing", nullptr);
        so->data()->set("when", rt::Date{1.5e12});
        so->data()->set("list", rt::Value::array({1, "two"}));
        // The explicit length of 2 is needed because the data starts with a zero byte; measured as
        // a C string it would be empty.
        auto bytes = std::make_shared<rt::ByteArray>(std::string_view("\x00\xff", 2));
        so->data()->set("bytes", bytes);
        EXPECT_EQ(so->flush(20971520), "flushed");
        EXPECT_EQ(rt::KeyValueStore::getLocal("5tarn/files", "/"), so) << "one object while it is held";
    }
    // The slash in the store's name becomes a directory, and the last part gets the .kv extension.
    EXPECT_TRUE(fs::exists(root / "#kvstore" / "5tarn" / "files.kv"));
    auto so = rt::KeyValueStore::getLocal("5tarn/files", "/");
    auto index = so->data()->get("data").mapValue();
    ASSERT_TRUE(index);
    EXPECT_EQ(index->get("cdn-ui-a_1a2b3c4d-png").toString(), "1a2b3c4d");
    EXPECT_EQ(index->get("version").kind(), rt::Value::Kind::Int);
    EXPECT_EQ(index->get("version").toInt(), 7);
    EXPECT_EQ(so->data()->get("u").kind(), rt::Value::Kind::UInt);
    EXPECT_EQ(so->data()->get("d").toNumber(), 2.5);
    EXPECT_TRUE(so->data()->get("flag").toBool());
    EXPECT_TRUE(so->data()->get("nothing").isNull());
    EXPECT_EQ(so->data()->get("when").date()->epochMs, 1.5e12);
    EXPECT_EQ(so->data()->get("list").arrayValue()->at(1).toString(), "two");
    auto bytes = so->data()->get("bytes").bytes();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->length(), 2u);
    EXPECT_EQ(bytes->at(1), 0xff);

    // A store that is dropped without a flush is still written.
    {
        auto q = rt::KeyValueStore::getLocal("vuskAndroidKalite");
        q->data()->set("q", "low");
    }
    EXPECT_EQ(rt::KeyValueStore::getLocal("vuskAndroidKalite")->data()->get("q").toString(), "low");
}

TEST_F(KvStore, PendingFlushWaitsForTheUsersAnswer) {
    // 100 * 1024 is 102400 bytes: the flush asking for 1000 fits and completes at once, while the
    // one asking for 20971520 has to wait for an answer.
    rt::storePolicy().quotaBytes = 100 * 1024;
    rt::storePolicy().answerDelayMs = 2000;
    auto so = rt::KeyValueStore::getLocal("5tarn/files");
    std::vector<std::string> statuses;
    so->addEventListener("netStatus", [&](rt::Event& e) {
        auto& s = static_cast<rt::StatusEvent&>(e);
        statuses.push_back(s.code + "/" + s.level);
    });
    so->data()->set("data", "first");
    EXPECT_EQ(so->flush(1000), "flushed");

    so->data()->set("data", "second");
    EXPECT_EQ(so->flush(20971520), "pending");
    // Flushing again while an answer is awaited must not queue a second question: just one status
    // has arrived once the delay is over.
    EXPECT_EQ(so->flush(20971520), "pending");
    // Stops one millisecond short of the 2000 ms delay, so the next advance of 1 pins the exact
    // moment of the answer.
    loop.advance(1999);
    EXPECT_TRUE(statuses.empty());
    loop.advance(1);
    EXPECT_EQ(statuses, (std::vector<std::string>{"KeyValueStore.Flush.Success/status"}));
    EXPECT_EQ(so->flush(20971520), "flushed") << "the room granted stays granted";

    // A refusal leaves the stored data as it was.
    rt::storePolicy().quotaBytes = 10;
    rt::storePolicy().answer = rt::StorePolicy::Answer::Deny;
    so->data()->set("data", "third");
    EXPECT_EQ(so->flush(), "pending");
    loop.advance(2000);
    EXPECT_EQ(statuses.back(), "KeyValueStore.Flush.Failed/error");
    // Reads the file itself, since the store object already holds "third" in memory and could not
    // show what was kept on disk.
    auto raw = rt::readNativeFile(so->file());
    auto stored = rt::decodeValue(raw.bytes()).mapValue();
    EXPECT_EQ(stored->get("data").toString(), "second");

    // No answer at all: it stays pending.
    rt::storePolicy().answer = rt::StorePolicy::Answer::NoAnswer;
    EXPECT_EQ(so->flush(), "pending");
    // Far longer than the answer delay, yet the count stays at 2: one success and one failure from
    // the earlier flushes.
    loop.advance(60000);
    EXPECT_EQ(statuses.size(), 2u);
}

TEST_F(KvStore, UnsafeNamesAreRefused) {
    // Covers an empty name, parent segments, empty segments, a leading slash, and characters such
    // as spaces, colons, percent signs, backslashes and quotes.
    for (const char* bad : {"", "a/../b", "..", "a//b", "/abs", "a b", "a:b", "a%2f", "c\\d", "x?y", "semi;",
                            "quote\"", "tab\t"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(rt::KeyValueStore::getLocal(bad), rt::ArgumentError);
    }
    // The second argument is checked too: a parent segment is refused here, while the plain
    // "/sub/dir" below is accepted.
    EXPECT_THROW(rt::KeyValueStore::getLocal("ok", "/../up"), rt::ArgumentError);
    EXPECT_NO_THROW(rt::KeyValueStore::getLocal("https--cdn-example-resource-a_1a2b3c4d-png", "/"));
    EXPECT_NO_THROW(rt::KeyValueStore::getLocal("name", "/sub/dir"));
}

TEST_F(KvStore, DamagedFileReadsAsEmptyAndIsReplaced) {
    fs::create_directories(root / "#kvstore");
    { rt::FileRef::storage("#kvstore/broken.kv").write("VKV1\x09\xff\xff\xff\xff"); }
    // The file has a valid header and a map tag, but its count of 0xffffffff has no entries behind
    // it. Opening it must give an empty, usable store instead of throwing.
    auto so = rt::KeyValueStore::getLocal("broken");
    EXPECT_TRUE(so->data()->empty());
    so->data()->set("k", 1);
    EXPECT_EQ(so->flush(), "flushed");
    EXPECT_EQ(rt::decodeValue(rt::readNativeFile(so->file()).bytes()).mapValue()->get("k").toInt(), 1);
    // The damaged file was moved aside; no temporary file stays behind.
    std::set<std::string> files;
    for (auto& e : fs::directory_iterator(root / "#kvstore"))
        files.insert(e.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{"broken.kv", "broken.kv.bad"}));
}

// 250 chains of 511 nested one-element arrays (510 below a map), each chain's innermost
// element a reference to the previous chain: every chain passes the depth limit, but the
// whole graph is 127,000 arrays deep.
std::vector<uint8_t> chainedArrays(bool inAMap) {
    std::vector<uint8_t> out = {'V', 'K', 'V', '1'};
    // Counts, lengths and reference numbers are written as four bytes, highest first: 250 becomes
    // 0, 0, 0, 250.
    auto u32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(uint8_t(v >> s));
    };
    // Numbers the containers in the order they are opened, starting at 0, as the reference tag
    // expects. It must grow with each map or array written, or later references would point at the
    // wrong one.
    uint32_t refs = 0;
    if (inAMap) {
        out.push_back(9); // map
        u32(1);
        ++refs;
        // The key is written as its length, 1, followed by its single byte.
        u32(1);
        out.push_back('k');
    }
    out.push_back(8); // the top-level array
    ++refs;
    u32(250);
    uint32_t previousHead = 0;
    for (int chain = 0; chain < 250; ++chain) {
        // Taken before the loop opens anything, so it is the number of this chain's outermost
        // array. Without the map, chain 0 gets 1 and chain 1 gets 1 + 511 = 512.
        uint32_t head = refs;
        // The map uses up one level, so the chain is one shorter: 1 + 1 + 510 and 1 + 511 both put
        // 512 containers around the innermost element.
        for (int level = 0; level < (inAMap ? 510 : 511); ++level) {
            out.push_back(8);
            u32(1);
            ++refs;
        }
        if (chain == 0) {
            out.push_back(1); // null
        } else {
            out.push_back(13);
            // Points only to a chain already written, so the graph gets very deep but has no
            // cycle.
            u32(previousHead);
        }
        previousHead = head;
    }
    return out;
}

TEST_F(KvStore, AStoredGraphNestedThousandsDeepThroughReferencesIsReleasedAndStoredAgain) {
    rt::Value top = rt::decodeValue(chainedArrays(false));
    ASSERT_EQ(top.arrayValue()->size(), 250u);
    // 250 elements that each add no text leave just the 249 separators between them.
    EXPECT_EQ(top.toString().size(), 249u) << "joined no deeper than a real use needs";
    // Arrays that share their parts, 40 levels of two: a join visits a bounded number of
    // elements instead of 2^40.
    rt::Value shared = rt::Value::array({1});
    for (int level = 0; level < 40; ++level)
        shared = rt::Value::array({shared, shared});
    // The bound is 4 MiB, or 4194304 characters; a full join would have to visit 2^40 leaves.
    EXPECT_LE(shared.toString().size(), size_t(4) << 20);
    top = rt::Value(); // released without recursion

    fs::create_directories(root / "#kvstore");
    rt::writeNativeFileAtomic(root / "#kvstore" / "deep.kv", chainedArrays(true));
    {
        auto so = rt::KeyValueStore::getLocal("deep");
        ASSERT_TRUE(so->data()->get("k").isArray());
        EXPECT_EQ(so->data()->get("k").arrayValue()->size(), 250u);
        so->data()->set("touched", true); // written again as the store closes
    }
    // Loading a second time shows that the store's own encoding of this deep graph stays within
    // what the decoder accepts.
    auto again = rt::KeyValueStore::getLocal("deep");
    EXPECT_TRUE(again->data()->get("touched").toBool());
    ASSERT_TRUE(again->data()->get("k").isArray());
    EXPECT_EQ(again->data()->get("k").arrayValue()->size(), 250u);
}

TEST_F(KvStore, TwoProcessesWritingOneStoreKeepEachOthersEntries) {
    const fs::path file = root / "shared.kv";
    fs::create_directories(root);
    // Each writer adds its own keys one flush at a time and takes the other's on merge.
    auto writer = [&](const std::string& prefix) {
        // Each process opens its own store object on the same file, so the two can only meet
        // through what is on disk.
        rt::KeyValueStore store("shared", "/", file);
        for (int i = 0; i < 150; ++i) {
            store.data()->set(prefix + std::to_string(i), i);
            // The callback receives the entries now in the file and adopts just the keys this
            // process lacks. Its own values win, and the other writer's keys are part of what gets
            // written.
            store.flushMerged(0, [&](const rt::MapPtr& stored) {
                for (const auto& [k, v] : stored->entries())
                    if (!store.data()->has(k)) store.data()->set(k, v);
            });
        }
    };
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it runs neither the fixture's TearDown, which would
    // delete the directory under the parent, nor the remaining tests.
    if (child == 0) {
        writer("b");
        ::_exit(0);
    }
    writer("a");
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child's work is judged by its exit status: it must have ended normally with 0 before the
    // file is read.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    rt::KeyValueStore reread("shared", "/", file);
    // The prefixes keep the keys distinct, so 150 from each writer must add up to 300; a smaller
    // number means one flush overwrote the other's entries.
    EXPECT_EQ(reread.data()->size(), 300u);
    for (const char* k : {"a0", "a149", "b0", "b149"})
        EXPECT_TRUE(reread.data()->has(k)) << k;
    size_t leftovers = 0;
    for (auto& e : fs::directory_iterator(root))
        leftovers += e.path().filename().string().find(".tmp") != std::string::npos;
    EXPECT_EQ(leftovers, 0u);
}

TEST(ValueCodec, DeepCopySharesNothingAndKeepsSharingInside) {
    auto inner = std::make_shared<rt::ValueMap>();
    inner->set("n", 1);
    auto outer = std::make_shared<rt::ValueMap>();
    outer->set("a", inner);
    // The same map goes under two keys so that the copy can be checked for sharing: its "a" and
    // "b" must be one new map, not two.
    outer->set("b", inner);
    outer->set("self", outer); // a cycle
    outer->set("fn", rt::Value::function("f", [](rt::Args) { return rt::Value(); }));
    rt::Value copy = rt::deepCopy(rt::Value(outer));
    auto c = copy.mapValue();
    ASSERT_TRUE(c);
    EXPECT_NE(c, outer);
    EXPECT_NE(c->get("a").mapValue(), inner);
    EXPECT_EQ(c->get("a").mapValue(), c->get("b").mapValue());
    EXPECT_EQ(c->get("self").mapValue(), c);
    // Function values are left out of the copy, key included.
    EXPECT_FALSE(c->has("fn"));
    c->get("a").mapValue()->set("n", 2);
    EXPECT_EQ(inner->get("n").toInt(), 1);
    outer->remove("self"); // break the cycle so both can go
    c->remove("self");
}

// XML of simple content reads as its text; the store keeps its markup so that it reads
// back at the next start (it once kept the text, and the whole store became unreadable).
TEST(ValueCodec, XmlValuesAreStoredAsMarkup) {
    auto m = std::make_shared<rt::ValueMap>();
    m->set("simple", rt::XmlValue::parse("<a b='1'>t</a>"));
    m->set("nested", rt::XmlValue::parse("<list><x/></list>"));
    rt::Value back = rt::decodeValue(rt::encodeValue(rt::Value(m)));
    auto simple = back.mapValue()->get("simple").xml();
    ASSERT_TRUE(simple);
    EXPECT_EQ(back.mapValue()->get("simple").toString(), "t");
    // The attribute survives only if the markup was stored; the text "t" alone could not bring it
    // back.
    EXPECT_EQ(simple->attribute("b"), "1");
    EXPECT_TRUE(back.mapValue()->get("nested").isXml());
}

TEST(ValueCodec, TruncatedOrForgedInputIsAnIOError) {
    auto m = std::make_shared<rt::ValueMap>();
    m->set("text", "hello");
    m->set("list", rt::Value::array({1, 2.5, true, nullptr}));
    m->set("bytes", std::make_shared<rt::ByteArray>(std::string_view("abc")));
    auto bytes = rt::encodeValue(rt::Value(m));
    // Tries every proper prefix, from no bytes at all to one byte short, so a cut inside the
    // header, a count or a value has to be noticed.
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::span<const uint8_t> cut(bytes.data(), n);
        EXPECT_THROW(rt::decodeValue(cut), rt::IOError) << n;
    }
    // A reference to nothing and a huge count.
    const uint8_t ref[] = {'V', 'K', 'V', '1', 13, 0, 0, 0, 5};
    // Claims 4294967295 elements with a single byte after the count.
    const uint8_t huge[] = {'V', 'K', 'V', '1', 8, 0xff, 0xff, 0xff, 0xff, 0};
    // Refers to container 5 although none has been opened.
    EXPECT_THROW(rt::decodeValue(ref), rt::IOError);
    EXPECT_THROW(rt::decodeValue(huge), rt::IOError);
    // An array that holds itself, then a bad tag or a trailing byte: what was read is
    // given up without leaking its cycle (the leak checker of the sanitizer run sees it).
    const uint8_t selfThenBadTag[] = {'V', 'K', 'V', '1', 8, 0, 0, 0, 2, 13, 0, 0, 0, 0, 99};
    // The array's one element is a reference to container 0, the array itself; the final 0 is the
    // byte left over after a complete value.
    const uint8_t selfThenTrailing[] = {'V', 'K', 'V', '1', 8, 0, 0, 0, 1, 13, 0, 0, 0, 0, 0};
    EXPECT_THROW(rt::decodeValue(selfThenBadTag), rt::IOError);
    EXPECT_THROW(rt::decodeValue(selfThenTrailing), rt::IOError);
    // Deep nesting is bounded instead of exhausting the stack.
    std::vector<uint8_t> deep = {'V', 'K', 'V', '1'};
    // Each round adds five bytes that open a one-element array whose element is the next array,
    // giving 100,000 levels without using references.
    for (int i = 0; i < 100000; ++i)
        deep.insert(deep.end(), {8, 0, 0, 0, 1});
    EXPECT_THROW(rt::decodeValue(deep), rt::IOError);
}

} // namespace
