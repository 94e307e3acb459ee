/*
 * Looks up the queue screen's words in the language table and fetches that table ahead of time
 * through the shared load queue. The fetch has two asynchronous steps, the load and then the
 * analysis, and `ready` is carried through both so that it runs after the setup. One static flag,
 * common to every caller, holds back a second request while the first is open.
 */
#include "game-loader/queue/QueueTexts.h"

#include "loader/DisplayLoader.h"
#include "loader/LanguageAnalyzer.h"
#include "loader/data/LoaderInfo.h"
#include "loader/LoaderManagerII.h"
#include "manager/LanguageMgr.h"
#include "ui/ComponentSetting.h"

namespace gameloader::queue {

std::string queueText(std::string_view key, std::string_view fallback) {
    std::string text = manager::LanguageMgr::GetTranslation(key);
    // An empty translation counts as missing, so a key whose text is blank gets the fallback too.
    return text.empty() ? std::string(fallback) : text;
}

void fetchLanguageTable(std::function<void()> ready) {
    static bool onItsWay = false;
    if (manager::LanguageMgr::hasSetup() || onItsWay) return;
    onItsWay = true;
    const int type = loader::DisplayLoader::isDebug ? loader::LoaderInfo::TEXT_LOADER
                                                    : loader::LoaderInfo::COMPRESS_TEXT_LOADER;
    auto vars = std::make_shared<rt::HttpVariables>();
    vars->setVariable("rnd", rt::Value(ui::ComponentSetting::LOGIN_RND));
    loader::LoaderManagerII::instance().load(
        ui::ComponentSetting::LanguagePath(), type, 8,
        loader::LoaderManagerII::completeCall([ready](const loader::LoaderInfoPtr&, const rt::Value& content) {
            // Cleared ahead of the early returns, so that after a failed or empty fetch the table
            // can be asked for again.
            onItsWay = false;
            if (manager::LanguageMgr::hasSetup()) return;
            std::string text;
            if (auto bytes = content.bytes()) text = bytes->toString();
            else if (!content.isNullish()) text = content.toString();
            // A failed fetch leaves the table unset: the creation screen still loads it later.
            if (text.empty()) return;
            auto analyzer = std::make_shared<loader::LanguageAnalyzer>(
                rt::Value::function("analyzed", [ready](rt::Args a) {
                    if (auto done = a.empty() ? nullptr : a[0].as<loader::LanguageAnalyzer>()) {
                        manager::LanguageMgr::setup(done);
                        if (ready) ready();
                    }
                    return rt::Value();
                }));
            analyzer->analyze(rt::Value(text));
        }),
        {}, {}, {}, vars);
}

} // namespace gameloader::queue
