/*
 * Two loads are started together, and two flags put their results in order whichever answers
 * first. The resource table waits in memory until the code table is in, then a cursor walks it in
 * slices bounded by time and by count. An object made by create holds a reference to itself until
 * the last entry is in, while the callbacks hold only weak ones. Finishing clears the working
 * state, gives up that reference and calls the completion function.
 */
#include "loader/Md5Versions.h"

#include "loader/DisplayLoader.h"
#include "loader/LoaderManagerII.h"
#include "runtime/loop/event_loop.h"
#include "runtime/util/byte_array.h"
#include "runtime/util/text.h"
#include "ui/ComponentSetting.h"

#include <algorithm>
#include <chrono>
#include <cmath>

using loader::LoaderInfo;
using loader::LoaderManagerII;
using ui::ComponentSetting;

// Returned by reference, so an assignment to it changes the clock for later slices of every
// instance. The default is a steady clock, which changes to the system time don't disturb.
std::function<double()>& Md5Versions::sliceClock() {
    static std::function<double()> clock = [] {
        using namespace std::chrono;
        return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
    };
    return clock;
}

std::shared_ptr<Md5Versions> Md5Versions::create(rt::Value complete, rt::Value progress) {
    auto v = std::make_shared<Md5Versions>(std::move(complete), std::move(progress));
    // This must come before start, which copies weak pointers from self_; with self_ empty the
    // callbacks would find no object and do nothing.
    v->self_ = v;
    v->start();
    return v;
}

Md5Versions::Md5Versions(rt::Value complete, rt::Value progress)
    : complete_(std::move(complete)), progress_(std::move(progress)) {}

Md5Versions::~Md5Versions() {
    if (frameCallback_) rt::EventLoop::instance().removeFrameCallback(frameCallback_);
}

namespace {

rt::HttpVariablesPtr timeVariable() {
    auto vars = std::make_shared<rt::HttpVariables>();
    // Whole milliseconds, so the value differs between requests made in different milliseconds:
    // 1234.7 is floored to 1234.
    vars->setVariable("rnd", rt::numberToString(std::floor(rt::EventLoop::instance().epochMs())));
    return vars;
}

// Content without bytes gives an empty table, so the sequence still runs on to its completion.
loader::VersionTable tableOf(const rt::Value& content) {
    auto bytes = content.bytes();
    if (!bytes) return {};
    return loader::readVersionTable(bytes->bytes());
}

bool keysUnderResourceRoot() {
    return !loader::DisplayLoader::isDebug;
}

} // namespace

void Md5Versions::enterAll(const loader::VersionTable& table) {
    loader::VersionMapFiller filler(keysUnderResourceRoot());
    filler.reserve(table.size());
    for (const auto& e : table)
        filler.enter(e);
}

rt::Value Md5Versions::progressRelay() {
    std::weak_ptr<Md5Versions> weak = self_;
    return LoaderManagerII::progressCall([weak](const loader::LoaderInfoPtr& info) {
        if (auto s = weak.lock(); s && s->progress_.isFunction()) s->progress_.call({rt::Value(info)});
    });
}

void Md5Versions::start() {
    std::weak_ptr<Md5Versions> weak = self_;
    auto onCode = LoaderManagerII::completeCall([weak](const loader::LoaderInfoPtr&, const rt::Value& c) {
        if (auto s = weak.lock()) s->onCodeTable(c);
    });
    auto onRes = LoaderManagerII::completeCall([weak](const loader::LoaderInfoPtr&, const rt::Value& c) {
        if (auto s = weak.lock()) s->onResTable(c);
    });
    // The two flags are independent; with both set, both loads ask for md5.zip and each callback
    // handles its own answer.
    const std::string code =
        loader::DisplayLoader::isDebug ? "md5.zip" : ComponentSetting::CODE_MD5_FILE_NAME;
    const std::string res =
        loader::DisplayLoader::isOldres ? "md5.zip" : ComponentSetting::RES_MD5_FILE_NAME;
    // Both go out together; the resource table is still entered after the code table.
    LoaderManagerII::instance().load(code, LoaderInfo::BYTE_LOADER, 8, onCode, progressRelay(), {}, {},
                                     timeVariable());
    LoaderManagerII::instance().load(res, LoaderInfo::BYTE_LOADER, 8, onRes, progressRelay(), {}, {},
                                     timeVariable());
}

void Md5Versions::onCodeTable(const rt::Value& content) {
    // The code table is small: entered at once.
    enterAll(tableOf(content));
    // Whichever table comes second starts the resource pass, so it starts once in either order. If
    // the resource table arrives first, it sits in pending_ until this point.
    codeEntered_ = true;
    if (resArrived_) enterResTable();
}

void Md5Versions::onResTable(const rt::Value& content) {
    pending_ = tableOf(content);
    resArrived_ = true;
    if (codeEntered_) enterResTable();
}

void Md5Versions::enterResTable() {
    next_ = 0;
    filler_ = std::make_unique<loader::VersionMapFiller>(keysUnderResourceRoot());
    filler_->reserve(pending_.size());
    // The first slice runs on arrival, so a table that fits one is done without waiting
    // for a frame; only the rest of a large one goes over the following frames.
    slice();
    // No filler means the first slice already finished, and a frame callback added now would have
    // no work. Reading the member is still valid although finish gave up self_, because the
    // calling load callback holds a locked pointer.
    if (!filler_) return;
    std::weak_ptr<Md5Versions> weak = self_;
    frameCallback_ = rt::EventLoop::instance().addFrameCallback([weak] {
        if (auto s = weak.lock()) s->slice();
    });
}

void Md5Versions::slice() {
    ++slices_;
    auto& clock = sliceClock();
    const double began = clock();
    // A slice enters at most 100 batches of 100, or 10,000 entries, and the clock is read only
    // after a whole batch, so it can overrun the budget by part of one. With 250 entries the
    // batches end at 100, 200 and 250. An empty table skips the loop and finishes at once.
    for (size_t batch = 0; batch < MAX_BATCHES && next_ < pending_.size(); ++batch) {
        size_t end = std::min(pending_.size(), next_ + BATCH_SIZE);
        for (; next_ < end; ++next_)
            filler_->enter(pending_[next_]);
        entered_ = next_;
        if (clock() - began >= TIME_BUDGET_MS) break;
    }
    longestSliceMs_ = std::max(longestSliceMs_, clock() - began);
    if (next_ >= pending_.size()) finish();
}

void Md5Versions::finish() {
    if (frameCallback_) rt::EventLoop::instance().removeFrameCallback(frameCallback_);
    frameCallback_ = 0;
    // The table and next_ are reset together, since remaining() subtracts them unsigned and would
    // wrap if only the table were emptied. entered_ keeps its count.
    pending_ = {};
    filler_.reset();
    next_ = 0;
    // Moving self_ to a local breaks the self-reference yet keeps the object alive until the
    // completion function has returned.
    auto keep = std::move(self_);
    if (complete_.isFunction()) rt::runGuarded(nullptr, [&] { complete_.call(); });
}

VORNA_DEFINE_CLASS(Md5Versions, "Md5Versions") {
    cls.staticMethod(
        "create", +[](rt::Value complete, rt::Value progress) {
            return std::static_pointer_cast<rt::Object>(Md5Versions::create(complete, progress));
        });
}
