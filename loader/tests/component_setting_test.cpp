/*
 * Checks how ComponentSetting turns resource addresses into version keys, MD5 names and paths. The
 * settings are static and shared by all tests in the process, so the fixture sets the same roots,
 * language and debug flag before each test and empties the version map around it. SITE lies
 * outside the fixture, so the test that changes it sets it back itself. The checks use EXPECT,
 * which carries on after a failure, so such resets at the end of a test still run.
 */
#include "loader/DisplayLoader.h"
#include "runtime/util/byte_array.h"
#include "ui/ComponentSetting.h"

#include <gtest/gtest.h>

using ui::ComponentSetting;

namespace {

class ComponentSettingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ComponentSetting::md5Dic.clear();
        ComponentSetting::RESOURCE_PATH = "http://cdn.example.test/resource/";
        ComponentSetting::TEMPLATE_PATH = "http://cdn.example.test/template/";
        ComponentSetting::LANGUAGE = "tr";
        ComponentSetting::initWorkedResourcePath();
        loader::DisplayLoader::isDebug = false;
    }
    void TearDown() override {
        ComponentSetting::md5Dic.clear();
        // SetUp does not touch this callback, so one left behind would change the zip path in
        // later tests.
        ComponentSetting::ResloveConfigZipPathCall = rt::Value();
    }
};

} // namespace

TEST_F(ComponentSettingTest, EntryWithBackslashesFoundThroughADoubledSlashCapitalsAndQuery) {
    ComponentSetting::md5Dic[ComponentSetting::versionKey("ui\\tr\\swf\\core.vmod")] =
        std::make_shared<ui::FileVo>("1a2b3c4d", 100);
    // The root, the extra slash, the capitals and the query all have to drop out, leaving
    // ui/tr/swf/core.vmod, to meet the entry that was made with backslashes.
    EXPECT_EQ(ComponentSetting::getUrlMd5("http://cdn.example.test/resource//UI/tr/SWF/core.vmod?x=1"),
              "1a2b3c4d");
    // The scheme separator of the root survives while doubled slashes behind it collapse.
    EXPECT_EQ(ComponentSetting::getMD5Url("http://cdn.example.test/resource//a//b.png"),
              "http://cdn.example.test/resource/a/b.png");
    // Line breaks inside an address are removed, and a relative address gains no root.
    EXPECT_EQ(ComponentSetting::getMD5Url("rel/\r\npath.png"), "rel/path.png");
}

TEST_F(ComponentSettingTest, AddressesWithoutAName) {
    // A name without an entry gives a fallback name, while an address with nothing before its
    // query gives an empty one.
    EXPECT_EQ(ComponentSetting::getUrlMd5("http://cdn.example.test/resource/none.png"), "5tarn");
    EXPECT_EQ(ComponentSetting::getUrlMd5(""), "");
    EXPECT_EQ(ComponentSetting::getUrlMd5("?only=query"), "");
    EXPECT_EQ(ComponentSetting::getFileVo(""), nullptr);
    // An entry whose key holds capitals is never found by the lowercased lookup.
    ComponentSetting::md5Dic[ComponentSetting::versionKey("Images/A.png")] =
        std::make_shared<ui::FileVo>("x", 1);
    EXPECT_EQ(ComponentSetting::getUrlMd5(ComponentSetting::RESOURCE_PATH + "Images/A.png"), "5tarn");
}

TEST_F(ComponentSettingTest, NamingHelpers) {
    EXPECT_EQ(ComponentSetting::getMD5FileNameByFilePath("a/b/Name_1a2b3c4d.PNG?x"), "name_1a2b3c4d.png");
    EXPECT_EQ(ComponentSetting::getMD5FileNameByFilePath("Plain.TXT"), "plain.txt");
    // The cut is at the first question mark, so a second one in the query does no harm. Unlike the
    // file name helper above, this one keeps the directory.
    EXPECT_EQ(ComponentSetting::getMD5FilePathByUrl("Assets/UI.PNG?x=1?y"), "assets/ui.png");
    // The group goes before the last dot; the dot in the directory b.c must not be taken for the
    // extension.
    EXPECT_EQ(ComponentSetting::groupUrl("a/b.c/name.ext", "m1"), "a/b.c/name_m1.ext");
}

