/*
 * Walks the installation directory, reads each file with the module extension and files it either
 * under verified, by relative path, or under findings with a reason. A module that cannot be read
 * or verified becomes a finding inside the loop, so the walk goes on to the next file.
 */
#include "shell/anti_tamper.h"

#include "runtime/io/files.h"
#include "runtime/modules/container.h"

namespace shell {

namespace {
bool isModuleFile(const std::string& name) {
    const std::string ext = rt::kModuleExtension;
    return name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0;
}

void checkFolder(const rt::FileRef& dir, InstalledCheck& out, int depth) {
    // The root is depth 0, so folders are entered down to eight levels below it, which also ends a
    // walk through links that loop.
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
                out.findings.push_back({f.relativePath(), "not a code module"});
                continue;
            }
            rt::ContainerError error = rt::ContainerError::None;
            // Each installed module must be signed for the name its file gives it.
            auto verified = rt::verifyContainer(std::move(*container), error, rt::moduleNameOfFile(f.name()));
            if (verified) out.verified.insert_or_assign(f.relativePath(), std::move(*verified));
            else out.findings.push_back({f.relativePath(), rt::describe(error)});
        } catch (const std::exception& e) {
            out.findings.push_back({f.relativePath(), e.what()});
        }
    }
}
} // namespace

InstalledCheck checkInstalledModules() {
    InstalledCheck check;
    try {
        rt::FileRef root = rt::FileRef::install();
        if (root.exists()) checkFolder(root, check, 0);
    } catch (const std::exception& e) {
        // A listing that throws, at whatever depth, ends the walk here. The entry has no file
        // name, but it still makes findings non-empty, which is what the caller tests.
        check.findings.push_back({"", e.what()});
    }
    return check;
}

} // namespace shell
