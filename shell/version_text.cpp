/*
 * Builds the version text from the runtime's singletons, one line per fact and per trusted key,
 * with a line of its own when there are no keys.
 */
#include "shell/version_text.h"

#include "runtime/modules/module_trust.h"
#include "runtime/platform/runtime_facts.h"

namespace shell {

std::string versionText() {
    auto& facts = rt::RuntimeFacts::instance();
    std::string out = "vorna " + facts.applicationVersion() + "\n";
    out += "runtime " + facts.versionString() + "\n";
    auto keys = rt::ModuleTrust::instance().keys();
    if (keys.empty()) out += "trusted key: none, no code module will run\n";
    for (auto& key : keys)
        out += "trusted key: " + key.fingerprint + " " + key.origin + "\n";
    return out;
}

} // namespace shell
