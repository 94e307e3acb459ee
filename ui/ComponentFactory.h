#pragma once
// Creates finished objects by style name from the component sets it was fed.
#include "runtime/display/bitmap_data.h"
#include "runtime/display/display_object.h"
#include "runtime/display/filters.h"
#include "ui/ComponentModel.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace instance {

class ComponentFactory : public rt::Object {
    VORNA_OBJECT(ComponentFactory, rt::Object)
public:
    static constexpr const char* FILTER_FRAME_TEXT = "com.brelwick.ui.text.FilterFrameText";
    // Styles built inside one another, at most; past it the innermost fails.
    static constexpr int MAX_STYLE_NESTING = 32;

    static ComponentFactory& Instance();
    static std::shared_ptr<ComponentFactory> InstancePtr();

    void setup(const rt::XmlPtr& set) { model_->addComponentSet(set); }
    // Parses the text first: a document that is not XML changes nothing.
    void setupText(std::string_view text);

    // A component style, else a bitmap, else a custom style, else a plain instance.
    rt::Value creat(std::string_view name, rt::Args args = {});
    rt::ObjectPtr creatComponentByStylename(std::string_view style, rt::Args args = {});
    rt::ObjectPtr creatCustomObject(std::string_view style, rt::Args args = {});
    rt::DisplayObjectPtr creatBitmap(std::string_view link);
    rt::BitmapDataPtr creatBitmapData(std::string_view link);
    // One filter list per frame; the piece "null" is a frame without filters. Names that
    // name no set are left out.
    std::vector<std::vector<rt::FilterPtr>> creatFrameFilters(std::string_view text);
    std::vector<rt::FilterPtr> creatFilters(std::string_view names);
    // Opens the panel of a style, or closes it when it was the last one toggled.
    rt::ObjectPtr createComponentGroupByStylename(std::string_view style, bool flag = false, rt::Args args = {});

    rt::ObjectPtr getComponentByID(int id) const;
    void removeComponent(int id) { registry_.erase(id); }
    // Hands out the next id.
    int componentID() { return COMPONENT_COUNTER++; }
    rt::Value getInstanceByStyleName(const std::string& style) const;
    void addInstanceByStyleName(const std::string& style, rt::Value object) { instances_[style] = std::move(object); }
    void removeInstanceByStyleName(const std::string& style) { instances_.erase(style); }
    ComponentModel& model() const { return *model_; }
    const std::string& preStylename() const { return preStylename_; }
    void preStylenameForTests(std::string s) { preStylename_ = std::move(s); }
    size_t registeredCount() const { return registry_.size(); }

    static std::vector<std::string> parasArgs(std::string_view text);

private:
    rt::Value parasArgsValue(std::string text) const;
    rt::Value creatValue(rt::Args args);
    rt::Value creatComponentByStylenameValue(rt::Args args);
    rt::Value creatCustomObjectValue(rt::Args args);

    std::shared_ptr<ComponentModel> model_ = std::make_shared<ComponentModel>();
    std::map<int, rt::ObjectPtr> registry_;
    int COMPONENT_COUNTER = 1;
    // Styles being built, one inside the other (a button's back style is built while the
    // button is): a set whose styles contain themselves must not take the stack.
    int nesting_ = 0;
    std::map<std::string, rt::Value> instances_;
    std::string preStylename_;
};

} // namespace instance
