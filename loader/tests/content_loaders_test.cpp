/*
 * Checks the loaders that turn fetched bytes into content: modules, display files, packed
 * resources and a size table read from XML. The plain tests call the parsing functions directly
 * with small hand-built byte arrays. The ContentLoaders tests go the whole way: a request enters
 * the load queue, the test answers the recorded fetch with real module bytes, and the loop runs
 * until the completion calls arrive. Trusted keys, the MD5 tables and the resource definitions are
 * process-wide state, so the fixture and some tests put them back afterwards.
 */
#include "loader/DisplayLoader.h"
#include "loader/DomainResourceLoad.h"
#include "loader/LoaderHeaderList.h"
#include "loader/LoaderSavingManager.h"
#include "loader/ModuleLoader.h"
#include "loader/PackedResourceHeader.h"
#include "loader/UiConfigAnalyzer.h"
#include "loader/tests/fake_net.h"
#include "runtime/modules/container.h"
#include "runtime/tests/modules_test_support.h"

#include <filesystem>

using fakenet::QueueTest;
using loader::LoaderInfo;
using loader::LoaderManagerII;
using loader::ModuleLoader;
using Bytes = std::vector<uint8_t>;

namespace {

// Takes ints so that tests can mix tags, lengths and characters in one list without narrowing
// errors. Values are cut to eight bits, so 0xFE is stored as 254 and reads back as -2 where the
// reader treats the byte as signed.
Bytes bytesOf(std::initializer_list<int> v) {
    Bytes out;
    for (int b : v)
        out.push_back(uint8_t(b));
    return out;
}

// Appends four bytes, highest first. The cast to unsigned comes before the shift so that negative
// values split by their bit pattern: -120 is 0xFFFFFF88 and gives FF FF FF 88.
void appendInt(Bytes& b, int32_t v) {
    for (int shift : {24, 16, 8, 0})
        b.push_back(uint8_t(uint32_t(v) >> shift));
}

} // namespace

// Traces the record format by its results. Tag 1 takes one signed byte, tag 5 a four-byte integer,
// and tag 16 a four-byte length followed by the payload. The unknown tag 42 is passed over as a
// single byte and leaves no field.
TEST(PackedResourceHeader, RecordsUpToThePayload) {
    Bytes b = bytesOf({1, 0xFE, 5});
    appendInt(b, -120);
    b.push_back(42); // a tag without data
    b.push_back(16);
    appendInt(b, 3);
    // The declared length is 3, so the trailing 'z' must stay out of the payload.
    b.insert(b.end(), {'a', 'b', 'c', 'z'});
    auto r = loader::readPackedResource(b);
    ASSERT_TRUE(r);
    using F = loader::PackedField;
    EXPECT_EQ(r->fields,
              (std::vector<std::pair<std::string, F>>{{"sizeType", F(-2)}, {"showNamePosY", F(-120)}}));
    EXPECT_EQ(std::string(r->payload.begin(), r->payload.end()), "abc");

    // The other value kinds: tag 2 is text behind a two-byte length (0, 2, then "hi"), tag 4 is a
    // one-byte flag, and tag 9 takes the integer appended on the next line.
    Bytes texts = bytesOf({2, 0, 2, 'h', 'i', 4, 1, 9});
    appendInt(texts, 7);
    texts.push_back(16);
    appendInt(texts, 0); // 0: everything that follows
    texts.insert(texts.end(), {'p', 'q'});
    r = loader::readPackedResource(texts);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->fields, (std::vector<std::pair<std::string, F>>{
                             {"standsPara", F(std::string("hi"))}, {"noShadow", F(true)}, {"flight", F(7)}}));
    EXPECT_EQ(r->payload.size(), 2u);
}