TEST_F(ComponentSettingTest, CompareMD5ReadsFromOffsetFiveAndNeverPastTheEnd) {
    // The literal is split because \x01 would otherwise swallow the hex digits after it. The
    // length is 5 header bytes plus 13 of text, 18 in all.
    rt::ByteArray file(std::string_view("VMD5\x01"
                                        "1a2b3c4d rest",
                                        18));
    EXPECT_TRUE(ComponentSetting::compareMD5(file, "1a2b3c4d"));
    EXPECT_FALSE(ComponentSetting::compareMD5(file, "1a2b3c4e"));
    EXPECT_TRUE(ComponentSetting::compareMD5(file, ""));
    rt::ByteArray shortFile(std::string_view("VMD5\x01"
                                             "1a2",
                                             8));
    // Only three bytes follow the header here, fewer than the eight to compare, so the answer must
    // be false without reading further.
    EXPECT_FALSE(ComponentSetting::compareMD5(shortFile, "1a2b3c4d"));
}

TEST_F(ComponentSettingTest, ResourcePathsAndTheirDebugLayout) {
    EXPECT_EQ(ComponentSetting::getUIConfigZIPPath(), "http://cdn.example.test/resource/ui/tr/xml/xml.png");
    // Near misses: one character short, without the root, and one character long. Only the whole
    // path may match.
    for (const char* other : {"http://cdn.example.test/resource/ui/tr/xml/xml.pn", "ui/tr/xml/xml.png",
                              "http://cdn.example.test/resource/ui/tr/xml/xml.png2"})
        EXPECT_FALSE(ComponentSetting::isUIConfigZIPPath(other)) << other;
    EXPECT_TRUE(ComponentSetting::isUIConfigZIPPath("http://cdn.example.test/resource/ui/tr/xml/xml.png"));
    EXPECT_EQ(ComponentSetting::getUISourcePath("core"),
              "http://cdn.example.test/resource/ui/tr/swf/core.vmod");
    EXPECT_EQ(ComponentSetting::LanguagePath(), "http://cdn.example.test/resource/ui/tr/language.dat");
    EXPECT_EQ(ComponentSetting::getOuterCityTilesData("7"),
              "http://cdn.example.test/resource/maps/7/7.titles");
    EXPECT_EQ(ComponentSetting::templatePath(), "http://cdn.example.test/template/tempinfos.xml");
    // The callback's result replaces the built path both when the path is asked for and when one
    // is tested.
    ComponentSetting::ResloveConfigZipPathCall =
        rt::Value::function("r", [](rt::Args) { return "custom.zip"; });
    EXPECT_EQ(ComponentSetting::getUIConfigZIPPath(), "custom.zip");
    EXPECT_TRUE(ComponentSetting::isUIConfigZIPPath("custom.zip"));
    // Removed before the debug checks, so that they see the built path again.
    ComponentSetting::ResloveConfigZipPathCall = rt::Value();
    loader::DisplayLoader::isDebug = true;
    // Debug mode drops the resource root, so the relative path refused above is now the right one.
    EXPECT_TRUE(ComponentSetting::isUIConfigZIPPath("ui/tr/xml/xml.png"));
    EXPECT_EQ(ComponentSetting::LanguagePath(), "ui/tr/language.txt");
    // Expects zh_cn although LANGUAGE is tr: the debug size table does not follow the language set
    // in SetUp.
    EXPECT_EQ(ComponentSetting::getUISizeXMLPath(), "ui/zh_cn/size.xml");
    EXPECT_EQ(ComponentSetting::getProjectSourcePath("x.png"), "x.png");
    loader::DisplayLoader::isDebug = false;
}

TEST_F(ComponentSettingTest, SiteFlags) {
    ComponentSetting::SITE = "vorna";
    EXPECT_FALSE(ComponentSetting::isZhanQu());
    ComponentSetting::SITE = "sky12";
    EXPECT_TRUE(ComponentSetting::isZhanQu());
    ComponentSetting::SITE = "";
}
