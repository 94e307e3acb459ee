#include "loader/WaitingQueue.h"

#include <algorithm>

namespace loader {

void WaitingQueue::insert(LoaderInfoPtr info) {
    if (!info || contains(info.get())) return;
    Key key{info->priority, info->id()};
    keys_.emplace(info.get(), key);
    auto [url, fresh] = byUrl_.try_emplace(info->url);
    if (fresh) url->second.first = key;
    else url->second.more.push_back(key);
    ++priorities_[key.priority];
    items_.emplace(key, Entry{std::move(info), url});
}

void WaitingQueue::dropFromUrlIndex(UrlIndex::iterator url, const Key& key) {
    UrlKeys& keys = url->second;
    if (keys.first.id == key.id && keys.first.priority == key.priority) {
        if (keys.more.empty()) {
            byUrl_.erase(url);
            return;
        }
        keys.first = keys.more.front();
        keys.more.erase(keys.more.begin());
        return;
    }
    std::erase_if(keys.more, [&](const Key& x) { return x.id == key.id; });
}

LoaderInfoPtr WaitingQueue::remove(const LoaderInfo* info) {
    auto k = keys_.find(info);
    if (k == keys_.end()) return nullptr;
    Key key = k->second;
    keys_.erase(k);
    auto it = items_.find(key);
    Entry entry = std::move(it->second);
    items_.erase(it);
    dropFromUrlIndex(entry.url, key);
    if (--priorities_[key.priority] == 0) priorities_.erase(key.priority);
    return entry.info;
}

std::vector<std::pair<WaitingQueue::Key, LoaderInfoPtr>> WaitingQueue::withUrl(const std::string& url) const {
    std::vector<std::pair<Key, LoaderInfoPtr>> out;
    auto u = byUrl_.find(url);
    if (u == byUrl_.end()) return out;
    u->second.forEach([&](const Key& k) { out.emplace_back(k, items_.at(k).info); });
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
    out.reserve(items_.size());
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        out.push_back(it->second.info);
    return out;
}

bool WaitingQueue::anyWithPriority(int priority) const {
    return priorities_.count(priority) != 0;
}

} // namespace loader
