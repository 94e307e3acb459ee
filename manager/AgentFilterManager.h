#pragma once
// The agent file's chat words: its first line, lowercased, split at "|".
#include "runtime/core/class_builder.h"

#include <memory>
#include <string>
#include <vector>

namespace manager {

class AgentFilterManager : public rt::Object {
    VORNA_OBJECT(AgentFilterManager, rt::Object)
public:
    static AgentFilterManager& Instance();
    static std::shared_ptr<AgentFilterManager> instancePtr();
    static bool hasSetup() { return hasSetup_; }
    // Counts the set-ups, so users of the list know when to read it again.
    static unsigned version() { return version_; }

    // The file's text (or its bytes).
    void setup(const rt::Value& text);
    const std::vector<std::string>& agentFilter() const { return agentFilter_; }
    rt::Value agentFilterValue() const;

    // The framework's end: the set-up is forgotten (users read the list again).
    static void releaseState();

private:
    std::vector<std::string> agentFilter_;
    static inline bool hasSetup_ = false;
    static inline unsigned version_ = 0;
};

} // namespace manager
