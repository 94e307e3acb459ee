// The player's titles (appellations): their templates, the skills they grant, which the
// player holds and which one is worn. Title windows and debugging tools read them by name.
#include "loading/assets/ArtKit.h"
#include "runtime/text/text_field.h"
#include "ui/core/Component.h"

#include <map>
#include <sstream>
#include <string>

namespace zeltu {

namespace {

// Skills a title can grant, by id.
const std::map<std::string, const char*>& skills() {
    // The keys are text, so pieces cut from a comma-separated list can be looked up without being
    // converted first.
    static const std::map<std::string, const char*> table{
        {"301", "Demir Yürek"}, {"302", "Keskin Göz"}, {"303", "Savaş Narası"}, {"304", "Tüccar Dili"}};
    return table;
}

// Builds one title record under the field names that by-name readers use, so the spelling of the
// keys, `Perfix` included, is part of the contract. `skillIds` stays one comma-separated string,
// the form `skillRecords` splits; a null `html` becomes an empty value.
rt::Value title(int id, int type, bool got, const char* skillIds, const char* buffs, const char* prefix,
                const char* html) {
    rt::Value t = rt::Value::map();
    t.set("TemplateId", id);
    t.set("Type", type);
    t.set("isGet", got);
    t.set("Skills", skillIds);
    t.set("Buffs", buffs);
    t.set("Perfix", prefix);
    t.set("htmlTitle", html ? rt::Value(html) : rt::Value());
    return t;
}

rt::Value allTitles() {
    // Title 1106 grants skill 399, which the skill table no longer has: the kind of data
    // fault the title window stumbles on and the diagnostics report.
    static const rt::Value titles = rt::Value::array({
        title(1101, 1, true, "301", "hp+5", "Acemi", "<font color='#B0E0FF'>Acemi</font>"),
        title(1102, 1, true, "301,302", "hp+8,atk+2", "Avcı", "<font color='#9CFF9C'>Avcı</font>"),
        title(1103, 2, false, "303", "atk+6", "Kurt Avcısı", "<font color='#FFD070'>Kurt Avcısı</font>"),
        title(1104, 3, true, "304", "gold+3", "Tüccar", "<font color='#F5D48B'>Tüccar</font>"),
        title(1106, 4, false, "302,399", "def+4", "Kale Bekçisi", "<font color='#FF9C9C'>Kale Bekçisi</font>"),
    });
    return titles;
}

// Filters on `isGet` at each call and returns a new array in table order: here 1101, 1102 and
// 1104.
rt::Value acquiredTitles() {
    rt::ValueArray got;
    for (const auto& t : *allTitles().arrayValue())
        if (t.get("isGet").toBool()) got.push_back(t);
    return rt::Value::array(std::move(got));
}

// The skill records for a comma-separated id list, none where the table has no such skill.
rt::Value skillRecords(rt::Args args) {
    // No argument or a null one gives an empty value, not an empty array; an empty string does
    // give an empty array, as the loop then reads no id.
    if (args.empty() || args[0].isNullish()) return rt::Value();
    rt::ValueArray out;
    std::stringstream in(args[0].toString());
    // The pieces are matched exactly, with no trimming: a space after a comma would make the id
    // unknown.
    for (std::string id; std::getline(in, id, ',');) {
        auto it = skills().find(id);
        if (it == skills().end()) {
            // An unknown id still takes its place, so results line up with the ids asked for:
            // "302,399" gives the record of 302 followed by an empty value. Callers have to check
            // each entry before reading its name.
            out.push_back(rt::Value());
            continue;
        }
        rt::Value record = rt::Value::map();
        // The conversion cannot throw here: the id was found in the table, whose keys are all
        // plain numbers.
        record.set("TemplateID", std::stoi(id));
        record.set("Name", it->second);
        out.push_back(record);
    }
    return rt::Value::array(std::move(out));
}

} // namespace

// Gives by-name callers the skill lookup. The instance holds no data of its own; the records come
// from the static table above.
class TempleteManager : public rt::Object {
    VORNA_OBJECT(TempleteManager, rt::Object)
public:
    static std::shared_ptr<TempleteManager>& instance() {
        static auto* one = new std::shared_ptr<TempleteManager>(std::make_shared<TempleteManager>());
        return *one;
    }
    rt::Value getSkillTemplateInfoByIds(rt::Args a) { return skillRecords(a); }
};

// Exposes the titles as a model made of plain values, so a reader needs no native type to walk it.
class AppellControler : public rt::Object {
    VORNA_OBJECT(AppellControler, rt::Object)
public:
    rt::Value model() const {
        // Built on the first read and shared by later ones, so the static is common to all
        // instances of the class.
        static const rt::Value m = [] {
            rt::Value v = rt::Value::map();
            v.set("isOpenAppellAddition", true);
            v.set("appells", allTitles());
            // A function value, not a stored list: the held titles are picked out anew whenever a
            // reader calls it.
            v.set("getAcquiredList", rt::Value::function("getAcquiredList", [](rt::Args) { return acquiredTitles(); }));
            return v;
        }();
        return m;
    }
};

// The way from a by-name lookup to the title model: `instance`, then `appellControler`, then
// `model`.
class FrameControllerManager : public rt::Object {
    VORNA_OBJECT(FrameControllerManager, rt::Object)
public:
    static std::shared_ptr<FrameControllerManager>& instance() {
        static auto* one = new std::shared_ptr<FrameControllerManager>(std::make_shared<FrameControllerManager>());
        return *one;
    }
    rt::Value appellControlerValue() const { return rt::Value(rt::ObjectPtr(controler_)); }

private:
    // Created together with the manager, so the accessor has a controller to return from the
    // start.
    std::shared_ptr<AppellControler> controler_ = std::make_shared<AppellControler>();
};

// Answers which title the player wears; the id it gives is to be looked up among the titles of the
// model above.
class ArmyManager : public rt::Object {
    VORNA_OBJECT(ArmyManager, rt::Object)
public:
    static std::shared_ptr<ArmyManager>& instance() {
        static auto* one = new std::shared_ptr<ArmyManager>(std::make_shared<ArmyManager>());
        return *one;
    }
    // Makes a new map at each call, so a change to the returned record does not last until the
    // next read. 1102 is the "Avcı" title, which the table marks as held; keep the two in step
    // when editing either.
    rt::Value thaneValue() const {
        rt::Value thane = rt::Value::map();
        thane.set("appellId", 1102);
        return thane;
    }
};

// The worn title's line in the chat: a component around one text field.
class ApellChatText : public ui::Component {
    VORNA_OBJECT(ApellChatText, ui::Component)
public:
    // The field is both a child, so that it is drawn, and a member, so that `textField` can hand
    // it out without searching the children.
    ApellChatText() : field_(loading::art::goldText("apellChatText", 160, 12)) { addChild(field_); }
    rt::Value textFieldValue() const { return rt::Value(rt::ObjectPtr(field_)); }

private:
    std::shared_ptr<rt::TextField> field_;
};

VORNA_DEFINE_CLASS(TempleteManager, "zeltu.manager.TempleteManager") {
    cls.staticAccessor("instance", [] { return rt::Value(rt::ObjectPtr(TempleteManager::instance())); })
        .methodWithArgs("getSkillTemplateInfoByIds", &TempleteManager::getSkillTemplateInfoByIds);
}
VORNA_DEFINE_CLASS(AppellControler, "appell.AppellControler") {
    cls.accessor("model", &AppellControler::model);
}
VORNA_DEFINE_CLASS(FrameControllerManager, "zeltu.manager.FrameControllerManager") {
    cls.staticAccessor("instance", [] { return rt::Value(rt::ObjectPtr(FrameControllerManager::instance())); })
        .accessor("appellControler", &FrameControllerManager::appellControlerValue);
}
VORNA_DEFINE_CLASS(ArmyManager, "managers.ArmyManager") {
    cls.staticAccessor("instance", [] { return rt::Value(rt::ObjectPtr(ArmyManager::instance())); })
        .accessor("thane", &ArmyManager::thaneValue);
}
VORNA_DEFINE_CLASS(ApellChatText, "appell.view.ApellChatText") {
    cls.constructor<>().accessor("textField", &ApellChatText::textFieldValue);
}

} // namespace zeltu
