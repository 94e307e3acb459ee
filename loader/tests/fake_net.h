/*
 * Replaces the byte fetchers behind the load queue with ones that only take notes. QueueTest
 * installs a factory whose Fetchers all write into one shared Net, so a request made through the
 * queue turns up there as a Fetch holding the loader's handlers. A test then names the address and
 * calls complete, status or fail, which runs those handlers, and with them the queue's next steps,
 * before returning. Records stay in the list after they close, so tests can count attempts as well
 * as see what is in flight.
 */
#pragma once
// A network the test answers by hand: every fetch of a byte loader is recorded and stays
// open until the test completes, fails or answers it with a status.
#include "loader/KeyValueBackend.h"
#include "loader/LoaderManagerII.h"
#include "loader/LoaderSavingManager.h"
#include "loaderii/BaseLoaderII.h"
#include "runtime/loop/event_loop.h"
#include "runtime/tests/support/test_runtime.h"
#include "ui/ComponentSetting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace fakenet {

// One request as the loader made it. The handlers are the way back into the loader; calling them
// is how a test answers.
struct Fetch {
    std::string url;
    std::string method;
    std::string variables; // form-encoded; "-" when none were given
    loaderii::FetchHandlers handlers;
    loaderii::FetchLimits limits;
    // Cleared when the test completes or fails the fetch, or when its Fetcher closes or starts
    // another.
    bool open = true;
};
using FetchPtr = std::shared_ptr<Fetch>;

struct Net {
    std::vector<FetchPtr> fetches;

    // Keeps the order in which the fetches started, which tests compare directly.
    std::vector<FetchPtr> openFetches() const {
        std::vector<FetchPtr> out;
        for (auto& f : fetches)
            if (f->open) out.push_back(f);
        return out;
    }
    std::vector<std::string> openUrls() const {
        std::vector<std::string> out;
        for (auto& f : openFetches())
            out.push_back(f->url);
        return out;
    }
    // Searches from the newest, so when an address is fetched again the latest open attempt is the
    // one answered. The address must match exactly, including its lower case.
    FetchPtr find(const std::string& url) const {
        for (auto it = fetches.rbegin(); it != fetches.rend(); ++it)
            if ((*it)->open && (*it)->url == url) return *it;
        return nullptr;
    }
    // Counts closed fetches too: after four failed attempts at one address this gives 4 while find
    // returns null.
    size_t countFor(const std::string& url) const {
        size_t n = 0;
        for (auto& f : fetches)
            n += f->url == url;
        return n;
    }
    // The fetch is marked closed before the handler runs, because the handler may start a new load
    // of the same address and find must then see only that one. A failed ASSERT returns from this
    // helper alone; the calling test goes on.
    void complete(const std::string& url, std::string_view body) {
        auto f = find(url);
        ASSERT_TRUE(f) << "no open fetch of " << url;
        f->open = false;
        auto h = f->handlers.complete;
        h(std::make_shared<rt::ByteArray>(body));
    }
    // Passes the caller's byte array on without copying it, so a buffer used in several calls is
    // shared between those loads.
    void completeBytes(const std::string& url, rt::BytesPtr body) {
        auto f = find(url);
        ASSERT_TRUE(f) << "no open fetch of " << url;
        f->open = false;
        auto h = f->handlers.complete;
        h(std::move(body));
    }
    // Leaves the fetch open: a status is not an answer. What follows is up to the loader, which
    // may close the fetch or retry.
    void status(const std::string& url, int code) {
        auto f = find(url);
        ASSERT_TRUE(f) << "no open fetch of " << url;
        auto h = f->handlers.status;
        h(code);
    }
    void fail(const std::string& url) {
        auto f = find(url);
        ASSERT_TRUE(f) << "no open fetch of " << url;
        f->open = false;
        auto h = f->handlers.failed;
        h();
    }
};

