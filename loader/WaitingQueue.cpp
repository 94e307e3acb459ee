/*
 * Keeps waiting requests in two structures that must agree: one run of entries per priority,
 * sorted by id, and an index from each address to the keys waiting under it. Insertion writes both
 * and stamps the request with its key. Removal empties the entry, mends the index and tidies the
 * run. Tidying a run comes after all other use of it, because it can move entries or erase the
 * run, which leaves iterators and references into it dead.
 */
#include "loader/WaitingQueue.h"

#include "runtime/util/block_pool.h"

#include <algorithm>
#include <utility>

namespace loader {

namespace {
template <typename Entries>
auto lowerById(Entries& entries, int id) {
    return std::lower_bound(entries.begin(), entries.end(), id, [](const auto& e, int v) { return e.id < v; });
}
// The live entry of an id: a request taken out and put back keeps its id, and its hole
// may still lie beside it.
template <typename Entries>
auto liveById(Entries& entries, int id) {
    auto it = lowerById(entries, id);
    while (it != entries.end() && it->id == id && !it->info)
        ++it;
    return it != entries.end() && it->id == id ? it : entries.end();
}
} // namespace

// The size argument can be ignored: UrlKeys is final, so a single object always needs exactly one
// block of this size.
void* WaitingQueue::UrlKeys::operator new(size_t) {
    return rt::BlockPool<sizeof(UrlKeys), alignof(UrlKeys)>::instance().take();
}

void WaitingQueue::UrlKeys::operator delete(void* p) {
    rt::BlockPool<sizeof(UrlKeys), alignof(UrlKeys)>::instance().give(p);
}

WaitingQueue::~WaitingQueue() {
    // A request that outlives the queue must not look as if it still waited here. Let go
    // of each one in the same pass, while its memory is at hand.
    for (auto& [priority, run] : runs_)
        for (Entry& e : run.entries)
            if (e.info) {
                // Cleared before the reset, which may destroy the request.
                e.info->waitingIn_ = nullptr;
                e.info.reset();
            }
    for (UrlKeys* u : byUrl_)
        delete u;
}

void WaitingQueue::insert(LoaderInfoPtr info) {
    if (!info || contains(info.get())) return;
    Key key{info->priority, info->id()};
    info->waitingIn_ = this;
    info->waitingPriority_ = key.priority;
    info->waitingId_ = key.id;
    UrlKeys* url;
    if (auto u = byUrl_.find(std::string_view(info->url)); u != byUrl_.end()) {
        url = *u;
        url->more.push_back(key);
    } else {
        // The unique_ptr owns the node until the index has taken it, so an insert that throws does
        // not leak it.
        auto made = std::unique_ptr<UrlKeys>(new UrlKeys{info->url, key, {}});
        byUrl_.insert(made.get());
        url = made.release();
    }
    auto& entries = runs_[key.priority].entries;
    // Moves info away, so everything read from the request has to come before this line.
    Entry entry{key.id, std::move(info), url};
    // An id that is not above the back one is placed by search, in front of any hole with the same
    // id: putting 5 back into 3, 5 (hole), 9 gives 3, 5, 5 (hole), 9.
    if (entries.empty() || entries.back().id < key.id) entries.push_back(std::move(entry));
    else entries.insert(lowerById(entries, key.id), std::move(entry)); // an older request, back again
    ++size_;
}

// Null when the run is gone or the key has only holes. The pointer holds until the run next
// changes.
const WaitingQueue::Entry* WaitingQueue::find(const Key& key) const {
    auto r = runs_.find(key.priority);
    if (r == runs_.end()) return nullptr;
    auto it = liveById(r->second.entries, key.id);
    return it != r->second.entries.end() ? &*it : nullptr;
}

WaitingQueue::Entry* WaitingQueue::find(const Key& key) {
    return const_cast<Entry*>(std::as_const(*this).find(key));
}

void WaitingQueue::dropFromUrlIndex(UrlKeys* url, const Key& key) {
    // The keys of an address are kept in no order (withUrl sorts), so a key leaves by
    // taking the last one's place.
    UrlKeys& keys = *url;
    if (keys.first.id == key.id && keys.first.priority == key.priority) {
        if (keys.more.empty()) return forgetUrl(byUrl_.find(url));
        // With first A and more B, C, dropping A leaves first C and more B. The first slot must
        // stay filled, so an address without keys loses its node instead.
        keys.first = keys.more.back();
        keys.more.pop_back();
        return;
    }
    auto it = std::find_if(keys.more.begin(), keys.more.end(), [&](const Key& x) { return x.id == key.id; });
    if (it == keys.more.end()) return;
    *it = keys.more.back();
    keys.more.pop_back();
}

void WaitingQueue::forgetUrl(UrlIndex::iterator u) {
    UrlKeys* keys = *u;
    // The slot goes before the node, so the index never holds a pointer to freed memory.
    byUrl_.erase(u);
    delete keys;
}

// Must run after the requests were taken out, since a key counts as live only if find still
// reaches its entry. The keys are gathered apart because first and more are overwritten
// afterwards. The node may be deleted here.
void WaitingQueue::keepLiveKeys(UrlKeys* url) {
    UrlKeys& keys = *url;
    std::vector<Key> live;
    keys.forEach([&](const Key& k) {
        if (find(k)) live.push_back(k);
    });
    if (live.empty()) return forgetUrl(byUrl_.find(url));
    keys.first = live.front();
    keys.more.assign(live.begin() + 1, live.end());
}

// Only waitingIn_ is cleared. The stamped priority and id stay, and removeIf still reads them
// through keyOf; the entry keeps its url pointer for the index update that follows.
LoaderInfoPtr WaitingQueue::takeOut(Run& run, Entry& entry) {
    LoaderInfoPtr out = std::move(entry.info);
    out->waitingIn_ = nullptr;
    --size_;
    ++run.holes;
    return out;
}

void WaitingQueue::tidy(Runs::iterator r, bool squeeze) {
    Run& run = r->second;
    // Keep the back live, so the head needs no search.
    while (!run.entries.empty() && !run.entries.back().info) {
        run.entries.pop_back();
        --run.holes;
    }
    if (run.entries.empty()) {
        // Empty runs must not remain: head reads the back of the first run unchecked, and
        // anyWithPriority only asks whether a run exists.
        runs_.erase(r);
    } else if (run.holes > 0 && (squeeze || run.holes > run.entries.size() / 2)) {
        std::erase_if(run.entries, [](const Entry& e) { return !e.info; });
        run.holes = 0;
    }
}

LoaderInfoPtr WaitingQueue::remove(const LoaderInfo* info) {
    if (!contains(info)) return nullptr;
    Key key = keyOf(*info);
    auto r = runs_.find(key.priority);
    if (r == runs_.end()) return nullptr; // cannot happen: the request says it waits here
    auto it = liveById(r->second.entries, key.id);
    if (it == r->second.entries.end()) return nullptr;
    LoaderInfoPtr out = takeOut(r->second, *it);
    dropFromUrlIndex(it->url, key);
    tidy(r, false);
    return out;
}

std::vector<LoaderInfoPtr> WaitingQueue::removeUrl(const std::string& url) {
    std::vector<LoaderInfoPtr> out;
    auto u = byUrl_.find(std::string_view(url));
    if (u == byUrl_.end()) return out;
    std::vector<Key> keys;
    (*u)->forEach([&](const Key& k) { keys.push_back(k); });
    // Deletes the node, so its keys were copied first.
    forgetUrl(u);
    // The reversed comparison gives tail to head: keys (8,3), (8,5) and (1,4) as priority and id
    // come out as (1,4), (8,3), (8,5).
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return b < a; });
    for (const Key& k : keys) {
        // Looked up afresh for each key, because tidying after the previous one may have shifted
        // or erased this run.
        auto r = runs_.find(k.priority);
        if (r == runs_.end()) continue;
        auto it = liveById(r->second.entries, k.id);
        if (it == r->second.entries.end()) continue;
        out.push_back(takeOut(r->second, *it));
        tidy(r, false);
    }
    return out;
}