// Each array promises more than it holds, or a negative amount: a payload of 100 with one byte
// present, a payload of -1, a text of 9 with one character, and an integer with two of its four
// bytes. The whole resource is refused, so no partly read fields come back.
TEST(PackedResourceHeader, HostileLengthsAreRefused) {
    Bytes longPayload = bytesOf({16});
    appendInt(longPayload, 100);
    longPayload.push_back('x');
    Bytes negative = bytesOf({16});
    appendInt(negative, -1);
    Bytes shortText = bytesOf({3, 0, 9, 'a'});
    Bytes shortInt = bytesOf({7, 0, 0});
    for (const Bytes& b : {longPayload, negative, shortText, shortInt})
        EXPECT_FALSE(loader::readPackedResource(b));
    // No payload record: a header without payload.
    auto r = loader::readPackedResource(bytesOf({6, 3}));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->payload.empty());
}

// Covers what moduleBytes accepts and hands back: a plain container unchanged, a scrambled one
// restored, and one behind an MD5 header with the header removed. In each accepted case the result
// is the same 204-byte container.
TEST(ModuleBytes, HeaderSizeAndScrambledForms) {
    Bytes container = bytesOf({'C', 'W', 'S', 1});
    for (int i = 0; i < 200; ++i)
        container.push_back(uint8_t(i * 7));
    EXPECT_EQ(ModuleLoader::moduleBytes(container, "", 0), container);
    Bytes scrambled = rt::scrambleContainer(container);
    // Makes sure that scrambling really changed the leading signature. Without this the next
    // expectation could pass even if nothing were unscrambled.
    ASSERT_NE(Bytes(scrambled.begin(), scrambled.begin() + 3),
              Bytes(container.begin(), container.begin() + 3));
    EXPECT_EQ(ModuleLoader::moduleBytes(scrambled, "", 0), container);

    Bytes headed = rt::addMd5Header(container, "1a2b3c4d");
    EXPECT_EQ(ModuleLoader::moduleBytes(headed, "1a2b3c4d", 0), container);
    // The names differ only in the last character, which is enough for refusal.
    EXPECT_FALSE(ModuleLoader::moduleBytes(headed, "1a2b3c4e", 0));
    // The last argument is the expected file size. A file may fall short of it by up to 2999
    // bytes; a shortfall of 3000 is refused. The calls that pass 0 show that a zero size refuses
    // nothing.
    EXPECT_EQ(ModuleLoader::moduleBytes(headed, "1a2b3c4d", int(headed.size()) + 2999), container);
    EXPECT_FALSE(ModuleLoader::moduleBytes(headed, "1a2b3c4d", int(headed.size()) + 3000));
    // Input too short to hold a whole header, or even a container signature, gives no result
    // instead of being read past its end.
    EXPECT_FALSE(ModuleLoader::moduleBytes(Bytes(headed.begin(), headed.begin() + 20), "1a2b3c4d", 0));
    EXPECT_FALSE(ModuleLoader::moduleBytes(bytesOf({1, 2}), "", 0));
}

// The table is static, so each analysis replaces what the last one left. The done call runs after
// a failed parse too, hence two completions, and a requester waiting for the table is not left
// hanging.
TEST(UiConfigAnalyzer, SizesByNameAndAnEmptyTableForBadInput) {
    int completions = 0;
    auto done = rt::Value::function("done", [&](rt::Args) -> rt::Value {
        ++completions;
        return {};
    });
    auto a = std::make_shared<loader::UiConfigAnalyzer>(done);
    // Items are found at different depths. The size 'y' is not a number and becomes 0, and the
    // Item without a name adds no entry, which leaves two entries for three Items.
    a->analyze(
        rt::Value("<r><g><Item name='core.vmod' size='1200'/></g><Item name='x' size='y'/><Item/></r>"));
    ASSERT_TRUE(loader::UiConfigAnalyzer::data);
    EXPECT_EQ(loader::UiConfigAnalyzer::data->get("core.vmod").toInt(), 1200);
    EXPECT_EQ(loader::UiConfigAnalyzer::data->get("x").toInt(), 0);
    EXPECT_EQ(loader::UiConfigAnalyzer::data->size(), 2u);
    // The broken XML must leave an empty table, not the two entries from the first call.
    a->analyze(rt::Value("<r><Item"));
    EXPECT_EQ(loader::UiConfigAnalyzer::data->size(), 0u);
    EXPECT_EQ(completions, 2);
    // The static table would otherwise outlive this test and be seen by later ones.
    loader::UiConfigAnalyzer::data = nullptr;
}

