#pragma once
// A queue of waiting requests kept in the queue's order (priority descending, then
// newest first) at logarithmic cost per insertion and removal, with an index by address
// for merging requests of one address. Keys are taken at insertion, so a requester that
// changes its request's priority while it waits cannot break the order.
#include "loader/data/LoaderInfo.h"

#include <map>
#include <string>
#include <unordered_map>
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

    bool empty() const { return items_.empty(); }
    size_t size() const { return items_.size(); }
    bool contains(const LoaderInfo* info) const { return keys_.count(info) != 0; }
    bool hasUrl(const std::string& url) const { return byUrl_.count(url) != 0; }

    void insert(LoaderInfoPtr info);
    LoaderInfoPtr head() const { return items_.empty() ? nullptr : items_.begin()->second.info; }
    // Removes and returns the request; null when it is not waiting here.
    LoaderInfoPtr remove(const LoaderInfo* info);
    // Waiting requests of one address, from the tail to the head.
    std::vector<LoaderInfoPtr> withUrlFromTail(const std::string& url) const;
    // Every waiting request, from the tail to the head.
    std::vector<LoaderInfoPtr> allFromTail() const;
    // Every waiting request with its key, head first, for one address.
    std::vector<std::pair<Key, LoaderInfoPtr>> withUrl(const std::string& url) const;
    bool anyWithPriority(int priority) const;

private:
    // Most addresses wait once: the first key is kept in place, only repeats allocate.
    struct UrlKeys {
        Key first{};
        std::vector<Key> more;
        template <typename F>
        void forEach(F&& f) const {
            f(first);
            for (const Key& k : more)
                f(k);
        }
    };
    using UrlIndex = std::unordered_map<std::string, UrlKeys>;
    struct Entry {
        LoaderInfoPtr info;
        // The index's node of the address taken at insertion (nodes stay put on rehash).
        UrlIndex::iterator url;
    };
    void dropFromUrlIndex(UrlIndex::iterator url, const Key& key);

    std::map<Key, Entry> items_;
    std::unordered_map<const LoaderInfo*, Key> keys_;
    UrlIndex byUrl_;
    std::map<int, size_t> priorities_;
};

} // namespace loader