std::vector<LoaderInfoPtr> WaitingQueue::removeIf(const std::function<bool(const LoaderInfo&)>& rule) {
    std::vector<LoaderInfoPtr> out;
    // Addresses are tidied once each after the pass: one that waits many times would
    // otherwise be searched once per request taken.
    std::vector<UrlKeys*> touched;
    // Lowest priority first and oldest first within a run, which is tail to head. No run is tidied
    // during the pass, as that would move entries under the loop.
    for (auto r = runs_.rbegin(); r != runs_.rend(); ++r)
        for (Entry& e : r->second.entries)
            if (e.info && rule(*e.info)) {
                out.push_back(takeOut(r->second, e));
                // An address with several keys keeps them all until the pass ends, so the pointers
                // in touched stay valid. Here no other entry shares the node and it can go at
                // once.
                if (e.url->more.empty()) dropFromUrlIndex(e.url, keyOf(*out.back())); // its only key
                else touched.push_back(e.url);
            }
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (UrlKeys* u : touched)
        keepLiveKeys(u);
    for (auto r = runs_.begin(); r != runs_.end();) {
        // Taken first because tidy may erase r; other map iterators survive that.
        auto next = std::next(r);
        if (r->second.holes) tidy(r, true);
        r = next;
    }
    return out;
}

std::vector<std::pair<WaitingQueue::Key, LoaderInfoPtr>> WaitingQueue::withUrl(const std::string& url) const {
    std::vector<std::pair<Key, LoaderInfoPtr>> out;
    auto u = byUrl_.find(std::string_view(url));
    if (u == byUrl_.end()) return out;
    (*u)->forEach([&](const Key& k) {
        if (const Entry* e = find(k)) out.emplace_back(k, e->info);
    });
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

std::vector<LoaderInfoPtr> WaitingQueue::withUrlFromTail(const std::string& url) const {
    auto sorted = withUrl(url);
    std::vector<LoaderInfoPtr> out;
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
        out.push_back(it->second);
    return out;
}

std::vector<LoaderInfoPtr> WaitingQueue::allFromTail() const {
    std::vector<LoaderInfoPtr> out;
    out.reserve(size_);
    for (auto r = runs_.rbegin(); r != runs_.rend(); ++r)
        for (const Entry& e : r->second.entries)
            if (e.info) out.push_back(e.info);
    return out;
}

bool WaitingQueue::anyWithPriority(int priority) const {
    return runs_.count(priority) != 0;
}

} // namespace loader