// The package name is the lower-cased path below res/, with slashes turned into underscores and
// the host, extension and query dropped, so Res/Role/Hero.bvmod?v=2 gives "asset.role_hero.".
// Presence is judged by definitions under that name: S_0_0 alone makes the resource count as
// present.
TEST(PackedResourceNames, PackageNameAndPresence) {
    EXPECT_EQ(loader::DomainResourceLoad::getPackageName("http://cdn.test/Res/Role/Hero.bvmod?v=2"),
              "asset.role_hero.");
    EXPECT_FALSE(loader::DomainResourceLoad::hasDomainResource("res/role/hero.bvmod"));
    loader::DomainResourceLoad::loaderContext().space->define("asset.role_hero.S_0_0", rt::Value(1));
    EXPECT_TRUE(loader::DomainResourceLoad::hasDomainResource("res/role/hero.bvmod"));
    loader::DomainResourceLoad::clearDomainResource();
    EXPECT_FALSE(loader::DomainResourceLoad::hasDomainResource("res/role/hero.bvmod"));
}

// Real signed modules from the build, served by the hand-driven network.
class ContentLoaders : public QueueTest {
protected:
    // Held for the length of a test so that the build's test modules pass the signature check. It
    // stays null when SetUp skips.
    std::unique_ptr<modtest::DevTrust> trust;
    rt::BytesPtr hello;
    // The base SetUp must come first because it installs the network and the store. The skip
    // returns from here before trust and hello are set; the test body then does not run, but
    // TearDown still does.
    void SetUp() override {
        QueueTest::SetUp();
        if (!std::filesystem::exists(modtest::testModule("hello.vmod")))
            GTEST_SKIP() << "test modules not built";
        trust = std::make_unique<modtest::DevTrust>();
        hello = std::make_shared<rt::ByteArray>(modtest::readFile(modtest::testModule("hello.vmod")));
    }
    // Also runs after a skip, so each step has to work with nothing set up; resetting the null
    // trust pointer is harmless.
    void TearDown() override {
        trust.reset();
        ui::ComponentSetting::MD5_OBJECT->clear();
        loader::DomainResourceLoad::clearDomainResource();
        QueueTest::TearDown();
    }
    // Runs the loop until the condition holds and returns false if the limit passes first. Tests
    // turn the virtual clock off beforehand so that module loading gets real time to finish.
    bool settle(const std::function<bool()>& done) { return loop.runUntil(done, 5000); }
    // The returned call writes into the caller's vector by reference, so that vector must outlive
    // the load. An empty result is recorded as well, which lets tests wait on the number of
    // completions.
    rt::Value keep(std::vector<rt::Value>& out) {
        return LoaderManagerII::completeCall(
            [&out](const loader::LoaderInfoPtr&, const rt::Value& c) { out.push_back(c); });
    }
};

TEST_F(ContentLoaders, TwoWaitingModuleRequestsShareOneFetchAndBothGetContent) {
    // Eight loads take up the ordinary lanes, so both module requests below have to wait together.
    // With a free lane the first would start before the second was queued.
    for (int i = 0; i < 8; ++i)
        queue().load("busy" + std::to_string(i) + ".bin", LoaderInfo::BYTE_LOADER, 8, {});
    std::vector<rt::Value> got;
    queue().load("swf/hello.vmod", LoaderInfo::MODULE_LOADER, 8, keep(got));
    queue().load("swf/hello.vmod", LoaderInfo::MODULE_LOADER, 8, keep(got));
    net->complete(site("busy0.bin"), "x");
    net->completeBytes(site("swf/hello.vmod"), hello);
    loop.useVirtualClock(false);
    ASSERT_TRUE(settle([&] { return got.size() == 2; }));
    for (auto& c : got) {
        ASSERT_TRUE(c.isObject());
        EXPECT_EQ(c.object()->qualifiedClassName(), "modtest.hello::HelloDocument");
    }
    // One fetch and one entry in the module list, although two requesters received content.
    EXPECT_EQ(net->countFor(site("swf/hello.vmod")), 1u);
    EXPECT_EQ(queue().moduleList(), (std::vector<std::string>{"swf/hello.vmod"}));
    EXPECT_TRUE(ModuleLoader::hasDefinition("modtest.hello.HelloDocument"));
}

