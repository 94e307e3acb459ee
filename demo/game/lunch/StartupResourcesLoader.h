#pragma once
// Loads what the game needs before its first screen, through the load queue, and reports
// how far it is: the word lists and texts of the interface ("coreUILoadComplete"), then
// the pictures and names of the city, then the item templates ("coreSetupLoadComplete").
#include "runtime/events/event_dispatcher.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zeltu {

// The progress others read: the share of the whole start-up done, and the file at hand.
class StartupProgress : public rt::Object {
    VORNA_OBJECT(StartupProgress, rt::Object)
public:
    double totalPro = 0;
    double subPro = 0;
    std::string subProName;
};

class StartupResourcesLoader : public rt::EventDispatcher {
    VORNA_OBJECT(StartupResourcesLoader, rt::EventDispatcher)
public:
    static constexpr const char* CORE_UI_LOAD_COMPLETE = "coreUILoadComplete";
    static constexpr const char* CORE_SETUP_LOAD_COMPLETE = "coreSetupLoadComplete";
    static constexpr int LAST_STEP = 5;
    // totalPro runs up to this while the interface and the city load (the launch shows it
    // after the package's share); the template phase then reports its own progress.
    static constexpr double CORE_TOTAL = 31;
    static constexpr double TEMPLATE_TOTAL = 24;
    static constexpr int PRIORITY = 8;

    static std::shared_ptr<StartupResourcesLoader> instance();

    // Starts, or goes on from where an earlier start stopped. With `uiOnly` it stops after
    // the interface files ("coreUILoadComplete"); a later call without it finishes the rest.
    void start(rt::MapPtr account, rt::XmlPtr config, bool uiOnly);
    rt::Value startValue(rt::Args args);

    rt::Value proObj() const { return rt::Value(rt::ObjectPtr(pro_)); }
    // Above 0 while the templates load.
    double templateProgress() const { return templates_; }
    int step() const { return step_; }
    bool uiLoaded() const { return uiDone_; }
    bool setUp() const { return setUpDone_; }
    // The item templates read from the template file.
    int templateCount() const { return templateCount_; }
    rt::MapPtr account() const { return account_; }

private:
    struct Item {
        std::string address;
        int type;
        // Gets what arrived (none when the load failed).
        std::function<void(const rt::Value&)> take;
        // One of the interface's files: "coreUILoadComplete" waits for these.
        bool ui;
    };
    // The share of totalPro the interface's files take when they load on their own.
    static constexpr double UI_SHARE = 0.4;
    std::vector<Item> uiItems() const;
    std::vector<Item> coreItems() const;
    void runUi();
    void uiFinished();
    void runCore();
    void runTemplates();
    // Loads the items side by side, moving totalPro from `from` to `to` as their bytes arrive.
    void loadList(std::vector<Item> items, double from, double to, std::function<void()> done);
    void loadItem(size_t index);
    void itemProgress(size_t index, double fraction);
    void endList();
    void finish();
    void notify(const char* type);

    std::shared_ptr<StartupProgress> pro_ = std::make_shared<StartupProgress>();
    rt::MapPtr account_;
    rt::XmlPtr config_;
    bool running_ = false;
    bool uiOnly_ = false;
    bool uiDone_ = false;
    bool setUpDone_ = false;
    int step_ = 0;
    double templates_ = 0;
    int templateCount_ = 0;
    // The list in flight.
    std::vector<Item> items_;
    std::vector<double> fractions_;
    size_t remaining_ = 0, uiRemaining_ = 0;
    double from_ = 0, to_ = 0;
    std::function<void()> listDone_;
    uint64_t generation_ = 0;
};

} // namespace zeltu
