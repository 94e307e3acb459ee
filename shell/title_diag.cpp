#include "shell/title_diag.h"

#include "runtime/core/definition_space.h"
#include "runtime/core/error.h"
#include "runtime/display/input_events.h"

#include <sstream>

namespace shell {

namespace {
constexpr const char* kFactory = "com.brelwick.ui.ComponentFactory";
constexpr const char* kTemplates = "zeltu.manager.TempleteManager";
constexpr const char* kFrames = "zeltu.manager.FrameControllerManager";
constexpr const char* kArmy = "managers.ArmyManager";
// The number Flash gives its null reference error; probe prints it after THREW.
constexpr int kNullReference = 1009;

[[noreturn]] void throwNull() {
    throw rt::TypeError("Cannot access a property or method of a null object reference.", kNullReference);
}

// Turns the empty result of a failed probe into a null reference error for the step that needs it.
// A probe that succeeded with a null value passes here and is stopped by member.
rt::Value need(const std::optional<rt::Value>& v) {
    if (!v) throwNull();
    return *v;
}

// The check comes before the read, so a null target is reported with number 1009.
rt::Value member(const rt::Value& target, std::string_view name) {
    if (target.isNullish()) throwNull();
    return target.get(name);
}

// A null target and a member that cannot be called raise different numbers, so the log tells them
// apart.
rt::Value callMember(const rt::Value& target, std::string_view name, std::initializer_list<rt::Value> args) {
    rt::Value fn = member(target, name);
    if (!fn.isFunction()) throw rt::TypeError(std::string(name) + " is not a function.", rt::errnum::NotAFunction);
    return fn.call(args);
}

// A class that is not defined yet becomes an error naming it, instead of a null pointer.
rt::Value staticOf(const char* definition, std::string_view name) {
    rt::ClassInfo* cls = rt::DefinitionSpace::shared().findClass(definition);
    if (!cls) throw rt::undefinedVariable(definition);
    return cls->getStatic(name);
}

// Takes an array as it is and the values of a map without their keys. Other values, null included,
// give an empty list, so callers that must tell null from empty check before the call.
std::vector<rt::Value> items(const rt::Value& list) {
    if (auto a = list.arrayValue()) return *a;
    std::vector<rt::Value> out;
    if (auto m = list.mapValue())
        for (const auto& [key, value] : m->entries()) out.push_back(value);
    return out;
}

// Keeps a long error message from spreading over several log lines. Text without a line break is
// returned whole.
std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

std::string joinBar(const std::vector<std::string>& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? " | " : "") + parts[i];
    return out;
}
} // namespace

void TitleDiag::onDiagKey(const rt::KeyboardEvent& event) {
    if (event.keyCode != KEY_F9 || !event.ctrlKey) return;
    run();
}

// The value's toString runs inside the try as well, so a value that cannot be printed counts as a
// failure and yields nullopt. An rt::Error brings its own number; other standard exceptions are
// logged as #0.
std::optional<rt::Value> TitleDiag::probe(const std::string& name, const std::function<rt::Value()>& action) {
    try {
        rt::Value value = action();
        log_("DIAG " + name + " = " + value.toString());
        return value;
    } catch (const rt::Error& e) {
        log_("DIAG " + name + " THREW #" + std::to_string(e.number()) + " " + firstLine(e.message()));
    } catch (const std::exception& e) {
        log_("DIAG " + name + " THREW #0 " + firstLine(e.what()));
    }
    return std::nullopt;
}

