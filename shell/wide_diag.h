#pragma once
// Frame rate and pointer activity, logged while the stage is wider than 2000 pixels, to
// follow the game on very wide screens.
#include "runtime/events/event_dispatcher.h"
#include "runtime/loop/timer.h"

#include <functional>
#include <memory>
#include <string>

namespace rt {
class DisplayObject;
class Stage;
} // namespace rt

namespace shell {

// "Class@x,y<Parent@x,y<...", up to five levels from the object towards the stage.
std::string diagPath(const rt::DisplayObject* object);

class WideDiag {
public:
    static constexpr int REPORT_MS = 2000;
    static constexpr int WIDE_LIMIT = 2000;
    // Below this frame rate the line is logged even when it repeats.
    static constexpr int SLOW_FPS = 15;
    static constexpr int POINTER_PRIORITY = 1000;

    using Log = std::function<void(const std::string&)>;
    WideDiag(rt::Stage& stage, Log log);
    ~WideDiag();
    WideDiag(const WideDiag&) = delete;
    WideDiag& operator=(const WideDiag&) = delete;

    // One report period ends: logs when the stage is wide and something changed or it is slow.
    void report();

    int diagFrames = 0;
    int diagDown = 0;
    int diagUp = 0;
    int diagClick = 0;
    std::string diagTarget;
    std::string diagLastLine;

private:
    rt::Stage& stage_;
    Log log_;
    rt::ListenerGroup listeners_;
    std::shared_ptr<rt::Timer> timer_;
};

} // namespace shell
