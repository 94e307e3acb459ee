/*
 * Turns the agent file's text into a word list and raises a shared version number on each setup
 * and release, by which a reader such as the chat masker sees that what it built from the list is
 * out of date.
 */
#include "manager/AgentFilterManager.h"

#include "loader/DataAnalyzer.h"
#include "loader/DirtyWordFile.h"
#include "runtime/util/text.h"

namespace manager {

namespace {
} // namespace

void AgentFilterManager::setup(const rt::Value& text) {
    std::string lower = loader::lowercaseWordText(loader::DataAnalyzer::textOf(text));
    // Without a line break, find returns npos and the whole text is taken. "ab|cd\nef" gives "ab"
    // and "cd".
    agentFilter_ = rt::split(lower.substr(0, lower.find('\n')), "|");
    hasSetup_ = true;
    ++version_;
}

rt::Value AgentFilterManager::agentFilterValue() const {
    return loader::DataAnalyzer::listValue(agentFilter_);
}

void AgentFilterManager::releaseState() {
    // The words themselves stay stored; the cleared flag is what makes readers leave them out once
    // the new version sends them back here.
    hasSetup_ = false;
    ++version_;
}

} // namespace manager

using manager::AgentFilterManager;
VORNA_DEFINE_CLASS(AgentFilterManager, "manager.AgentFilterManager") {
    cls.method("setup", &AgentFilterManager::setup).accessor("agentFilter", &AgentFilterManager::agentFilterValue);
}

namespace {
const bool staticsDeclared = [] {
    auto& cls = const_cast<rt::ClassInfo&>(AgentFilterManager::staticClass());
    cls.declareStatic("Instance", rt::Value(), [] { return rt::Value(AgentFilterManager::instancePtr()); });
    cls.declareStatic("hasSetup", rt::Value(), [] { return rt::Value(AgentFilterManager::hasSetup()); });
    return true;
}();
} // namespace
