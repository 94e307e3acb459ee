/*
 * Walks the installation directory recursively, opens the container of each module file it meets
 * and collects a finding for each refusal. An exception from one file becomes that file's finding
 * and the walk goes on; one from listing a folder ends the walk but keeps the findings made so
 * far.
 */
#include "shell/anti_tamper.h"

#include "runtime/io/files.h"
#include "runtime/modules/container.h"

namespace shell {

namespace {
bool isModuleFile(const std::string& name) {
    // A name that is nothing but the extension does not count as a module.
    const std::string ext = rt::kModuleExtension;
    return name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0;
}

void checkFolder(const rt::FileRef& dir, std::vector<TamperFinding>& out, int depth) {
    if (depth > 8) return;
    for (const rt::FileRef& f : dir.list()) {
        if (f.isDirectory()) {
            checkFolder(f, out, depth + 1);
            continue;
        }
        if (!isModuleFile(f.name())) continue;
        try {
            rt::ByteArray bytes = f.readAll();
            auto container = rt::readModuleBytes(bytes.bytes());
            if (!container) {
                out.push_back({f.relativePath(), "not a code module"});
                continue;
            }
            rt::ContainerError error = rt::ContainerError::None;
            // Each installed module must be signed for the name its file gives it.
            if (!rt::openContainer(*container, error, rt::moduleNameOfFile(f.name())))
                out.push_back({f.relativePath(), rt::describe(error)});
        } catch (const std::exception& e) {
            out.push_back({f.relativePath(), e.what()});
        }
    }
}
} // namespace

std::vector<TamperFinding> checkInstalledModules() {
    std::vector<TamperFinding> findings;
    try {
        rt::FileRef root = rt::FileRef::install();
        if (root.exists()) checkFolder(root, findings, 0);
    } catch (const std::exception& e) {
        // The empty file name marks a failure of the walk itself. It is still a finding, so a
        // caller that tests for an empty result does not take a failed walk for a passed one.
        findings.push_back({"", e.what()});
    }
    return findings;
}

} // namespace shell
