/*
 * Plays a script on the event loop in stretches that end at a wait. openFrom() schedules the steps
 * up to and including the next wait; check() then polls that wait and, once it is met, calls
 * openFrom() for the steps after it. perform() carries out one step on the headless stage. The
 * scheduled tasks hold this object's address and an index into script_.steps, so the steps must
 * not change while the script plays.
 */
#include "shell/input_player.h"

#include "shell/display_tree.h"

#include "runtime/backend/headless/headless_stage.h"
#include "runtime/display/container.h"
#include "runtime/display/stage.h"
#include "runtime/text/text_field.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

namespace shell {
namespace {

// How often an open wait looks again.
constexpr double kWaitPollMs = 50;

// Names and styles must be equal to the wait's text, while a text field only has to contain it. A
// log wait cannot be answered from the display tree and is false here.
bool matches(const rt::DisplayObject& object, const InputStep& wait) {
    switch (wait.until) {
    case InputStep::Until::Name: return object.name() == wait.text;
    case InputStep::Until::Style: {
        if (!object.has("stylename")) return false;
        const rt::Value style = object.get("stylename");
        return style.isText() && *style.text() == wait.text;
    }
    case InputStep::Until::Text: {
        auto* field = dynamic_cast<const rt::TextField*>(&object);
        return field && field->text().find(wait.text) != std::string::npos;
    }
    case InputStep::Until::Log: return false;
    }
    return false;
}

// Only what is drawn counts: an invisible or transparent object hides its children too.
bool holdsBelow(const rt::DisplayObjectContainer& parent, const InputStep& wait) {
    for (const auto& child : parent.children()) {
        // The test comes before the match, so a hidden object neither matches itself nor has its
        // children searched.
        if (!child || !child->visible() || child->alpha() <= 0) continue;
        if (matches(*child, wait)) return true;
        if (child->isContainer() && holdsBelow(static_cast<const rt::DisplayObjectContainer&>(*child), wait))
            return true;
    }
    return false;
}

} // namespace

InputPlayer::InputPlayer(InputScript script, rt::HeadlessStage& screen, std::filesystem::path shotDir,
                         std::filesystem::path logFile, std::function<void()> quit)
    : script_(std::move(script)), screen_(screen), shotDir_(std::move(shotDir)), logFile_(std::move(logFile)),
      quit_(std::move(quit)) {
    // Skips what the log held before this player was made. If the size cannot be read, as when the
    // file does not exist yet, the offset stays 0 and the whole file counts as new.
    std::error_code ec;
    auto size = std::filesystem::file_size(logFile_, ec);
    if (!ec) logOffset_ = size;
}

// The tasks captured this, so the ones still pending must not run after the player is gone. The
// list also holds the ids of timers that have already fired.
InputPlayer::~InputPlayer() {
    auto& loop = rt::EventLoop::instance();
    for (auto id : timers_)
        loop.cancel(id);
}

bool InputPlayer::stageHolds(const rt::Stage& stage, const InputStep& wait) {
    return holdsBelow(stage, wait);
}

void InputPlayer::start() {
    startMs_ = rt::EventLoop::instance().now();
    openFrom(0);
}

std::optional<InputStep> InputPlayer::openWait() const {
    if (!waiting_) return std::nullopt;
    return script_.steps[*waiting_];
}

void InputPlayer::later(double ms, std::function<void()> task) {
    timers_.push_back(rt::EventLoop::instance().callLater(ms, std::move(task)));
}

// Schedules the steps from `first` down to the next wait, which opens the rest once met.
void InputPlayer::openFrom(size_t first) {
    // Absolute times count from start(), not from the wait just met. With a start at 1000 ms and a
    // step at 5 s, a wait met at 4000 leaves a delay of 2000; met at 8000 the difference is
    // negative and the step runs without delay.
    const double now = rt::EventLoop::instance().now();
    for (size_t i = first; i < script_.steps.size(); ++i) {
        const InputStep& step = script_.steps[i];
        const double delay = step.relative ? step.atMs : std::max(0.0, startMs_ + step.atMs - now);
        if (step.kind == InputStep::Kind::Wait) {
            // Marked as soon as the wait is scheduled, so openWait() also names a wait whose own
            // time has not come yet.
            waiting_ = i;
            later(delay, [this, i] { check(i); });
            return;
        }
        later(delay, [this, i] { perform(i); });
    }
    waiting_.reset();
}

// Looks once and, if unmet, books the next look. A wait has no time limit here, so the run must be
// ended from elsewhere if it is never met.
void InputPlayer::check(size_t index) {
    const InputStep& wait = script_.steps[index];
    const bool met = wait.until == InputStep::Until::Log ? logHolds(wait.text) : stageHolds(screen_.stage(), wait);
    if (met)
        openFrom(index + 1);
    else
        later(kWaitPollMs, [this, index] { check(index); });
}

bool InputPlayer::logHolds(const std::string& text) {
    std::ifstream in(logFile_, std::ios::binary);
    if (in) {
        in.seekg(std::streamoff(logOffset_));
        std::string fresh((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        logOffset_ += fresh.size();
        // The text is kept across looks, so a line that was half written at one look is complete
        // at the next, and lines from before the wait began still match.
        logSeen_ += fresh;
    }
    // A wait's text is one line of the script, so a match never spans two log lines.
    return logSeen_.find(text) != std::string::npos;
}

void InputPlayer::perform(size_t index) {
    const InputStep& step = script_.steps[index];
    switch (step.kind) {
    case InputStep::Kind::Click: screen_.click(step.x, step.y); break;
    // Codes below 32 are passed on as the character too: 13 is sent with character 13, 65 with
    // character 0.
    case InputStep::Kind::Key: screen_.key(step.code, step.code < 32 ? step.code : 0, {step.ctrl, step.alt, step.shift}); break;
    case InputStep::Kind::Type: screen_.type(step.text); break;
    case InputStep::Kind::Shot:
        // Without a screenshot directory, pictures and tree dumps are skipped without a message.
        if (!shotDir_.empty()) screen_.screenshot((shotDir_ / (step.text + ".png")).string());
        break;
    case InputStep::Kind::Tree:
        if (!shotDir_.empty() && !writeDisplayTree(screen_.stage(), shotDir_ / (step.text + ".json")))
            std::fprintf(stderr, "vorna: --input-script: cannot write %s.json\n", step.text.c_str());
        break;
    case InputStep::Kind::Quit: quit_(); break;
    case InputStep::Kind::Wait: break;
    }
}

} // namespace shell