TEST_F(ContentLoaders, ModulesWithTheMd5HeaderAndTheScrambledForm) {
    using ui::ComponentSetting;
    Bytes plain = hello->vector();
    // The name is computed from the module's own bytes, so the test keeps working when the module
    // is rebuilt.
    std::string name = rt::md5NameOf(plain);
    *ComponentSetting::MD5_OBJECT = {rt::Value(name)};
    // With this entry the request for hello.vmod under the resource path is fetched as
    // hello_<name>.vmod. The scrambled request further down lies outside that path and goes out
    // under its plain address.
    ComponentSetting::md5Dic[ComponentSetting::versionKey("hello.vmod")] =
        std::make_shared<ui::FileVo>(name, 0);
    std::vector<rt::Value> got;
    queue().load("http://cdn.test/resource/hello.vmod", LoaderInfo::MODULE_LOADER, 8, keep(got));
    net->completeBytes(
        "http://cdn.test/resource/hello_" + name + ".vmod",
        std::make_shared<rt::ByteArray>(modtest::readFile(modtest::testModule("hello.md5header.vmod"))));
    queue().load("scrambled/hello.vmod", LoaderInfo::MODULE_LOADER, 8, keep(got));
    net->completeBytes(site("scrambled/hello.vmod"), std::make_shared<rt::ByteArray>(modtest::readFile(
                                                   modtest::testModule("hello.scrambled.vmod"))));
    // A header whose name is not the file's MD5 name: no content, at once.
    ComponentSetting::md5Dic[ComponentSetting::versionKey("other.vmod")] =
        std::make_shared<ui::FileVo>(name, 0);
    ComponentSetting::MD5_OBJECT->push_back(rt::Value(name));
    Bytes wrong = rt::addMd5Header(plain, "00000000");
    queue().load("http://cdn.test/resource/other.vmod", LoaderInfo::MODULE_LOADER, 8, keep(got));
    net->completeBytes("http://cdn.test/resource/other_" + name + ".vmod",
                       std::make_shared<rt::ByteArray>(wrong));
    loop.useVirtualClock(false);
    ASSERT_TRUE(settle([&] { return got.size() == 3; }));
    // The three loads may finish in any order, so results are counted by kind and not compared by
    // position.
    int objects = 0, none = 0;
    for (auto& c : got)
        (c.isObject() ? objects : none)++;
    EXPECT_EQ(objects, 2);
    EXPECT_EQ(none, 1);
}

TEST_F(ContentLoaders, AModuleSignedForAnotherNameCompletesWithoutContentAndIsNotKept) {
    std::vector<rt::Value> got;
    // Signed as "hello", asked for as the core module.
    queue().load("resource/2.png", LoaderInfo::MODULE_LOADER, 8, keep(got));
    net->completeBytes(site("resource/2.png"), hello);
    loop.useVirtualClock(false);
    // Waiting for one completion proves that the requester is called even though the module is
    // turned away.
    ASSERT_TRUE(settle([&] { return got.size() == 1; }));
    EXPECT_TRUE(got[0].isNullish());
    EXPECT_FALSE(loader::LoaderSavingManager::checkIsCached("resource/2.png"));
    // The name a module must be signed for comes from the address: folders and extension are
    // dropped, so ui/swf/mainloading.png asks for "mainloading".
    EXPECT_EQ(ModuleLoader::askedName("http://cdn.test/resource/ui/swf/mainloading.png"), "mainloading");
}

TEST_F(ContentLoaders, UnsignedModuleCompletesWithoutContent) {
    // Removes the trust set up by the fixture. The same bytes load with content in other tests, so
    // the missing content here comes from trust alone.
    rt::ModuleTrust::instance().clear();
    std::vector<rt::Value> got;
    queue().load("hello.vmod", LoaderInfo::MODULE_LOADER, 8, keep(got));
    net->completeBytes(site("hello.vmod"), hello);
    loop.useVirtualClock(false);
    ASSERT_TRUE(settle([&] { return got.size() == 1; }));
    EXPECT_TRUE(got[0].isNullish());
}

