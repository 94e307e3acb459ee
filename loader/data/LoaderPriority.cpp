/*
 * Registers the priority levels and the three priority rules with the runtime. The rules are C++
 * functions taking a LoaderInfo reference, so each is wrapped in a function value that unpacks its
 * first argument.
 */
#include "loader/data/LoaderPriority.h"

using loader::LoaderInfo;
using loader::LoaderPriority;
VORNA_DEFINE_CLASS(LoaderPriority, "com.brelwick.loader.data.LoaderPriority") {
    using P = LoaderPriority;
    auto byInfo = [](bool (*f)(const LoaderInfo&)) {
        // f is captured by value because the wrapper outlives byInfo's parameter.
        return rt::Value::function("rule", [f](rt::Args a) -> rt::Value {
            // No argument, or one that gives no LoaderInfo, makes the rule answer false.
            auto info = a.empty() ? nullptr : a[0].as<LoaderInfo>();
            return info ? f(*info) : false;
        });
    };
    cls.staticMember("Priority_10", P::Priority_10)
        .staticMember("Priority_9", P::Priority_9)
        .staticMember("Priority_8", P::Priority_8)
        .staticMember("Priority_7", P::Priority_7)
        .staticMember("Priority_6", P::Priority_6)
        .staticMember("Priority_5", P::Priority_5)
        .staticMember("Priority_4", P::Priority_4)
        .staticMember("Priority_1", P::Priority_1)
        .staticMember("Priority_0", P::Priority_0)
        .staticMember("isImidiatyLoader", byInfo(&P::isImidiatyLoader))
        .staticMember("isMonopolizeLoader", byInfo(&P::isMonopolizeLoader))
        .staticMember("isCanClearLoader", byInfo(&P::isCanClearLoader));
}
