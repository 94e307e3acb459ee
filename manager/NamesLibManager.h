#pragma once
// Random names from the names library: a family name and a given name of the sex.
#include "loader/NamesLibAnalyzer.h"
#include "runtime/util/random.h"

#include <string>

namespace manager {

class NamesLibManager : public rt::Object {
    VORNA_OBJECT(NamesLibManager, rt::Object)
public:
    // Takes the analyzer's lists; passed as the analyzer's completion function.
    static void setup(const loader::NamesLibAnalyzerPtr& analyzer);
    static bool hasSetup() { return hasSetup_; }
    // Sex 0 draws from the first given-name list, any other sex from the second.
    static std::string newName(int sex);
    // A whole number from min to max, both included, every one as likely; never below 0.
    static int random(int min, int max);

    static const loader::NamesLib& lists() { return lists_; }
    // Names are drawn from this source; none means the system's.
    static void setRandomSource(rt::RandomSource* random) { random_ = random; }
    // The framework's end: the lists and the random source are forgotten.
    static void releaseState();
    static void joinFramework();

private:
    static const std::string& draw(const std::vector<std::string>& list);

    static inline bool hasSetup_ = false;
    static inline loader::NamesLib lists_;
    static inline rt::RandomSource* random_ = nullptr;
};

} // namespace manager
