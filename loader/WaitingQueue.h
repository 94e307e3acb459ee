#pragma once
// A queue of waiting requests kept in the queue's order (priority descending, then
// newest first), with an index by address for merging requests of one address. Keys are
// taken at insertion, so a requester that changes its request's priority while it waits
// cannot break the order.
//
// Each priority keeps one run in a vector, oldest first: a new request (the newest id)
// goes to the back in constant time, and lookups search contiguous memory instead of
// chasing tree nodes, so a long queue costs about what a short one does per request.
// Removal leaves a hole that is squeezed out once holes outnumber live entries. A request
// carries its own key (see LoaderInfo), and the address index's nodes come from a pool.
#include "loader/data/LoaderInfo.h"

#include <tsl/robin_set.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace loader {

class WaitingQueue {
public:
    struct Key {
        int priority;
        int id;
        bool operator<(const Key& o) const {
            return priority != o.priority ? priority > o.priority : id > o.id;
        }
    };

    WaitingQueue() = default;
    WaitingQueue(const WaitingQueue&) = delete;
    WaitingQueue& operator=(const WaitingQueue&) = delete;
    ~WaitingQueue();

    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    bool contains(const LoaderInfo* info) const { return info && info->waitingIn_ == this; }
    bool hasUrl(const std::string& url) const { return byUrl_.find(std::string_view(url)) != byUrl_.end(); }

    void insert(LoaderInfoPtr info);
    LoaderInfoPtr head() const { return runs_.empty() ? nullptr : runs_.begin()->second.entries.back().info; }
    // Removes and returns the request; null when it is not waiting here.
    LoaderInfoPtr remove(const LoaderInfo* info);
    // Takes out every waiting request of one address; returns them from the tail to the head.
    std::vector<LoaderInfoPtr> removeUrl(const std::string& url);
    // Waiting requests of one address, from the tail to the head.
    std::vector<LoaderInfoPtr> withUrlFromTail(const std::string& url) const;
    // Every waiting request, from the tail to the head.
    std::vector<LoaderInfoPtr> allFromTail() const;
    // Takes out every waiting request the rule holds for, in one pass; returns them from
    // the tail to the head. The rule must not change the queue.
    std::vector<LoaderInfoPtr> removeIf(const std::function<bool(const LoaderInfo&)>& rule);
    // Every waiting request with its key, head first, for one address.
    std::vector<std::pair<Key, LoaderInfoPtr>> withUrl(const std::string& url) const;
    bool anyWithPriority(int priority) const;

private:
    // The waiting keys of one address. Most addresses wait once: the first key is kept in
    // place, only repeats allocate. Owned by the index.
    struct UrlKeys final {
        std::string url;
        Key first{};
        std::vector<Key> more;
        // Made and dropped once per waiting address: pooled like the requests.
        static void* operator new(size_t);
        static void operator delete(void* p);
        template <typename F>
        void forEach(F&& f) const {
            f(first);
            for (const Key& k : more)
                f(k);
        }
    };
    // Open addressing with each slot's hash kept in the slot beside a pointer to the
    // address's keys: a slot is 16 bytes, and a probe touches the keys only when the
    // hashes match. Looked up by the address text.
    struct UrlHash {
        using is_transparent = void;
        size_t operator()(std::string_view url) const { return std::hash<std::string_view>()(url); }
        size_t operator()(const UrlKeys* u) const { return (*this)(std::string_view(u->url)); }
    };
    struct UrlEqual {
        using is_transparent = void;
        static std::string_view text(std::string_view url) { return url; }
        static std::string_view text(const UrlKeys* u) { return u->url; }
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const { return text(a) == text(b); }
    };
    // Owns its nodes.
    using UrlIndex = tsl::robin_set<UrlKeys*, UrlHash, UrlEqual, std::allocator<UrlKeys*>, true>;
    struct Entry {
        int id;
        LoaderInfoPtr info; // null once removed
        UrlKeys* url;       // the keys of the address taken at insertion
    };
    // One priority's requests by id, oldest first; the back is always a live entry.
    struct Run {
        std::vector<Entry> entries;
        size_t holes = 0;
    };
    struct Higher {
        bool operator()(int a, int b) const { return a > b; }
    };
    static Key keyOf(const LoaderInfo& info) { return {info.waitingPriority_, info.waitingId_}; }
    Entry* find(const Key& key);
    const Entry* find(const Key& key) const;
    void dropFromUrlIndex(UrlKeys* url, const Key& key);
    void forgetUrl(UrlIndex::iterator u);
    // Forgets the keys of an address whose requests no longer wait.
    void keepLiveKeys(UrlKeys* url);
    // Takes the entry's request out and leaves a hole in its run; the address index is
    // the caller's to mend.
    LoaderInfoPtr takeOut(Run& run, Entry& entry);
    using Runs = std::map<int, Run, Higher>;
    // Keeps the back of a run live and squeezes holes out once they outnumber live
    // entries (always when `squeeze`); drops the run when nothing is left.
    void tidy(Runs::iterator r, bool squeeze);

    Runs runs_; // highest priority first
    size_t size_ = 0;
    UrlIndex byUrl_;
};

} // namespace loader
