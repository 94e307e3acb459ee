// The site's template file, revalidated once per run by its entity tag and then served
// from the device.
#include "devicecache/cache_state.h"
#include "devicecache/safe_write.h"

#include "contracts/game_site.h"

#include "runtime/core/xml.h"
#include "runtime/io/files.h"

namespace devicecache {

namespace {

constexpr std::size_t MIN_TEMPLATE_BYTES = 1024;
// The site's template is a few kilobytes; what is far larger is no template to keep.
constexpr std::size_t MAX_TEMPLATE_BYTES = std::size_t(4) << 20;

std::string kpath(const char* name) {
    return std::string(KDIR) + "/" + name;
}

std::string previousTag() {
    try {
        rt::FileRef xml = rt::FileRef::storage(kpath(TEMPLATE));
        rt::FileRef tag = rt::FileRef::storage(kpath(TEMPLATE_TAG));
        if (!xml.exists() || xml.size() <= 0 || !tag.exists()) return {};
        // A stored copy that fails its own test is not revalidated: the site sends it anew.
        if (xml.size() > std::int64_t(MAX_TEMPLATE_BYTES)) return {};
        std::string why = templateFault(xml.readAll().bytes());
        if (!why.empty()) {
            say("stored tempinfos.xml " + why + ": fetched again");
            return {};
        }
        std::string text = tag.readText(4096);
        size_t end = text.find_last_not_of(" \t\r\n");
        return end == std::string::npos ? std::string() : text.substr(0, end + 1);
    } catch (...) {
        return {};
    }
}

bool encoded(const FetchResult& res) {
    std::string enc = res.header("content-encoding");
    for (auto& c : enc)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return !enc.empty() && enc != "identity";
}

} // namespace

std::string templateFault(std::span<const std::uint8_t> body) {
    if (body.size() < 4) return "too short";
    if (body.size() > MAX_TEMPLATE_BYTES) return "too large (" + std::to_string(body.size()) + " bytes)";
    // Its first four bytes give the length of the document after them (big-endian).
    std::uint64_t declared = (std::uint64_t(body[0]) << 24) | (std::uint64_t(body[1]) << 16) |
                             (std::uint64_t(body[2]) << 8) | std::uint64_t(body[3]);
    if (declared != body.size() - 4)
        return "length prefix " + std::to_string(declared) + " of " + std::to_string(body.size() - 4) + " bytes";
    try {
        rt::XmlValue::parse(std::string_view(reinterpret_cast<const char*>(body.data()) + 4, body.size() - 4));
    } catch (const std::exception&) {
        return "does not parse";
    }
    return {};
}

void checkTemplate() {
    auto& s = state();
    if (!s.kdirOpen) return;
    std::string tag = previousTag();
    std::vector<rt::HttpHeader> headers;
    // A tag is one header value: anything that could start another header is dropped.
    if (tag.find_first_of("\r\n") != std::string::npos) tag.clear();
    if (!tag.empty()) headers.push_back({"If-None-Match", tag});
    fetch(s.base + contracts::site::TEMPLATE_INFOS, true, headers, [sent = !tag.empty()](FetchResult& res) {
        auto& st = state();
        if (res.status == 304 && sent && (res.kind == FetchResult::Complete || res.kind == FetchResult::IoError)) {
            st.tempLocal = true;
            say("tempinfos.xml unchanged: served from the device");
            return;
        }
        // A body cut short fails as an I/O error that still carries what came and its status.
        const bool partial = res.kind == FetchResult::IoError && res.status == 200 && res.body;
        if (res.kind != FetchResult::Complete && !partial) {
            say("tempinfos.xml not revalidated (" + res.why() + "): left to the network");
            return;
        }
        std::string etag = res.header("etag");
        if (res.status != 200 || !res.body || etag.empty()) return;
        std::string expected = res.header("content-length");
        std::int64_t want = parseSize(expected);
        std::int64_t length = std::int64_t(res.body->length());
        if (partial || (!encoded(res) && !expected.empty() && want != length)) {
            sorun("tempinfos.xml cut short, not stored (" + std::to_string(length) + " of " +
                  (expected.empty() ? "?" : expected) + ")");
            return;
        }
        if (res.body->length() < MIN_TEMPLATE_BYTES) return;
        if (std::string why = templateFault(res.body->bytes()); !why.empty()) {
            sorun("tempinfos.xml " + why + ", not stored");
            return;
        }
        try {
            writeThroughTemp(rt::FileRef::storage(kpath(TEMPLATE)), res.body->bytes());
            rt::FileRef::storage(kpath(TEMPLATE_TAG)).write(etag);
            st.tempLocal = true;
            say("tempinfos.xml changed: new copy stored (" + std::to_string(length) + " bytes)");
        } catch (const std::exception& e) {
            say("tempinfos store failed: " + errorMessage(e));
        }
    });
}

} // namespace devicecache
