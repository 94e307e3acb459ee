#pragma once
// The new player's road: loads the texts and the interface module that character
// creation needs, shows the character creation screen over a black backdrop while the
// host game's core preloads, and once the character exists hands over to the main
// launch with the character-creation loading screen.
#include "runtime/core/class_builder.h"
#include "runtime/core/value.h"
#include "runtime/core/xml.h"
#include "runtime/display/shape.h"
#include "runtime/display/stage.h"
#include "runtime/loop/event_loop.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace creation {
class MainFigureView;
}

namespace gameloader {

class RegisterLuncher : public rt::Object {
    VORNA_OBJECT(RegisterLuncher, rt::Object)
public:
    static constexpr const char* UIMODULE_NAME = "mainloadingii";
    static constexpr const char* FORMAT_TEXT = "text";
    static constexpr const char* FORMAT_XML = "xml";
    static constexpr double REGISTER_LOADING_DELAY_MS = 1500;
    static constexpr double BACKDROP_WIDTH = 2400, BACKDROP_HEIGHT = 1800;

    static std::shared_ptr<RegisterLuncher> create();

    void lunch(rt::XmlPtr config, rt::MapPtr account, std::shared_ptr<rt::Stage> stage,
               bool registerLoading = false, std::function<void()> onUnload = nullptr);
    void unload();
    // Where the main launch's message goes when it gives up.
    std::function<void(const std::string&)> showMessage;

    // Progress of the loading view for one load's fraction (Part of the rule: 50 plus 50
    // times the fraction times the finished share).
    static int progressFor(double fraction, int finished, int count);

    // State, for tests.
    int finishedLoads() const { return finished_; }
    int lastProgress() const { return lastProgress_; }
    const std::map<std::string, std::string>& texts() const { return texts_; }
    const std::shared_ptr<creation::MainFigureView>& figureView() const { return view_; }
    const std::shared_ptr<rt::Shape>& backdrop() const { return backdrop_; }
    bool unloaded() const { return unloaded_; }

private:
    struct Load {
        std::string address;
        int type;
    };
    std::vector<Load> resourceList() const;
    void onLoadProgress(double fraction);
    void onLoadComplete(const std::string& url, const rt::Value& content);
    void setViewProgress(int percent);
    void parse();
    void showFigureView();
    void continueToMainLaunch();

    rt::XmlPtr config_;
    rt::MapPtr account_;
    std::shared_ptr<rt::Stage> stage_;
    std::function<void()> onUnload_;
    bool registerLoading_ = false;
    bool registerLoadingShown_ = false;
    rt::EventLoop::TimerId registerLoadingTimer_ = 0;
    int count_ = 0;
    int finished_ = 0;
    int lastProgress_ = 0;
    std::map<std::string, std::string> texts_; // text address -> content
    std::shared_ptr<rt::Shape> backdrop_;
    std::shared_ptr<creation::MainFigureView> view_;
    bool parsed_ = false;
    bool unloaded_ = false;
};

} // namespace gameloader
