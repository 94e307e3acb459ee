#pragma once
// Class lookup for the component framework: every class name of a component set is
// looked up in one definition space, which asset modules loaded later add to.
#include "runtime/core/class_builder.h"
#include "runtime/core/definition_space.h"

#include <memory>
#include <string>
#include <string_view>

namespace utils {

class ClassUtils : public rt::Object {
    VORNA_OBJECT(ClassUtils, rt::Object)
public:
    static constexpr const char* INNERRECTANGLE = "com.brelwick.geom.InnerRectangle";
    static constexpr const char* OUTTERRECPOS = "com.brelwick.geom.OuterRectPos";
    static constexpr size_t MAX_ARGUMENTS = 13;

    // The shared space until someone sets another.
    static std::shared_ptr<rt::DefinitionSpace> uiSourceDomain();
    static void setUiSourceDomain(std::shared_ptr<rt::DefinitionSpace> space);

    // The class of a name; a missing one raises the class error below.
    static rt::ClassInfo& getDefinition(std::string_view name);
    // A new instance, the arguments given by position; text arguments are converted by
    // the constructor's parameter types with the property rule.
    static rt::ObjectPtr CreatInstance(std::string_view name, rt::Args args = {});
    // The class's direct base is the runtime's bitmap data.
    static bool classIsBitmapData(std::string_view name);
    // A component class (the filtered text is not one).
    static bool classIsComponent(std::string_view name);

    // "can't fi1nd the class of\"NAME\"in current domain"
    static std::string classError(std::string_view name);
};

} // namespace utils