TEST_F(ContentLoaders, DisplayFilesLoadIntoAChildSpace) {
    std::vector<rt::Value> got;
    queue().load("ui/panel.vmod", LoaderInfo::DISPLAY_LOADER, 8, keep(got));
    net->completeBytes(site("ui/panel.vmod"), hello);
    loop.useVirtualClock(false);
    ASSERT_TRUE(settle([&] { return got.size() == 1; }));
    ASSERT_TRUE(got[0].isObject());
    auto info = rt::LoaderInfo::of(got[0].object().get());
    ASSERT_TRUE(info);
    ASSERT_TRUE(info->definitionSpace());
    // The file gets a definition space of its own whose parent is the shared one, so its classes
    // are kept apart from the shared definitions.
    EXPECT_NE(info->definitionSpace(), rt::DefinitionSpace::sharedPtr());
    EXPECT_EQ(info->definitionSpace()->parent(), rt::DefinitionSpace::sharedPtr());
}

TEST_F(ContentLoaders, APackedResourceRequestedTwiceLoadsOnce) {
    // Builds two header fields (sizeType 3 and showNamePosY 44) and then the module as payload
    // with its exact length.
    Bytes packed = bytesOf({1, 3, 5});
    appendInt(packed, 44);
    packed.push_back(16);
    appendInt(packed, int32_t(hello->length()));
    packed.insert(packed.end(), hello->vector().begin(), hello->vector().end());
    auto a = std::make_shared<loader::DomainResourceLoad>();
    auto b = std::make_shared<loader::DomainResourceLoad>();
    auto info = std::make_shared<LoaderInfo>();
    info->url = "res/role/hero.bvmod";
    int completions = 0;
    // Both loaders must report completion, and with null data: a packed resource delivers its
    // definitions into the loader context, not through the event.
    for (auto& l : {a, b})
        l->addEventListener(loaderii::LoaderEventII::COMPLETE, [&](rt::Event& e) {
            EXPECT_TRUE(static_cast<loaderii::LoaderEventII&>(e).data.isNullish());
            ++completions;
        });
    a->loadFromBytes(std::make_shared<rt::ByteArray>(packed), info);
    b->loadFromBytes(std::make_shared<rt::ByteArray>(packed), info);
    // The second loader joins the first because both carry the same url. The count is of
    // resources, not of loaders, and must fall back to 0 once both are done.
    EXPECT_EQ(loader::DomainResourceLoad::inProgressCount(), 1u);
    loop.useVirtualClock(false);
    ASSERT_TRUE(settle([&] { return completions == 2; }));
    EXPECT_EQ(loader::DomainResourceLoad::inProgressCount(), 0u);
    // The header fields are filed under the resource's url, apart from the module's definitions.
    auto record = loader::LoaderHeaderList::avatarShowNamePos()->get("res/role/hero.bvmod").mapValue();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->size(), 2u);
    EXPECT_EQ(record->get("showNamePosY").toInt(), 44);
    EXPECT_TRUE(loader::DomainResourceLoad::loaderContext().space->hasDefinition("modtest.hello.Helper"));
    EXPECT_FALSE(queue().notExist->has("res/role/hero.bvmod"));
}

TEST_F(ContentLoaders, APackedResourceThatFailsToLoadIsRememberedAsMissing) {
    rt::ModuleTrust::instance().clear();
    Bytes packed = bytesOf({16});
    // A length of 0 means that the payload runs to the end of the data.
    appendInt(packed, 0);
    packed.insert(packed.end(), hello->vector().begin(), hello->vector().end());
    std::vector<rt::Value> got;
    queue().load("res/role/bad.bvmod?v=1", LoaderInfo::DOMAIN_RESOURCE_LOADER, 8, keep(got));
    net->completeBytes(site("res/role/bad.bvmod"), std::make_shared<rt::ByteArray>(packed));
    loop.useVirtualClock(false);
    ASSERT_TRUE(settle([&] { return got.size() == 1; }));
    // The address is remembered without its query, so a later request with another ?v= value meets
    // the same entry.
    EXPECT_TRUE(queue().notExist->has("res/role/bad.bvmod"));
}
