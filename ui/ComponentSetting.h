#pragma once
// The framework's static settings: configured roots, every resource path the loader
// module and the host game client build, site flags, and the version map with the
// functions that key it and derive MD5 names.
#include "runtime/core/class_builder.h"
#include "ui/vo/FileVo.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rt {
class ByteArray;
}

namespace ui {

class ComponentSetting : public rt::Object {
    VORNA_OBJECT(ComponentSetting, rt::Object)
public:
    // Code-module files carry this extension; packed resources put "b" after the dot.
    static constexpr const char* MODULE_EXTENSION = ".vmod";
    // The MD5 name given to addresses without a version entry.
    static constexpr const char* NO_MD5 = "5tarn";

    // Roots and run settings, set by the game loader from the site configuration.
    static inline std::string LANGUAGE;
    static inline std::string REQUEST_PATH;
    static inline std::string TEMPLATE_PATH;
    static inline std::string RESOURCE_PATH;
    static inline std::string BACKUP_RESOURCE_PATH;
    static inline bool ISFROMHTTPS = false;
    static inline std::string SITE;
    static inline double LOGIN_RND = 0;
    static inline std::string VERTION_PATH;
    static inline rt::Value ResloveConfigXMLPathCall;
    static inline rt::Value ResloveConfigZipPathCall;
    static inline rt::Value ResloveConfigUISourcePathCall;
    static inline rt::Value storyMoviePathCall;
    // Debug runs read the interface files from the working folder, not below
    // RESOURCE_PATH (reached by name as DisplayLoader.isDebug).
    static inline bool debugPathLayout = false;
    // The version map: key (see getMD5Url) to entry. Only grows during a run. Read by
    // name it is a copy; a map written by name adds its entries.
    static inline std::unordered_map<std::string, FileVoPtr> md5Dic;
    // MD5 names of files that carry the MD5 header; the host game fills it by name.
    static inline const rt::ArrayPtr MD5_OBJECT = std::make_shared<rt::ValueArray>();

    static constexpr const char* CODE_MD5_FILE_NAME = "code_md5.dat";
    static constexpr const char* RES_MD5_FILE_NAME = "res_md5.dat";
    static constexpr const char* MD5_FILE_NAME = "resouececheck.sq";
    static constexpr const char* CORE_MODULE_NAME = "core.xml";
    static constexpr bool SWITCH_LOWER_CASE = true;

    // Component settings.
    static inline int roleNum = 0;
    static inline int BUTTON_PRESS_START_TIME = 500;
    static inline int BUTTON_PRESS_STEP_TIME = 100;
    static inline double COMBOBOX_HIDE_TIME = 0;
    static inline double COMBOBOX_SHOW_TIME = 0.5;
    static rt::Value COMBOBOX_HIDE_EASE_FUNCTION;
    static rt::Value COMBOBOX_SHOW_EASE_FUNCTION;
    static inline std::string BITMAPDATA_TAG_NAME = "bitmapData";
    static inline std::string BITMAP_TAG_NAME = "bitmap";
    static inline std::string SIMPLE_ALERT_STYLE = "SimpleAlert";
    static inline std::string FUNCTION_ALERT_STLE = "FunctionAlert";
    static inline std::string USEBINDPOINT_ALERT_STYLE = "UseBindPointAlertStyle";
    static inline std::string CHATINVIE_ALERT_STYLE = "ChatInvieAlertStyle";
    static inline std::string USEBINDPOINT_WITHCHOICE_AUTOLAYOUT_ALERT_STYLE =
        "UseBindPointWithChoiceAutoLayoutAlertStyle";
    static inline std::string WITHCHOICE_ALERT_STYLE = "WithChoiceAlertStyle";
    static inline std::string SIMPLE_BITMAP_BUTTON_FILTER = "null,lightFilter,null,grayFilter";
    static inline std::string ALPHA_LAYER_FILTER = "alphaLayerGilter";
    static inline int ALERT_BUTTON_GAPE = 30;
    static inline int SCROLL_UINT_INCREMENT = 1;
    static inline int SCROLL_BLOCK_INCREMENT = 20;
    static inline unsigned DISPLACEMENT_OFFSET = 1;
    static inline bool useStage3D = false;
    static inline rt::Value COMBOX_LIST_LAYER;

    // The framework's end: what a run gave (roots, site, resolvers, the version map, the
    // stage-bound values) is forgotten; the fixed component settings keep their values.
    static void releaseState();

    // RESOURCE_PATH without one trailing "/"; computed when the game loader calls this.
    static void initWorkedResourcePath();
    static const std::string& workedResourcePath() { return workedResourcePath_; }

    // Resource paths.
    static std::string getUISizeXMLPath();
    static std::string getUIConfigZIPPath();
    // address == getUIConfigZIPPath(), without building the path when no resolver is set.
    static bool isUIConfigZIPPath(std::string_view address);
    static std::string getUISourcePath(const std::string& moduleName);
    static std::string LanguagePath();
    static std::string NamesLibPath();
    static std::string newbieConfigPath();
    static std::string newGuildHelpPath();
    static std::string getProjectSourcePath(const std::string& name);
    static std::string ZhanPath();
    static std::string AgentZhanPath();
    static std::string templatePath();
    static std::string getOuterCityMapsData(const std::string& id);
    static std::string getOuterCityTilesData(const std::string& id);
    static std::string mapNameMoviePath(const std::string& mapId);
    static std::string getBattleMapPath(const std::string& mapAssetId);
    static std::string getStoryMoviePath();

    // Site flags.
    static bool isZhanQu();
    static bool is5tarn() { return true; }

    // MD5 naming.
    static std::string getMD5FilePathByUrl(std::string_view address);
    static std::string getMD5Url(std::string_view address);
    static FileVoPtr getFileVo(std::string_view address);
    static std::string getUrlMd5(std::string_view address);
    static std::string getMD5FileNameByFilePath(std::string_view address);
    static bool checkNeedAnalyzeMd5(std::string_view md5Name);
    static bool compareMD5(rt::ByteArray& bytes, std::string_view md5Name);
    // The version-map key of an entry read from a version table.
    static std::string versionKey(std::string_view name, bool underResourceRoot = true);
    // a/b/name.ext with the MD5 name m becomes a/b/name_m.ext.
    static std::string groupUrl(std::string_view address, std::string_view md5Name);
    static bool hasMd5Name(std::string_view md5Name) { return !md5Name.empty() && md5Name != NO_MD5; }

private:
    static inline std::string workedResourcePath_;
};

} // namespace ui
