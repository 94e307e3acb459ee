#pragma once
// Priority levels of load requests; a higher number goes first.
#include "loader/data/LoaderInfo.h"

namespace loader {

class LoaderPriority : public rt::Object {
    VORNA_OBJECT(LoaderPriority, rt::Object)
public:
    static constexpr int Priority_10 = 10; // monopolising
    static constexpr int Priority_9 = 9;   // monopolising
    static constexpr int Priority_8 = 8;   // what nearly every requester uses
    static constexpr int Priority_7 = 7;
    static constexpr int Priority_6 = 6;
    static constexpr int Priority_5 = 5;
    static constexpr int Priority_4 = 4;
    static constexpr int Priority_1 = 1; // never dropped at a scene change
    static constexpr int Priority_0 = 0; // immediate

    static bool isImidiatyLoader(const LoaderInfo& info) { return info.priority == Priority_0; }
    static bool isMonopolizeLoader(const LoaderInfo& info) {
        return info.priority == Priority_10 || info.priority == Priority_9;
    }
    static bool isCanClearLoader(const LoaderInfo& info) {
        return info.priority != Priority_1 && info.canClearWhenSetScene;
    }
};

} // namespace loader
