/*
 * Builds a small installation in a temporary folder and compares the version text with it twice,
 * first without a trusted key and then with one copied from the build tree. Folder, platform and
 * keys reach the text through process-wide objects, so they are set before each call and the trust
 * and runtime facts are cleared at the end.
 */
#include "shell/version_text.h"

#include "runtime/io/files.h"
#include "runtime/modules/module_trust.h"
#include "runtime/platform/runtime_facts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(VersionText, NamesTheVersionsAndEveryKeyTheInstallationTrusts) {
    // The process number keeps test runs at the same time apart.
    fs::path install = fs::temp_directory_path() / ("vorna-version-" + std::to_string(::getpid()));
    fs::remove_all(install);
    fs::create_directories(install / "trusted-keys");
    std::ofstream(install / "version.txt") << "3.1.4\n";
    rt::AppDirectories::instance().setInstall(install);
    rt::RuntimeOptions options;
    // Shows up as AND in the second line of the text.
    options.platform = rt::PlatformKind::Android;
    rt::RuntimeFacts::instance().apply(options);
    auto& trust = rt::ModuleTrust::instance();

    trust.setInstallationDirectory(install.string());
    EXPECT_EQ(shell::versionText(),
              "vorna 3.1.4\nruntime AND 50,0,0,0\ntrusted key: none, no code module will run\n");

    fs::copy(fs::path(VORNA_BINARY_DIR) / "app/share/vorna/trusted-keys", install / "trusted-keys");
    // Given again because the folder's content has changed since the first call.
    trust.setInstallationDirectory(install.string());
    auto keys = trust.keys();
    ASSERT_EQ(keys.size(), 1u);
    std::string text = shell::versionText();
    // The leading line break makes sure that the key starts its own line. The file name after the
    // last slash is left open.
    EXPECT_NE(
        text.find("\ntrusted key: " + keys[0].fingerprint + " " + (install / "trusted-keys").string() + "/"),
        std::string::npos)
        << text;

    trust.clear();
    rt::RuntimeFacts::instance().reset();
    fs::remove_all(install);
}

} // namespace
