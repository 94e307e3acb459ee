/*
 * Holds the framework's global settings and derives resource paths and version lookups from them.
 * Path methods prefix RESOURCE_PATH or TEMPLATE_PATH, switch to a plain layout when
 * debugPathLayout is set, and in some cases let a host's resolver function decide. Version lookups
 * bring an address to the form of the md5Dic keys and return the file's entry or its MD5 name. The
 * state is static and also reachable by name through the class registration at the end;
 * initWorkedResourcePath has to run after RESOURCE_PATH changes, since address cleaning uses its
 * copy.
 */
#include "ui/ComponentSetting.h"

#include "runtime/modules/container.h"
#include "runtime/util/byte_array.h"
#include "runtime/util/text.h"

#include <cmath>
#include <numbers>

namespace ui {

// Compared as string_view so that the characters count, not the pointers.
static_assert(std::string_view(ComponentSetting::MODULE_EXTENSION) == rt::kModuleExtension,
              "the framework names module files as the runtime writes them");

namespace {

// Tween functions (time, begin, change, duration), as the combo box's list uses them.
rt::Value easeFunction(const char* name, double (*f)(double, double, double, double)) {
    // Missing arguments read as 0. A call without a duration therefore reaches the d == 0 case of
    // the curves and gives the end value.
    return rt::Value::function(name, [f](rt::Args a) -> rt::Value {
        auto at = [&](size_t i) { return i < a.size() ? a[i].toNumber() : 0.0; };
        return f(at(0), at(1), at(2), at(3));
    });
}
// Starts slowly and ends at full speed. With b = 0, c = 100 and d = 10 it gives 0 at t = 0, about
// 29.3 at t = 5 and 100 at t = 10. A zero duration returns the end value instead of dividing by
// zero.
double sineIn(double t, double b, double c, double d) {
    return d == 0 ? b + c : -c * std::cos(t / d * (std::numbers::pi / 2)) + c + b;
}
// Slow at both ends: with b = 0, c = 100 and d = 10 it passes 50 at t = 5 and reaches 100 at t =
// 10.
double sineInOut(double t, double b, double c, double d) {
    return d == 0 ? b + c : -c / 2 * (std::cos(std::numbers::pi * t / d) - 1) + b;
}

bool debugLayout() {
    return ComponentSetting::debugPathLayout;
}

// Root of the language-dependent files. With RESOURCE_PATH "res/" and LANGUAGE "zh_cn" it is
// "res/ui/zh_cn/", in the debug layout "ui/zh_cn/". No separator is added after RESOURCE_PATH, so
// that setting must bring its own slash.
std::string uiRoot() {
    return (debugLayout() ? std::string() : ComponentSetting::RESOURCE_PATH) + "ui/" +
           ComponentSetting::LANGUAGE + "/";
}

// Callers check isFunction first; the result is taken as text whatever type the function returns.
std::string callResolver(const rt::Value& fn, std::initializer_list<rt::Value> args) {
    return fn.call(args).toString();
}

} // namespace

// Defaults only: both are registered as variables, so a host can replace them, and releaseState
// does not put them back.
rt::Value ComponentSetting::COMBOBOX_HIDE_EASE_FUNCTION = easeFunction("easeIn", sineIn);
rt::Value ComponentSetting::COMBOBOX_SHOW_EASE_FUNCTION = easeFunction("easeInOut", sineInOut);

// Keeps RESOURCE_PATH without one trailing slash. writeMd5Url cuts this root out of an address,
// and what remains then still starts with the slash that joins the two again.
void ComponentSetting::initWorkedResourcePath() {
    workedResourcePath_ = RESOURCE_PATH;
    if (!workedResourcePath_.empty() && workedResourcePath_.back() == '/') workedResourcePath_.pop_back();
}

// The language folder is fixed here and does not follow LANGUAGE.
std::string ComponentSetting::getUISizeXMLPath() {
    return debugLayout() ? "ui/zh_cn/size.xml" : "size.xml";
}

// A resolver replaces the whole path, root included. isUIConfigZIPPath repeats the default path
// piece by piece, so a change to it must be made in both.
std::string ComponentSetting::getUIConfigZIPPath() {
    if (ResloveConfigZipPathCall.isFunction()) return callResolver(ResloveConfigZipPathCall, {});
    return uiRoot() + "xml/xml.png";
}

bool ComponentSetting::isUIConfigZIPPath(std::string_view address) {
    // A resolver may answer differently each time, so its path is asked for afresh and compared
    // whole.
    if (ResloveConfigZipPathCall.isFunction()) return address == getUIConfigZIPPath();
    // uiRoot() + "xml/xml.png", piece by piece: the queue asks this for every stored file.
    auto take = [&address](std::string_view part) {
        if (!address.starts_with(part)) return false;
        address.remove_prefix(part.size());
        return true;
    };
    // The order matters, as each take cuts its piece off the front of address and the next one
    // tests what is left. For "res/ui/zh_cn/xml/xml.png" the remainder is "xml/xml.png", and the
    // final equality also rejects anything trailing. The debug layout has no resource root, so
    // that piece is skipped there.
    return (debugLayout() || take(RESOURCE_PATH)) && take("ui/") && take(LANGUAGE) && take("/") &&
           address == "xml/xml.png";
}

// The resolver receives the bare module name. Without one, "core" becomes "swf/core" plus the
// module extension under uiRoot.
std::string ComponentSetting::getUISourcePath(const std::string& moduleName) {
    if (ResloveConfigUISourcePathCall.isFunction())
        return callResolver(ResloveConfigUISourcePathCall, {moduleName});
    return uiRoot() + "swf/" + moduleName + MODULE_EXTENSION;
}

// This and the next three paths choose a different extension as well as a different root: text or
// XML in the debug layout, ".dat" otherwise.
std::string ComponentSetting::LanguagePath() {
    return uiRoot() + (debugLayout() ? "language.txt" : "language.dat");
}
std::string ComponentSetting::NamesLibPath() {
    return uiRoot() + (debugLayout() ? "nameslib.txt" : "nameslib.dat");
}
std::string ComponentSetting::newbieConfigPath() {
    return uiRoot() + (debugLayout() ? "newbie.xml" : "newbie.dat");
}
std::string ComponentSetting::newGuildHelpPath() {
    return uiRoot() + (debugLayout() ? "newguildhelp.xml" : "newguildhelp.dat");
}
// In the debug layout the name is already the path and comes back unchanged.
std::string ComponentSetting::getProjectSourcePath(const std::string& name) {
    return debugLayout() ? name : RESOURCE_PATH + name;
}
// Paths under TEMPLATE_PATH ignore the debug layout, and that setting too must end in its own
// separator.
std::string ComponentSetting::ZhanPath() {
    return TEMPLATE_PATH + "zip_dirty.txt";
}
std::string ComponentSetting::AgentZhanPath() {
    return TEMPLATE_PATH + "proxy_dirty.txt";
}
std::string ComponentSetting::templatePath() {
    return TEMPLATE_PATH + "tempinfos.xml";
}
// The id names both the folder and the file: "3" gives "maps/3/3.maps" under RESOURCE_PATH.
std::string ComponentSetting::getOuterCityMapsData(const std::string& id) {
    return RESOURCE_PATH + "maps/" + id + "/" + id + ".maps";
}
// Same folder as the maps data; the extension is spelled ".titles".
std::string ComponentSetting::getOuterCityTilesData(const std::string& id) {
    return RESOURCE_PATH + "maps/" + id + "/" + id + ".titles";
}
std::string ComponentSetting::mapNameMoviePath(const std::string& mapId) {
    return RESOURCE_PATH + "images/mapName/" + mapId + ".png";
}
// "12" gives "sceneIma/12/map12" plus the module extension.
std::string ComponentSetting::getBattleMapPath(const std::string& mapAssetId) {
    return RESOURCE_PATH + "sceneIma/" + mapAssetId + "/map" + mapAssetId + MODULE_EXTENSION;
}
// There is no default path: without a resolver the result is empty.
std::string ComponentSetting::getStoryMoviePath() {
    return storyMoviePathCall.isFunction() ? callResolver(storyMoviePathCall, {}) : std::string();
}

// A case-sensitive test of how SITE begins; whatever follows the prefix is ignored.
bool ComponentSetting::isZhanQu() {
    return SITE.starts_with("tessu") || SITE.starts_with("sky") || SITE.starts_with("banshu");
}

namespace {

// An address that lower-casing and cutting at "?" would leave as it is: the form the queue
// keeps its addresses in, so its lookups skip the copy.
bool isPlainLowerPath(std::string_view address) {
    for (char ch : address) {
        // Plain char may be signed, and bytes from 0x80 up would then compare as negative. Such
        // bytes count as not plain, which sends the address through the full lower-casing.
        auto c = static_cast<unsigned char>(ch);
        if (c == '?' || c >= 0x80 || (c >= 'A' && c <= 'Z')) return false;
    }
    return true;
}

// getMD5Url written into `out`, so that repeated lookups reuse one buffer.
void writeMd5Url(std::string_view address, const std::string& root, std::string& out) {
    // Line breaks are dropped before the search, so a "//" split by one is still found.
    out.clear();
    for (char c : address)
        if (c != '\r' && c != '\n') out.push_back(c);
    // Without a double slash nothing is left to collapse, and the root stays where it is.
    if (out.find("//") == std::string::npos) return;
    bool tookRoot = false;
    if (!root.empty()) {
        // The root is taken out first so that a "//" inside it survives the collapsing. With root
        // "//cdn/res", the address "//cdn/res//ui//a.png" shrinks to "//ui//a.png", collapses to
        // "/ui/a.png" and ends as "//cdn/res/ui/a.png".
        if (auto at = out.find(root); at != std::string::npos) {
            out.erase(at, root.size());
            tookRoot = true;
        }
    }
    // Each "//" becomes "/", left to right, as a plain replace-all does.
    size_t w = 0;
    // Collapses in place, which works because w never overtakes r. Pairs do not overlap, so "///"
    // becomes "//" and not "/".
    for (size_t r = 0; r < out.size();) {
        if (out[r] == '/' && r + 1 < out.size() && out[r + 1] == '/') {
            out[w++] = '/';
            r += 2;
        } else {
            out[w++] = out[r++];
        }
    }
    out.resize(w);
    if (tookRoot) out.insert(0, root);
}

} // namespace

// Cuts the query and lower-cases the rest: "UI/A.png?v=1" becomes "ui/a.png". Without a "?" the
// whole address is kept.
std::string ComponentSetting::getMD5FilePathByUrl(std::string_view address) {
    return rt::toLower(address.substr(0, address.find('?')));
}

// Only removes line breaks and doubled slashes; case and query are left as they are.
std::string ComponentSetting::getMD5Url(std::string_view address) {
    std::string s;
    s.reserve(address.size());
    writeMd5Url(address, workedResourcePath_, s);
    return s;
}

// Expects an address already lower-cased and without its query, as getUrlMd5 passes it; this
// method does neither. An address missing from the table gives null.
FileVoPtr ComponentSetting::getFileVo(std::string_view address) {
    if (address.empty() || md5Dic.empty()) return nullptr;
    // Asked several times for every load: the key is built in a buffer kept per thread.
    thread_local std::string key;
    // Clears the buffer before writing, so nothing of the previous lookup remains while its memory
    // is reused.
    writeMd5Url(address, workedResourcePath_, key);
    auto it = md5Dic.find(key);
    return it == md5Dic.end() ? nullptr : it->second;
}

// Three outcomes: empty text when no path is left once the query is cut, NO_MD5 when the table has
// no entry, and the entry's md5 otherwise.
std::string ComponentSetting::getUrlMd5(std::string_view address) {
    // Without a version table nothing has a name; lower-casing keeps a text empty or not.
    if (md5Dic.empty()) return address.empty() || address.front() == '?' ? "" : NO_MD5;
    FileVoPtr vo;
    // The plain form can be looked up directly; any other is normalised into a new string first.
    // Both ways end in the same key.
    if (isPlainLowerPath(address)) {
        if (address.empty()) return "";
        vo = getFileVo(address);
    } else {
        std::string path = getMD5FilePathByUrl(address);
        if (path.empty()) return "";
        vo = getFileVo(path);
    }
    return vo ? vo->md5 : NO_MD5;
}

// The part after the last slash, lower-cased and without the query: "ui/A/B.png?x" gives "b.png".
// A path without a slash is returned whole.
std::string ComponentSetting::getMD5FileNameByFilePath(std::string_view address) {
    std::string path = getMD5FilePathByUrl(address);
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Compares each entry of the list as text, so the match is exact and case-sensitive, and the cost
// grows with the list.
bool ComponentSetting::checkNeedAnalyzeMd5(std::string_view md5Name) {
    for (const auto& m : *MD5_OBJECT)
        if (m.toString() == md5Name) return true;
    return false;
}

// Tests whether the file carries the name from byte 5 on; a 32-character name needs at least 37
// bytes. An empty name matches any file. The read position is moved unless the file is too short,
// so a caller that goes on reading must set it again.
bool ComponentSetting::compareMD5(rt::ByteArray& bytes, std::string_view md5Name) {
    // A file too short to hold the name does not match (the read would pass its end).
    if (bytes.length() < 5 + md5Name.size()) return md5Name.empty();
    bytes.setPosition(5);
    for (char c : md5Name)
        if (bytes.readUnsignedByte() != uint8_t(c)) return false;
    return true;
}

// Builds a table key from a file name: with RESOURCE_PATH "res/", the name "ui\a.png" becomes
// "res/ui/a.png" when it lies under the resource root. Only the slashes of the name change, not
// its case, so a name with capitals gives a key that getUrlMd5 does not look for.
std::string ComponentSetting::versionKey(std::string_view name, bool underResourceRoot) {
    std::string key = underResourceRoot ? RESOURCE_PATH : std::string();
    key.reserve(key.size() + name.size());
    for (char c : name)
        key.push_back(c == '\\' ? '/' : c);
    return key;
}

// Puts the name before the last extension: "ui/a.png" with "abc" becomes "ui/a_abc.png".
std::string ComponentSetting::groupUrl(std::string_view address, std::string_view md5Name) {
    auto dot = address.rfind('.');
    std::string out;
    if (dot == std::string_view::npos) {
        // No extension: the name goes at the end.
        out.append(address).append("_").append(md5Name);
        return out;
    }
    out.append(address.substr(0, dot)).append("_").append(md5Name).append(address.substr(dot));
    return out;
}

} // namespace ui

namespace ui {

// `md5Dic` as other modules reach it by name: a live view of the table itself, so that a
// host's write is what the framework reads. Keys are the version keys (`versionKey`).
class Md5Dictionary : public rt::Object {
    VORNA_OBJECT(Md5Dictionary, rt::Object)
public:
    // An unknown key reads as an empty value and does not create an entry.
    rt::Value entry(std::string key) const {
        auto it = ComponentSetting::md5Dic.find(key);
        return it == ComponentSetting::md5Dic.end() ? rt::Value() : rt::Value(rt::ObjectPtr(it->second));
    }
    // Writing anything that is not a FileVo removes the key, so the table never receives an empty
    // entry from here.
    void put(std::string key, rt::Value vo) {
        if (auto file = vo.as<FileVo>()) ComponentSetting::md5Dic.insert_or_assign(std::move(key), file);
        else ComponentSetting::md5Dic.erase(key);
    }
    bool contains(std::string key) const { return ComponentSetting::md5Dic.count(key) > 0; }
    void erase(std::string key) { ComponentSetting::md5Dic.erase(key); }
    int length() const { return int(ComponentSetting::md5Dic.size()); }
};

// The names under which other modules reach the view; each works directly on the static table.
VORNA_DEFINE_CLASS(Md5Dictionary, "com.brelwick.ui.vo.Md5Dictionary") {
    cls.method("getValue", &Md5Dictionary::entry)
        .method("setValue", &Md5Dictionary::put)
        .method("hasKey", &Md5Dictionary::contains)
        .method("deleteKey", &Md5Dictionary::erase)
        .accessor("length", &Md5Dictionary::length);
}

} // namespace ui

using ui::ComponentSetting;
namespace {
// Every read hands out the same view object, so references obtained at different times stay
// identical and current.
rt::Value md5DicValue() {
    // Holds no state of its own; never destroyed.
    static const auto* view = new std::shared_ptr<ui::Md5Dictionary>(std::make_shared<ui::Md5Dictionary>());
    return rt::Value(rt::ObjectPtr(*view));
}

// Assigning to md5Dic merges instead of replacing. With entries a and b in the table, assigning b
// and c keeps a, replaces b and adds c. Values that are no FileVo are skipped, unlike in put,
// where they erase the key; a value that is no map changes nothing.
void addToMd5Dic(rt::Value value) {
    auto map = value.mapValue();
    if (!map) return;
    for (const auto& [key, entry] : map->entries())
        if (auto vo = entry.as<ui::FileVo>()) ui::ComponentSetting::md5Dic.insert_or_assign(key, vo);
}
} // namespace

// Resets what a host sets for a session, while timings, alert styles and easing functions keep
// their values. Emptying the resolver functions and the list layer also lets go of what they refer
// to. After this, RESOURCE_PATH and initWorkedResourcePath are needed again before addresses with
// a root can be cleaned.
void ComponentSetting::releaseState() {
    LANGUAGE.clear();
    REQUEST_PATH.clear();
    TEMPLATE_PATH.clear();
    RESOURCE_PATH.clear();
    BACKUP_RESOURCE_PATH.clear();
    ISFROMHTTPS = false;
    SITE.clear();
    LOGIN_RND = 0;
    VERTION_PATH.clear();
    ResloveConfigXMLPathCall = {};
    ResloveConfigZipPathCall = {};
    ResloveConfigUISourcePathCall = {};
    storyMoviePathCall = {};
    debugPathLayout = false;
    md5Dic.clear();
    // Emptied in place and not replaced, so holders of the list see it empty too.
    MD5_OBJECT->clear();
    roleNum = 0;
    useStage3D = false;
    COMBOX_LIST_LAYER = {};
    workedResourcePath_.clear();
}

// Registers the settings by name for other modules. Variables are bound by address, so a write by
// name changes the static that the C++ code reads, whereas members registered by value are handed
// over as they are.
VORNA_DEFINE_CLASS(ComponentSetting, "com.brelwick.ui.ComponentSetting") {
    using CS = ComponentSetting;
    // MD5_OBJECT gets a getter only, while md5Dic pairs the live view with the merging setter. The
    // small lambdas further down accept std::string where the C++ method may take a view; the one
    // for compareMD5 also covers null bytes, which match only an empty name, just like a file that
    // is too short.
    cls.staticAccessor("MD5_OBJECT", [] { return rt::Value(CS::MD5_OBJECT); })
        .staticAccessor("md5Dic", md5DicValue, addToMd5Dic)
        .staticVariable("LANGUAGE", &CS::LANGUAGE)
        .staticVariable("REQUEST_PATH", &CS::REQUEST_PATH)
        .staticVariable("TEMPLATE_PATH", &CS::TEMPLATE_PATH)
        .staticVariable("RESOURCE_PATH", &CS::RESOURCE_PATH)
        .staticVariable("BACKUP_RESOURCE_PATH", &CS::BACKUP_RESOURCE_PATH)
        .staticVariable("ISFROMHTTPS", &CS::ISFROMHTTPS)
        .staticVariable("SITE", &CS::SITE)
        .staticVariable("LOGIN_RND", &CS::LOGIN_RND)
        .staticVariable("VERTION_PATH", &CS::VERTION_PATH)
        .staticVariable("ResloveConfigXMLPathCall", &CS::ResloveConfigXMLPathCall)
        .staticVariable("ResloveConfigZipPathCall", &CS::ResloveConfigZipPathCall)
        .staticVariable("ResloveConfigUISourcePathCall", &CS::ResloveConfigUISourcePathCall)
        .staticVariable("storyMoviePathCall", &CS::storyMoviePathCall)
        .staticMember("CODE_MD5_FILE_NAME", CS::CODE_MD5_FILE_NAME)
        .staticMember("RES_MD5_FILE_NAME", CS::RES_MD5_FILE_NAME)
        .staticMember("MD5_FILE_NAME", CS::MD5_FILE_NAME)
        .staticMember("CORE_MODULE_NAME", CS::CORE_MODULE_NAME)
        .staticMember("SWITCH_LOWER_CASE", CS::SWITCH_LOWER_CASE)
        .staticVariable("roleNum", &CS::roleNum)
        .staticVariable("BUTTON_PRESS_START_TIME", &CS::BUTTON_PRESS_START_TIME)
        .staticVariable("BUTTON_PRESS_STEP_TIME", &CS::BUTTON_PRESS_STEP_TIME)
        .staticVariable("COMBOBOX_HIDE_TIME", &CS::COMBOBOX_HIDE_TIME)
        .staticVariable("COMBOBOX_SHOW_TIME", &CS::COMBOBOX_SHOW_TIME)
        .staticVariable("COMBOBOX_HIDE_EASE_FUNCTION", &CS::COMBOBOX_HIDE_EASE_FUNCTION)
        .staticVariable("COMBOBOX_SHOW_EASE_FUNCTION", &CS::COMBOBOX_SHOW_EASE_FUNCTION)
        .staticVariable("BITMAPDATA_TAG_NAME", &CS::BITMAPDATA_TAG_NAME)
        .staticVariable("BITMAP_TAG_NAME", &CS::BITMAP_TAG_NAME)
        .staticVariable("SIMPLE_ALERT_STYLE", &CS::SIMPLE_ALERT_STYLE)
        .staticVariable("FUNCTION_ALERT_STLE", &CS::FUNCTION_ALERT_STLE)
        .staticVariable("USEBINDPOINT_ALERT_STYLE", &CS::USEBINDPOINT_ALERT_STYLE)
        .staticVariable("CHATINVIE_ALERT_STYLE", &CS::CHATINVIE_ALERT_STYLE)
        .staticVariable("USEBINDPOINT_WITHCHOICE_AUTOLAYOUT_ALERT_STYLE",
                        &CS::USEBINDPOINT_WITHCHOICE_AUTOLAYOUT_ALERT_STYLE)
        .staticVariable("WITHCHOICE_ALERT_STYLE", &CS::WITHCHOICE_ALERT_STYLE)
        .staticVariable("SIMPLE_BITMAP_BUTTON_FILTER", &CS::SIMPLE_BITMAP_BUTTON_FILTER)
        .staticVariable("ALPHA_LAYER_FILTER", &CS::ALPHA_LAYER_FILTER)
        .staticVariable("ALERT_BUTTON_GAPE", &CS::ALERT_BUTTON_GAPE)
        .staticVariable("SCROLL_UINT_INCREMENT", &CS::SCROLL_UINT_INCREMENT)
        .staticVariable("SCROLL_BLOCK_INCREMENT", &CS::SCROLL_BLOCK_INCREMENT)
        .staticVariable("DISPLACEMENT_OFFSET", &CS::DISPLACEMENT_OFFSET)
        .staticVariable("useStage3D", &CS::useStage3D)
        .staticVariable("COMBOX_LIST_LAYER", &CS::COMBOX_LIST_LAYER)
        .staticMethod("initWorkedResourcePath", &CS::initWorkedResourcePath)
        .staticMethod("getUISizeXMLPath", &CS::getUISizeXMLPath)
        .staticMethod("getUIConfigZIPPath", &CS::getUIConfigZIPPath)
        .staticMethod(
            "getUISourcePath", +[](std::string n) { return CS::getUISourcePath(n); })
        .staticMethod("LanguagePath", &CS::LanguagePath)
        .staticMethod("NamesLibPath", &CS::NamesLibPath)
        .staticMethod("newbieConfigPath", &CS::newbieConfigPath)
        .staticMethod("newGuildHelpPath", &CS::newGuildHelpPath)
        .staticMethod(
            "getProjectSourcePath", +[](std::string n) { return CS::getProjectSourcePath(n); })
        .staticMethod("ZhanPath", &CS::ZhanPath)
        .staticMethod("AgentZhanPath", &CS::AgentZhanPath)
        .staticMethod("templatePath", &CS::templatePath)
        .staticMethod(
            "getOuterCityMapsData", +[](std::string n) { return CS::getOuterCityMapsData(n); })
        .staticMethod(
            "getOuterCityTilesData", +[](std::string n) { return CS::getOuterCityTilesData(n); })
        .staticMethod(
            "mapNameMoviePath", +[](std::string n) { return CS::mapNameMoviePath(n); })
        .staticMethod(
            "getBattleMapPath", +[](std::string n) { return CS::getBattleMapPath(n); })
        .staticMethod("getStoryMoviePath", &CS::getStoryMoviePath)
        .staticMethod("isZhanQu", &CS::isZhanQu)
        .staticMethod("is5tarn", &CS::is5tarn)
        .staticMethod(
            "getMD5FilePathByUrl", +[](std::string a) { return CS::getMD5FilePathByUrl(a); })
        .staticMethod(
            "getMD5Url", +[](std::string a) { return CS::getMD5Url(a); })
        .staticMethod(
            "getFileVo", +[](std::string a) { return CS::getFileVo(a); })
        .staticMethod(
            "getUrlMd5", +[](std::string a) { return CS::getUrlMd5(a); })
        .staticMethod(
            "getMD5FileNameByFilePath", +[](std::string a) { return CS::getMD5FileNameByFilePath(a); })
        .staticMethod(
            "checkNeedAnalyzeMd5", +[](std::string a) { return CS::checkNeedAnalyzeMd5(a); })
        .staticMethod(
            "compareMD5",
            +[](rt::BytesPtr b, std::string m) { return b ? CS::compareMD5(*b, m) : m.empty(); });
}