// Handles one fetch at a time, as a loader's own fetcher does.
class Fetcher : public loaderii::ByteFetcher {
public:
    explicit Fetcher(std::shared_ptr<Net> net) : net_(std::move(net)) {}
    void fetch(const std::string& url, const std::string& method, rt::HttpVariablesPtr variables,
               loaderii::FetchHandlers handlers) override {
        // A retry through the same fetcher first closes the earlier attempt, so two attempts of
        // one loader are never open together.
        close();
        current_ = std::make_shared<Fetch>();
        current_->url = url;
        current_->method = method;
        current_->variables = variables ? variables->toString() : "-";
        current_->handlers = std::move(handlers);
        current_->limits = limits();
        net_->fetches.push_back(current_);
    }
    // Drops only this fetcher's hold on the record; Net keeps it for counting. No handler is
    // called.
    void close() override {
        if (current_) current_->open = false;
        current_.reset();
    }

private:
    std::shared_ptr<Net> net_;
    FetchPtr current_;
};

// The queue on a hand-driven network, an in-memory store with an index, and a site
// at http://site.test/.
class QueueTest : public ::testing::Test {
protected:
    // First: a fresh loop and framework (load queue, local file store) for each test.
    rt::test::TestRuntime runtime;
    std::shared_ptr<Net> net = std::make_shared<Net>();
    std::shared_ptr<loader::MemoryKeyValueBackend> backend =
        std::make_shared<loader::MemoryKeyValueBackend>();
    // Bound to runtime's loop, so runtime has to stay declared above it.
    rt::EventLoop& loop = runtime.loop();

    void SetUp() override {
        using ui::ComponentSetting;
        ComponentSetting::REQUEST_PATH = "http://site.test/";
        ComponentSetting::RESOURCE_PATH = "http://cdn.test/resource/";
        ComponentSetting::TEMPLATE_PATH = "http://cdn.test/template/";
        ComponentSetting::LANGUAGE = "tr";
        ComponentSetting::initWorkedResourcePath();
        // These are static and outlast a test, so they are cleared both here and in TearDown.
        loaderii::BaseLoaderII::vuskHook = rt::Value();
        loaderii::BaseLoaderII::vuskTake = rt::Value();
        // Every loader gets a Fetcher of its own, all reporting to the same Net. The factory holds
        // its own reference to it.
        loaderii::ByteFetcher::setFactory([n = net] { return std::make_unique<Fetcher>(n); });
        loader::KeyValueBackend::setCurrent(backend);
        // The store is made current and given an empty index before setup() runs, so that setup()
        // finds both in place.
        backend->getLocal(loader::LoaderSavingManager::INDEX_STORE_NAME, "/")
            ->setData("data", std::make_shared<rt::ValueMap>());
        loader::LoaderSavingManager::setup();
    }
    // Takes the fake network and the store away again while runtime is still alive, since members
    // are destroyed only after TearDown.
    void TearDown() override {
        loaderii::ByteFetcher::setFactory(nullptr);
        loaderii::BaseLoaderII::vuskHook = rt::Value();
        loaderii::BaseLoaderII::vuskTake = rt::Value();
        loader::KeyValueBackend::setCurrent(nullptr);
    }

    loader::LoaderManagerII& queue() { return loader::LoaderManagerII::instance(); }

    // A completion call that records "name:content" (content as text, "none" when absent).
    rt::Value recorder(std::vector<std::string>& log, const std::string& name) {
        // log is held by reference and must outlive the load; name is copied because the call runs
        // later.
        return loader::LoaderManagerII::completeCall(
            [&log, name](const loader::LoaderInfoPtr&, const rt::Value& c) {
                std::string text = c.isNullish() ? "none" : c.bytes() ? c.bytes()->toString() : c.toString();
                log.push_back(name + ":" + text);
            });
    }
    // The address that a relative request is fetched from. Requests are lower-cased on the way, so
    // pass the path in lower case.
    static std::string site(const std::string& path) { return "http://site.test/client/" + path; }
};

} // namespace fakenet
