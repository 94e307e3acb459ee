// The four text files reach their managers through the load queue, compressed or plain, as
// the new-player path loads them.
#include "loader/DisplayLoader.h"
#include "loader/FilterWordAnalyzer.h"
#include "loader/LanguageAnalyzer.h"
#include "loader/NamesLibAnalyzer.h"
#include "loader/tests/fake_net.h"
#include "manager/AgentFilterManager.h"
#include "manager/DeficiencyLanguage.h"
#include "manager/FilterWordManager.h"
#include "manager/LanguageMgr.h"
#include "manager/NamesLibManager.h"
#include "runtime/util/text.h"
#include "runtime/util/zlib.h"

using loader::LoaderInfo;
using loader::LoaderManagerII;
using manager::FilterWordManager;
using manager::LanguageMgr;
using manager::NamesLibManager;
using ui::ComponentSetting;

namespace {

rt::BytesPtr compressed(std::string_view text) {
    // The span only borrows the characters of `text`, which is enough because zlibCompress has
    // finished with them before the function returns.
    std::span<const std::uint8_t> raw(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return std::make_shared<rt::ByteArray>(rt::zlibCompress(raw));
}

class TextArrival : public fakenet::QueueTest {
protected:
    void SetUp() override {
        QueueTest::SetUp();
        resetManagers();
    }
    void TearDown() override {
        resetManagers();
        QueueTest::TearDown();
    }
    // Clears the static debug flag and nothing else. It runs on both sides of a test because the
    // last test here turns the flag on, and a leftover value would reach the next one.
    static void resetManagers() { loader::DisplayLoader::isDebug = false; }
    // Loads the address and hands what arrives to the analyzer.
    void loadInto(const std::string& address, int type, const loader::DataAnalyzerPtr& analyzer) {
        // The callback holds its own shared pointer to the analyzer, so the analyzer lives until
        // the queued load completes, even if the test drops its own.
        queue().load(address, type, 8, LoaderManagerII::completeCall([analyzer](const loader::LoaderInfoPtr&, const rt::Value& content) {
                         analyzer->analyze(content);
                     }));
    }
    // Wraps a set-up step as a callable runtime value that passes on its first argument, the
    // analyzer. The parameter is a plain function pointer, so only lambdas without captures fit.
    static rt::Value completion(void (*setup)(rt::Value)) {
        return rt::Value::function("setup", [setup](rt::Args a) {
            setup(a[0]);
            return rt::Value();
        });
    }
};

TEST_F(TextArrival, CompressedAndPlainFilesSetTheManagersUp) {
    auto language = std::make_shared<loader::LanguageAnalyzer>(
        completion([](rt::Value a) { LanguageMgr::setup(a.as<loader::LanguageAnalyzer>()); }));
    auto dirty = std::make_shared<loader::FilterWordAnalyzer>(
        completion([](rt::Value a) { FilterWordManager::setup(a.as<loader::FilterWordAnalyzer>()); }));
    auto names = std::make_shared<loader::NamesLibAnalyzer>(
        completion([](rt::Value a) { NamesLibManager::setup(a.as<loader::NamesLibAnalyzer>()); }));
    loadInto(ComponentSetting::LanguagePath(), LoaderInfo::COMPRESS_TEXT_LOADER, language);
    loadInto(ComponentSetting::ZhanPath(), LoaderInfo::COMPRESS_TEXT_LOADER, dirty);
    loadInto(ComponentSetting::NamesLibPath(), LoaderInfo::COMPRESS_TEXT_LOADER, names);
    queue().load(ComponentSetting::AgentZhanPath(), LoaderInfo::TEXT_LOADER, 8,
                 LoaderManagerII::completeCall([](const loader::LoaderInfoPtr&, const rt::Value& content) {
                     manager::AgentFilterManager::Instance().setup(content);
                 }));
    // Nothing reaches the managers until the fake net completes each address. The first three
    // bodies are compressed to match their loader type, the agent list is plain text.
    net->completeBytes(ComponentSetting::LanguagePath(), compressed("selam:Merhaba {0}\nbozuk:a\xFF\n"));
    net->completeBytes(ComponentSetting::ZhanPath(), compressed("<>\nADMİN\nKÖTÜ\n"));
    net->completeBytes(ComponentSetting::NamesLibPath(), compressed("#aileler\nÖztürk\nŞule\nÇağrı\n"));
    net->complete(ComponentSetting::AgentZhanPath(), "HİLE|bot\n");

    EXPECT_EQ(LanguageMgr::translate("selam", "Ayşe"), "Merhaba Ayşe");
    // The byte FF is not valid UTF-8 and arrives as one replacement character, with the "a" before
    // it kept.
    EXPECT_EQ(LanguageMgr::GetTranslation("bozuk"), "a\uFFFD");
    FilterWordManager::setRandomSource(nullptr);
    EXPECT_TRUE(FilterWordManager::isGotForbiddenWords("çok KÖTÜ"));
    EXPECT_TRUE(FilterWordManager::isGotForbiddenWords("Hile"));
    EXPECT_TRUE(FilterWordManager::isGotForbiddenWords("Admin", "name"));
    // The mask is as long as the word it covers: four characters of "çok " stay and four mask
    // characters follow, which makes 8 whichever mask is drawn.
    EXPECT_EQ(rt::codePointCount(FilterWordManager::filterWrod("çok kötü")), 8u);
    // The line starting with "#" gives no name. The next line supplies the first half of the name,
    // and the argument picks the second half: 0 gives şule, 1 gives çağrı, both lower-cased.
    EXPECT_EQ(NamesLibManager::newName(0), "öztürkşule");
    EXPECT_EQ(NamesLibManager::newName(1), "öztürkçağrı");
}

TEST_F(TextArrival, DataThatDoesNotInflateGivesEmptyLists) {
    auto language = std::make_shared<loader::LanguageAnalyzer>(
        completion([](rt::Value a) { LanguageMgr::setup(a.as<loader::LanguageAnalyzer>()); }));
    auto names = std::make_shared<loader::NamesLibAnalyzer>(
        completion([](rt::Value a) { NamesLibManager::setup(a.as<loader::NamesLibAnalyzer>()); }));
    loadInto(ComponentSetting::LanguagePath(), LoaderInfo::COMPRESS_TEXT_LOADER, language);
    loadInto(ComponentSetting::NamesLibPath(), LoaderInfo::COMPRESS_TEXT_LOADER, names);
    // Neither body is a zlib stream, one being plain text and the other empty. The analyzers must
    // still complete, so both managers count as set up and answer with empty strings instead of
    // failing.
    net->complete(ComponentSetting::LanguagePath(), "selam:not compressed");
    net->complete(ComponentSetting::NamesLibPath(), "");
    EXPECT_TRUE(LanguageMgr::hasSetup());
    EXPECT_EQ(LanguageMgr::GetTranslation("selam"), "");
    EXPECT_TRUE(NamesLibManager::hasSetup());
    EXPECT_EQ(NamesLibManager::newName(0), "");
}

TEST_F(TextArrival, TheReferenceLanguageFileIsFetchedOnce) {
    auto& record = manager::DeficiencyLanguage::instance();
    record.init();
    record.init();
    // The second init() finds the first request already made and adds no other.
    ASSERT_EQ(net->fetches.size(), 1u);
    EXPECT_TRUE(net->fetches[0]->url.ends_with("/debug/src/script/language_main.txt")) << net->fetches[0]->url;
    net->complete(net->fetches[0]->url, "lost:kayıp\n");
    // An empty language table makes "lost" a missing key, although the reference file fetched
    // above has a text for it.
    auto empty = std::make_shared<loader::LanguageAnalyzer>();
    empty->analyze(rt::Value(""));
    LanguageMgr::setup(empty);
    loader::DisplayLoader::isDebug = true;
    LanguageMgr::GetTranslation("lost");
    EXPECT_EQ(record.deficiencyLanguageKeysLen(), 1);
    // The one recorded entry pairs the missing key with its text from the reference file, on a
    // line of its own.
    EXPECT_TRUE(record.deficiencyLanguageKeys().ends_with("\nlost:kayıp"));
}

} // namespace
