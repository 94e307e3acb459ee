// modpack: packs a shared object into a signed code-module file.
//
//   modpack --key PRIVATE.pem --input lib.so --output name.vmod
//           [--format plain|scrambled|md5header|md5header-scrambled] [--md5-name NAME]
//           [--name MODULE]   (signed into the module; by default the output's file name
//                              without its extension)
//   modpack --read STORED --output CONTAINER   (undoes the header and the scramble)
#include "runtime/core/error.h"
#include "runtime/modules/container.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Opened as binary so that keys, libraries and modules come through byte for byte. An empty file
// gives empty bytes, not an error.
rt::Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw rt::Error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    std::string t = s.str();
    return rt::Bytes(t.begin(), t.end());
}

void writeFile(const std::string& path, const rt::Bytes& bytes) {
    // Written beside the target and renamed, so a failed run leaves no half file.
    std::string tmp = path + ".tmp";
    {
        // The inner block closes the stream, and so hands over what it still buffers, before the
        // file is renamed.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw rt::Error("cannot write " + tmp);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) throw rt::Error("cannot write " + tmp);
    }
    // The temporary name differs only by its ending, so both are in one folder and the rename need
    // not cross file systems.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) throw rt::Error("cannot rename to " + path);
}

// Returns 2 for a wrong command line, which scripts can tell from the 1 of a run that failed.
int usage() {
    std::fprintf(stderr, "usage: modpack --key PRIVATE.pem --input LIB.so --output FILE.vmod\n"
                         "               [--format plain|scrambled|md5header|md5header-scrambled]"
                         " [--md5-name NAME] [--name MODULE]\n"
                         "       modpack --read STORED --output CONTAINER\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string key, input, output, format = "plain", md5Name, read, name;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the following argument as the value, even one that starts with dashes. At the end
        // of the list it returns false, which leads to the usage text.
        auto next = [&](std::string& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        // Each && calls next() only for the option that matched, so one pass uses up one value at
        // most. An unknown option matches nothing and ends in usage().
        bool ok = (a == "--key" && next(key)) || (a == "--input" && next(input)) ||
                  (a == "--output" && next(output)) || (a == "--format" && next(format)) ||
                  (a == "--md5-name" && next(md5Name)) || (a == "--read" && next(read)) ||
                  (a == "--name" && next(name));
        if (!ok) return usage();
    }
    try {
        // Reading wins over packing: with --read, the key, input, format and name options are
        // ignored.
        if (!read.empty()) {
            if (output.empty()) return usage();
            rt::Bytes stored = readFile(read);
            // Undone in the reverse order of packing, header first and scramble second. A file
            // without the header goes on as it is.
            if (auto form = rt::readMd5HeaderForm(stored)) stored = std::move(form->body);
            auto container = rt::readModuleBytes(stored);
            if (!container) throw rt::Error("not a code-module file: " + read);
            writeFile(output, *container);
            return 0;
        }
        if (key.empty() || input.empty() || output.empty()) return usage();
        // Checked before any file is read, so a mistyped format leaves the output untouched.
        if (format != "plain" && format != "scrambled" && format != "md5header" &&
            format != "md5header-scrambled")
            return usage();
        rt::Bytes pem = readFile(key);
        // The name is signed into the module, so without --name the output path decides it:
        // out/map.vmod is signed as "map".
        if (name.empty()) name = rt::moduleNameOfFile(output);
        rt::Bytes container =
            rt::packContainer(readFile(input), std::string(pem.begin(), pem.end()), name);
        // The two tests on the format are independent. For md5header-scrambled both hold, and the
        // header goes on last, over the scrambled bytes; for plain neither does, and the container
        // is written unchanged.
        rt::Bytes body = format.ends_with("scrambled") ? rt::scrambleContainer(container) : container;
        if (format.starts_with("md5header"))
            body = md5Name.empty() ? rt::addMd5Header(body) : rt::addMd5Header(body, md5Name);
        writeFile(output, body);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "modpack: %s\n", e.what());
        return 1;
    }
}
