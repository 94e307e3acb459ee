#pragma once
// Loads the host game's core and interface package in the background while a new
// player creates a character, so that the game starts quickly afterwards. One preload
// per process; everything is static.
#include "runtime/core/class_builder.h"
#include "runtime/core/value.h"
#include "runtime/core/xml.h"

#include <functional>
#include <map>
#include <string>

namespace gameloader {

class LoginPreload : public rt::Object {
    VORNA_OBJECT(LoginPreload, rt::Object)
public:
    static constexpr const char* CORE_CODE = "2.png";
    static constexpr const char* CONFIG_PARSER_CLASS = "zeltu.lunch.ConfigParaser";
    static constexpr const char* STARTUP_LOADER_CLASS = "zeltu.lunch.StartupResourcesLoader";
    static constexpr const char* UIMODULE_TYPES_CLASS = "zeltu.datas.UIModuleTypes";
    static constexpr const char* CORE_UI_LOAD_COMPLETE = "coreUILoadComplete";

    static void setup(rt::XmlPtr config, rt::MapPtr account);
    // false: the preload of the main launch. The version tables are read again on every
    // call; the preload itself starts once.
    static void load(bool flag = false);

    // Loads every address of the map with its load type; the completion runs once all
    // have completed, at once for an empty map. A new list replaces the counters.
    using ResourceMap = std::map<std::string, int>;
    static void loadResources(const ResourceMap& resources, std::function<void()> complete, int priority = 1);

    // State, for tests.
    static bool mainPreloadStarted() { return mainStarted_; }
    static bool mainPreloadDone() { return mainDone_; }
    static bool coreUiDone() { return coreUiDone_; }
    static int versionReads() { return versionReads_; }
    static int loaded() { return loaded_; }
    static int needed() { return needed_; }
    // The framework's end: what the pre-load started and read is forgotten.
    static void releaseState();

private:
    static void runMainPreload();
    static void onMainPreloaded();
    static void onCoreUiLoaded();

    static inline rt::XmlPtr config_;
    static inline rt::MapPtr account_;
    static inline bool mainStarted_ = false;
    static inline bool mainDone_ = false;
    static inline bool coreUiDone_ = false;
    static inline int versionReads_ = 0;
    static inline std::function<void()> complete_;
    static inline int loaded_ = 0;
    static inline int needed_ = 0;
    static inline unsigned listSerial_ = 0;
};

} // namespace gameloader
