/*
 * Builds random names by drawing one entry from the family list and one from a given-name list.
 * Setup copies the analyzer's lists into static storage, and each draw goes through the bounded
 * random function.
 */
#include "manager/NamesLibManager.h"

#include <algorithm>
#include <cmath>

namespace manager {

void NamesLibManager::setup(const loader::NamesLibAnalyzerPtr& analyzer) {
    joinFramework();
    // A null analyzer leaves earlier lists and the set-up state as they were.
    if (!analyzer) return;
    lists_ = analyzer->lists;
    hasSetup_ = true;
}

int NamesLibManager::random(int min, int max) {
    rt::RandomSource& source = random_ ? *random_ : rt::systemRandom();
    // Spread over max - min + 1 whole numbers, so max is drawn as often as any other.
    double span = std::max(0.0, double(max) - double(min) + 1.0);
    // For 2 to 5 the span is 4, so a draw of 0.5 gives 2 + 2 = 4.
    double r = double(min) + std::floor(source.nextDouble() * span);
    // The order of the limits decides odd ranges: max wins over min, then 0 over both. So 3 to 1
    // gives 1, and 0 to -1 gives 0.
    if (r < min) r = min;
    if (r > max) r = max;
    if (r < 0) r = 0;
    return static_cast<int>(r);
}

// The reference points into the current lists and holds until they are replaced; an empty list
// yields a shared empty string.
const std::string& NamesLibManager::draw(const std::vector<std::string>& list) {
    static const std::string none;
    if (list.empty()) return none;
    return list[static_cast<std::size_t>(random(0, static_cast<int>(list.size()) - 1))];
}

std::string NamesLibManager::newName(int sex) {
    return draw(lists_.familyName) + draw(sex == 0 ? lists_.givenNameG : lists_.givenNameB);
}

void NamesLibManager::releaseState() {
    hasSetup_ = false;
    lists_ = {};
    random_ = nullptr;
}

} // namespace manager

using manager::NamesLibManager;
VORNA_DEFINE_CLASS(NamesLibManager, "manager.NamesLibManager") {
    cls.staticMethod("setup", &NamesLibManager::setup)
        .staticMethod("newName", &NamesLibManager::newName)
        .staticMethod("random", &NamesLibManager::random);
}

namespace {
const bool hasSetupDeclared = [] {
    const_cast<rt::ClassInfo&>(NamesLibManager::staticClass()).declareStatic("hasSetup", rt::Value(), [] {
        return rt::Value(NamesLibManager::hasSetup());
    });
    return true;
}();
} // namespace
