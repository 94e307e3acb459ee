#include "loader/WaitingQueue.h"

#include <gtest/gtest.h>

#include <optional>

using loader::LoaderInfo;
using loader::LoaderInfoPtr;
using loader::WaitingQueue;

namespace {

LoaderInfoPtr request(const std::string& url, int priority) {
    auto info = std::make_shared<LoaderInfo>();
    info->url = url;
    info->priority = priority;
    return info;
}

std::vector<std::string> urlsFromTail(const WaitingQueue& q) {
    std::vector<std::string> out;
    for (auto& i : q.allFromTail())
        out.push_back(i->url);
    return out;
}

} // namespace

TEST(WaitingQueue, OrderByPriorityThenNewestFirstThroughRemovalsAndLateOlderIds) {
    WaitingQueue q;
    auto older = request("old", 5); // made first: the smallest id
    auto a = request("a", 5), b = request("b", 9), c = request("c", 5), d = request("d", 5);
    for (auto& i : {a, b, c, d})
        q.insert(i);
    q.insert(older); // inserted last, yet the oldest of its priority: the tail
    q.insert(a);     // already waiting: ignored
    EXPECT_EQ(q.size(), 5u);
    EXPECT_EQ(q.head(), b);
    EXPECT_EQ(urlsFromTail(q), (std::vector<std::string>{"old", "a", "c", "d", "b"}));

    // A request whose priority changes while it waits keeps its place.
    c->priority = 100;
    EXPECT_EQ(q.remove(b.get()), b);
    EXPECT_EQ(q.head(), d);
    EXPECT_FALSE(q.anyWithPriority(9));
    EXPECT_EQ(q.remove(c.get()), c); // from the middle of its run
    EXPECT_EQ(q.remove(c.get()), nullptr);
    EXPECT_EQ(urlsFromTail(q), (std::vector<std::string>{"old", "a", "d"}));
    EXPECT_EQ(q.remove(d.get()), d); // the head: the next one takes its place
    EXPECT_EQ(q.head(), a);
    q.remove(a.get());
    q.remove(older.get());
    EXPECT_TRUE(q.empty());
    EXPECT_EQ(q.head(), nullptr);
    EXPECT_FALSE(q.anyWithPriority(5));
}

TEST(WaitingQueue, ARequestTakenOutAndPutBackKeepsItsPlaceBesideItsOldHole) {
    WaitingQueue q;
    auto first = request("first", 5), middle = request("same", 5), more = request("more", 5),
         last = request("last", 5), twin = request("same", 5);
    for (auto& i : {first, middle, more, last, twin})
        q.insert(i);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(q.remove(middle.get()), middle);
        q.insert(middle); // the same id again, beside the hole it left
        EXPECT_EQ(urlsFromTail(q), (std::vector<std::string>{"first", "same", "more", "last", "same"})) << round;
        EXPECT_EQ(q.withUrlFromTail("same"), (std::vector<LoaderInfoPtr>{middle, twin})) << round;
    }
    EXPECT_EQ(q.remove(middle.get()), middle);
    EXPECT_EQ(q.remove(middle.get()), nullptr);
    EXPECT_EQ(q.withUrlFromTail("same"), (std::vector<LoaderInfoPtr>{twin}));
    EXPECT_EQ(q.head(), twin);
    EXPECT_EQ(q.size(), 4u);
}

TEST(WaitingQueue, ManyRemovalsInsideARunKeepTheAddressIndexAndOrder) {
    WaitingQueue q;
    std::vector<LoaderInfoPtr> all;
    for (int i = 0; i < 200; ++i) {
        all.push_back(request(i % 2 ? "same" : "u" + std::to_string(i), 4));
        q.insert(all.back());
    }
    for (int i = 0; i < 200; i += 4) // every even request after the first few compactions
        if (i % 3) q.remove(all[i].get());
    auto same = q.withUrl("same");
    ASSERT_EQ(same.size(), 100u);
    for (size_t i = 1; i < same.size(); ++i)
        EXPECT_GT(same[i - 1].first.id, same[i].first.id); // head first
    auto fromTail = q.allFromTail();
    for (size_t i = 1; i < fromTail.size(); ++i)
        EXPECT_LT(fromTail[i - 1]->id(), fromTail[i]->id());
    EXPECT_EQ(q.size(), fromTail.size());
    EXPECT_EQ(q.head(), all.back());
}

// Every third request shares one address, spread over four priorities.
TEST(WaitingQueue, RemovingByRuleOrByAddressTakesRequestsFromTailToHeadAndKeepsTheRest) {
    WaitingQueue q;
    std::vector<LoaderInfoPtr> all;
    for (int i = 0; i < 40; ++i) {
        all.push_back(request(i % 3 ? "u" + std::to_string(i) : "same", 4 + i % 4));
        q.insert(all.back());
    }
    q.remove(all[39].get()); // a hole at the head of its run before the sweep
    auto rule = [](const LoaderInfo& i) { return i.priority == 5 || (i.url == "same" && i.priority == 4); };
    std::vector<LoaderInfoPtr> expected, sameLeft;
    for (int p = 4; p <= 7; ++p) // the tail is the oldest of the lowest priority
        for (int i = p - 4; i < 39; i += 4) {
            if (rule(*all[i])) expected.push_back(all[i]);
            else if (all[i]->url == "same") sameLeft.push_back(all[i]);
        }
    EXPECT_EQ(q.removeIf([&](const LoaderInfo& i) { return rule(i); }), expected);
    EXPECT_FALSE(q.anyWithPriority(5));
    EXPECT_EQ(q.size(), 39 - expected.size());
    for (auto& r : expected)
        EXPECT_FALSE(q.contains(r.get()));
    auto rest = q.allFromTail();
    for (size_t i = 1; i < rest.size(); ++i) {
        auto &a = rest[i - 1], &b = rest[i];
        EXPECT_TRUE(a->priority < b->priority || (a->priority == b->priority && a->id() < b->id()));
    }
    EXPECT_EQ(q.head(), all[35]); // the newest left at priority 7
    EXPECT_EQ(q.withUrlFromTail("same"), sameLeft);

    EXPECT_EQ(q.removeUrl("same"), sameLeft);
    EXPECT_FALSE(q.hasUrl("same"));
    EXPECT_TRUE(q.removeUrl("same").empty());
    EXPECT_EQ(q.size(), 39 - expected.size() - sameLeft.size());
    q.insert(all[0]); // taken out, so it may wait again
    EXPECT_EQ(q.withUrlFromTail("same"), (std::vector<LoaderInfoPtr>{all[0]}));

    q.insert(sameLeft.front()); // the address waits twice again
    const size_t left = q.size();
    EXPECT_EQ(q.removeIf([](const LoaderInfo&) { return true; }).size(), left);
    EXPECT_TRUE(q.empty());
    EXPECT_EQ(q.head(), nullptr);
    EXPECT_FALSE(q.hasUrl("same"));
    EXPECT_FALSE(q.hasUrl("u2"));
}

TEST(WaitingQueue, ARequestThatOutlivesItsQueueMayWaitInANewOne) {
    auto info = request("a", 5);
    std::optional<WaitingQueue> q;
    q.emplace();
    q->insert(info);
    q.reset();
    q.emplace(); // in the very place of the old one
    q->insert(info);
    EXPECT_EQ(q->size(), 1u);
    EXPECT_EQ(q->head(), info);
}
