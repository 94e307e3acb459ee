// The loader's own downloads, kept by the cache: a file the loader has just fetched is
// tested like a download of the cache's own and stored, so that neither the persistent
// pump nor the pre-download fetches it again.
#include "devicecache/cache_state.h"
#include "devicecache/index_file.h"
#include "devicecache/md5_name.h"
#include "devicecache/safe_write.h"
#include "devicecache/scheduling.h"

#include "contracts/game_site.h"

#include "runtime/io/files.h"
#include "runtime/util/md5.h"

#include <memory>
#include <vector>

namespace devicecache {

namespace {

// A listed file goes to the pre-download directory, as the pre-download would have
// stored it; only the process that holds the download lock writes there.
bool keepAsListed(const std::string& r, const std::vector<std::uint8_t>& bytes) {
    auto& s = state();
    if (!s.wantArrived || !s.lockHeld) return false;
    auto w = s.want.find(r);
    if (w == s.want.end() || std::int64_t(bytes.size()) != w->second.size) return false;
    auto h = s.have.find(r);
    if (h != s.have.end() && h->second == w->second.md5) return true;
    std::string digest = rt::md5Hex(bytes);
    if (digest != w->second.md5) return false;
    try {
        writeThroughTemp(rt::FileRef::storage(std::string(DIR) + "/" + r), bytes);
        std::string line = r + "\t" + digest + "\n";
        appendIndexLines(rt::FileRef::storage(std::string(DIR) + "/" + INDEX), line);
        s.have[r] = digest;
        s.bOk[r] = digest;
        appendIndexLines(rt::FileRef::storage(std::string(DIR) + "/" + VERIFIED), line);
        ++VuskPack::downloaded;
    } catch (const std::exception& e) {
        say("write failed " + r + ": " + errorMessage(e));
    }
    return true;
}

// Any other MD5-named file that the mapping queued for a persistent copy in this run.
void keepAsPersistent(const std::string& r, const std::vector<std::uint8_t>& bytes) {
    auto& s = state();
    if (!s.kdirOpen || !s.kSeen.count(r) || s.kHave.count(r)) return;
    if (!nameMatches(r, bytes)) return; // the pump fetches it and reports what it finds
    storePersistent(r, bytes);
}

void keep(const std::string& r, const std::vector<std::uint8_t>& bytes) {
    if (!keepAsListed(r, bytes) && isMd5Named(r)) keepAsPersistent(r, bytes);
}

} // namespace

void keepTakenAfterTheList() {
    auto& s = state();
    auto waiting = std::move(s.takenBeforeList);
    s.takenBeforeList.clear();
    s.takenBeforeListBytes = 0;
    for (auto& [r, bytes] : waiting)
        if (!s.off) keep(r, *bytes);
}

void VuskPack::take(std::string_view address, std::span<const std::uint8_t> bytes) {
    auto& s = state();
    if (s.off || !s.started || bytes.empty()) return;
    std::string_view path = address.substr(0, address.find('?'));
    size_t at = path.find(contracts::site::RESOURCE);
    if (at == std::string_view::npos) return;
    std::string r(path.substr(at + std::char_traits<char>::length(contracts::site::RESOURCE)));
    for (auto& c : r)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (r.find("..") != std::string::npos || !isSafeRelativePath(r)) return;
    // The loader goes on with its bytes at once; hashing and writing wait for the next pass.
    auto copy = std::make_shared<std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    later(0, [r = std::move(r), copy] {
        auto& st = state();
        if (st.off) return;
        // A file the loader fetched before the list came waits for it, so that it can
        // still be kept under the list's test; within a bound, else it is judged now.
        if (st.listPending && st.takenBeforeListBytes + copy->size() <= TAKEN_BEFORE_LIST_MAX) {
            st.takenBeforeListBytes += copy->size();
            st.takenBeforeList.emplace_back(r, copy);
            return;
        }
        keep(r, *copy);
    });
}

} // namespace devicecache
