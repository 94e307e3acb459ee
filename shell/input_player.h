#pragma once
// Plays an input script on the headless stage: each step at its time, waits by looking
// at the display tree or the shell's log until what they wait for is there.
#include "shell/input_script.h"

#include "runtime/loop/event_loop.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rt {
class HeadlessStage;
class Stage;
}

namespace shell {

class InputPlayer {
public:
    // `logFile` is the shell's log; a log wait is met by any line written after the player
    // was made, also one written before the wait began.
    InputPlayer(InputScript script, rt::HeadlessStage& screen, std::filesystem::path shotDir,
                std::filesystem::path logFile, std::function<void()> quit);
    ~InputPlayer();
    InputPlayer(const InputPlayer&) = delete;
    InputPlayer& operator=(const InputPlayer&) = delete;

    void start();
    // The wait that still held the script back, if any (for the message at the end of a run).
    std::optional<InputStep> openWait() const;

    // Whether a drawn object on the stage matches a name, style or text wait.
    static bool stageHolds(const rt::Stage& stage, const InputStep& wait);

private:
    void openFrom(size_t first);
    void perform(size_t index);
    void check(size_t index);
    bool logHolds(const std::string& text);
    void later(double ms, std::function<void()> task);

    InputScript script_;
    rt::HeadlessStage& screen_;
    std::filesystem::path shotDir_;
    std::filesystem::path logFile_;
    std::function<void()> quit_;
    double startMs_ = 0;
    std::optional<size_t> waiting_;
    // What the log gained since the player was made; read on from where the last look stopped.
    std::uintmax_t logOffset_ = 0;
    std::string logSeen_;
    std::vector<rt::EventLoop::TimerId> timers_;
};

} // namespace shell