void TitleDiag::run() {
    log_("DIAG titles: start");
    auto factory = probe("ComponentFactory", [] { return staticOf(kFactory, "Instance"); });
    for (const char* style : {"appellFrame.title04", "appellFrame.title04Bg", "appellFrame.title01", "shop.SearchContainer"})
        probe(std::string("customObject ") + style,
              [&] { return callMember(need(factory), "creatCustomObject", {rt::Value(style)}); });
    for (const char* style : {"appellFrame.propertyTxt", "appellFrame.descTxt", "appellFrame.validTxt", "appellFrame.tipBtn"})
        probe(std::string("component ") + style,
              [&] { return callMember(need(factory), "creatComponentByStylename", {rt::Value(style)}); });
    auto chat = probe("component appell.apellChatText", [&] {
        return callMember(need(factory), "creatComponentByStylename", {rt::Value("appell.apellChatText")});
    });
    probe("  its textField", [&] { return member(need(chat), "textField"); });
    auto templates = probe("TempleteManager", [] { return staticOf(kTemplates, "instance"); });
    auto model = probe("appell model", [] {
        return member(member(staticOf(kFrames, "instance"), "appellControler"), "model");
    });
    probe("isOpenAppellAddition", [&] { return member(need(model), "isOpenAppellAddition"); });
    probe("equipped appellId", [] { return member(member(staticOf(kArmy, "instance"), "thane"), "appellId"); });
    probe("acquired list", [&] {
        rt::Value list = callMember(need(model), "getAcquiredList", {});
        if (list.isNullish()) throwNull();
        const auto titles = items(list);
        std::vector<std::string> parts;
        for (size_t i = 0; i < titles.size() && i < 6; ++i) parts.push_back(describeTitle(titles[i], need(templates)));
        return rt::Value(std::to_string(titles.size()) + " -> " + joinBar(parts));
    });
    probe("all titles with a problem", [&] {
        rt::Value all = member(need(model), "appells");
        if (all.isNullish()) throwNull();
        const auto titles = items(all);
        std::vector<std::string> bad;
        size_t badCount = 0;
        for (const auto& title : titles) {
            std::string text = describeTitle(title, need(templates));
            if (text.find("MISSING") == std::string::npos && text.find("NULL") == std::string::npos) continue;
            if (++badCount <= 8) bad.push_back(std::move(text));
        }
        return rt::Value(std::to_string(titles.size()) + " titles, " + std::to_string(badCount) + " bad: " + joinBar(bad));
    });
    log_("DIAG titles: done");
}

// Builds one line of text for a title and marks missing skill records in it. A null title throws,
// which the calling probe logs.
std::string TitleDiag::describeTitle(const rt::Value& title, const rt::Value& templates) {
    if (title.isNullish()) throwNull();
    const std::string skills = title.get("Skills").toString();
    // Passes the property itself; the string made above serves for the text and for splitting.
    rt::Value records = callMember(templates, "getSkillTemplateInfoByIds", {title.get("Skills")});
    std::string text = "#" + title.get("TemplateId").toString() + " type=" + title.get("Type").toString() +
                       " isGet=" + title.get("isGet").toString() + " Skills='" + skills + "'";
    if (records.isNullish()) {
        text += " SKILLS-ARRAY-NULL";
    } else {
        const auto found = items(records);
        std::vector<std::string> ids;
        std::stringstream in(skills);
        for (std::string id; std::getline(in, id, ',');) ids.push_back(id);
        std::string missing;
        // Ids and records are paired by position. With Skills "12,15,18" and the records (a,
        // null), 15 has a null record and 18 lies past the end, so the text gains " MISSING-SKILL
        // 15/18". An empty Skills text has no ids and so nothing missing.
        for (size_t i = 0; i < ids.size(); ++i)
            if (i >= found.size() || found[i].isNullish()) missing += (missing.empty() ? "" : "/") + ids[i];
        if (!missing.empty()) text += " MISSING-SKILL " + missing;
    }
    // The title's HTML is reduced to ok or NULL, since only its presence matters here.
    text += " Buffs='" + title.get("Buffs").toString() + "' Perfix='" + title.get("Perfix").toString() +
            "' htmlTitle=" + (title.get("htmlTitle").isNullish() ? "NULL" : "ok");
    return text;
}

} // namespace shell
