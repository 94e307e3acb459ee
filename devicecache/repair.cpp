// Repair: a damaged code module shows up as a reference error (#1065) in the game. The
// cache then deletes the persistent copies it served in this run, switches itself off,
// reports the repair and asks the player to restart.
#include "devicecache/cache_state.h"
#include "devicecache/safe_write.h"
#include "devicecache/scheduling.h"

#include "contracts/game_site.h"

#include "runtime/core/definition_space.h"
#include "runtime/display/input_events.h"
#include "runtime/display/sprite.h"
#include "runtime/display/stage.h"
#include "runtime/events/error_scope.h"
#include "runtime/io/files.h"
#include "runtime/loop/event_loop.h"
#include "runtime/text/text_field.h"
#include "runtime/text/text_format.h"

#include <algorithm>
#include <cmath>

namespace devicecache {

namespace {

// With 240 ticks of 500 ms the search for the stage lasts about two minutes.
constexpr double REPAIR_TICK_MS = 500;
constexpr int REPAIR_MAX_TICKS = 240;
// 24 hours, compared with the age of the repair stamp.
constexpr double REPAIR_INTERVAL_MS = 86400000;
constexpr int MAX_OWN_REPORTS = 3;

// Polls until the game's stage exists and has a child, then listens for uncaught errors at the
// root scope. Success, an error or too many ticks end the polling, since none of these paths
// schedules another tick.
void repairTick() {
    auto& s = state();
    ++s.repairTicks;
    try {
        auto& space = rt::DefinitionSpace::shared();
        if (rt::ClassInfo* cls = space.findClass(STAGE_CLASS)) {
            auto stage = cls->getStatic("stage").as<rt::Stage>();
            if (stage && stage->numChildren() > 0) {
                // Kept for showRepairNotice, which may run much later.
                s.stage = stage;
                s.repairListener = rt::ErrorScope::root()->addListener(
                    [](rt::UncaughtErrorEvent& e) { uncaughtError(e); }, &s);
                say("repair hook installed");
                return;
            }
        }
    } catch (const std::exception& e) {
        say("repair hook failed: " + errorMessage(e));
        return;
    }
    if (s.repairTicks > REPAIR_MAX_TICKS) {
        say("repair hook: no stage");
        return;
    }
    later(REPAIR_TICK_MS, repairTick);
}

// uncaughtError searches this text for the error number. The "?" returned for a missing or
// unreadable error does not contain it and so starts no repair.
std::string errorText(const rt::UncaughtErrorEvent& e) {
    try {
        if (!e.error) return "?";
        if (!e.error->stackText().empty()) return e.error->stackText();
        return e.error->toString();
    } catch (...) {
        say("repair: the error's text could not be read: " + errorMessage(std::current_exception()));
        return "?";
    }
}

// A missing class, a missing field or an error gives an empty name; the report is sent all the
// same.
std::string accountName() {
    try {
        rt::ClassInfo* cls = rt::DefinitionSpace::shared().findClass("Main");
        if (cls && cls->hasStatic("hesapAdi")) return cls->getStatic("hesapAdi").toString();
    } catch (...) {
        say("repair report: no account name: " + errorMessage(std::current_exception()));
    }
    return {};
}

std::shared_ptr<rt::TextField> label(const std::string& text, double size, uint32_t color, bool bold) {
    auto field = rt::TextField::create();
    auto f = rt::TextFormat::create();
    f->font = "_sans";
    // Sizes are cut to whole numbers: 17 at a scale of 0.8 is 13.6 and becomes 13.
    f->size = std::floor(size);
    f->color = color;
    f->bold = bold;
    f->align = rt::TextAlign::Center;
    field->setDefaultTextFormat(f);
    field->setSelectable(false);
    field->setMouseEnabled(false);
    field->setText(text);
    return field;
}

} // namespace

void uncaughtError(rt::UncaughtErrorEvent& e) {
    auto& s = state();
    if (s.repairHandled) return;
    std::string text = errorText(e);
    if (text.find("#1065") == std::string::npos) return;
    // Set before the attempt, so there is one attempt per run even if it throws or declines. A
    // damaged module may raise the same error many times.
    s.repairHandled = true;
    std::optional<std::string> result;
    try {
        result = VuskPack::onar();
    } catch (const std::exception& x) {
        say("repair failed: " + errorMessage(x));
        return;
    }
    // No result means that nothing was repaired, so there is neither a report nor a notice.
    if (!result) return;
    ownReport("VuskPack repair after #1065: " + *result + " | " + text.substr(0, 300));
    showRepairNotice();
}

void installRepairHook() {
    auto& s = state();
    if (s.repairTicks) return;
    later(REPAIR_TICK_MS, repairTick);
}

void forgetRepairHook() {
    auto& s = state();
    if (s.repairListener) rt::ErrorScope::root()->removeListener(s.repairListener);
    // Zero stands for no listener, which makes a second call harmless.
    s.repairListener = 0;
}

// Returns a summary of the repair, or nothing when it declines: the persistent cache is not open,
// is already off, has served no copy in this run, or was repaired less than a day ago.
std::optional<std::string> VuskPack::onar() {
    auto& s = state();
    if (!s.kdirOpen || s.off || s.kServed.empty()) return std::nullopt;
    rt::FileRef stamp = rt::FileRef::storage(std::string(KDIR) + "/" + REPAIR_STAMP);
    try {
        // The age comes from the file's modification time, not its content. A stamp ten hours old
        // gives 36,000,000 ms, below the interval, and blocks the repair; a stamp that cannot be
        // read does not.
        if (stamp.exists() && rt::EventLoop::instance().epochMs() - stamp.modificationTime() < REPAIR_INTERVAL_MS)
            return std::nullopt;
    } catch (...) {
        say("repair: stamp not read: " + errorMessage(std::current_exception()));
    }
    // Switched off before the first deletion, so it holds even if some copies cannot be deleted.
    s.off = true;
    int count = 0;
    size_t served = s.kServed.size();
    for (const auto& r : s.kServed) {
        try {
            rt::FileRef copy = rt::FileRef::storage(std::string(KDIR) + "/" + r);
            if (copy.exists()) {
                copy.deleteFile();
                // Counts only copies that were there and could be deleted. With five served and
                // one already gone, the result reads 4 of 5.
                ++count;
            }
        } catch (...) {
            say("repair: " + r + " not deleted: " + errorMessage(std::current_exception()));
        }
        // The entries go even when the deletion failed, so that such a copy no longer counts as
        // present in this run. kServed itself is being iterated and is cleared only after the
        // loop.
        s.kHave.erase(r);
        s.kOk.erase(r);
        s.kTrustedNow.erase(r);
    }
    s.kServed.clear();
    try {
        stamp.write(std::to_string(std::int64_t(rt::EventLoop::instance().epochMs())) + "\t" + std::to_string(count));
        // Has to follow the write, which sets a modification time of its own. The next repair
        // compares this time with the loop's clock.
        stampWithLoopClock(stamp);
    } catch (...) {
        say("repair: stamp not written: " + errorMessage(std::current_exception()));
    }
    std::string result = std::to_string(count) + " of " + std::to_string(served) + " used kalici copies deleted";
    say("repair: " + result);
    return result;
}

void ownReport(const std::string& text) {
    auto& s = state();
    if (s.ownReports >= MAX_OWN_REPORTS || !s.reportBody) return;
    // Counted before sending, so an attempt that fails uses up one of the reports too.
    ++s.ownReports;
    try {
        auto request = std::make_shared<rt::HttpRequest>(s.base + contracts::site::ERROR_REPORT);
        request->method = "POST";
        request->contentType = "text/plain";
        request->data = rt::Value(s.reportBody(accountName(), text.substr(0, 1500)));
        auto loader = std::make_shared<rt::HttpLoader>();
        // The loader keeps its listeners; a strong pointer in them would make it hold itself.
        // inFlight is what keeps it alive until one of the three endings removes it.
        std::weak_ptr<rt::HttpLoader> weak = loader;
        auto done = [weak](rt::Event&) {
            if (auto l = weak.lock()) state().inFlight.erase(l);
        };
        loader->addEventListener(rt::Event::COMPLETE, done);
        loader->addEventListener(rt::ErrorEvent::IO_ERROR, done);
        loader->addEventListener(rt::ErrorEvent::SECURITY_ERROR, done);
        // Entered before load, so that an ending reported during the call already finds it there.
        s.inFlight.insert(loader);
        loader->load(request);
    } catch (...) {
        say("repair report not sent: " + errorMessage(std::current_exception()));
    }
}

void showRepairNotice() {
    auto stage = state().stage.lock();
    if (!stage) return;
    try {
        double w = stage->stageWidth(), h = stage->stageHeight();
        // The layout is drawn for 1000 by 600. A stage of 1500 by 720 gives min(1.5, 1.2) = 1.2
        // and a panel of 552 by 252; a stage of 400 by 300 stays at 0.8.
        double k = std::max(0.8, std::min(w / 1000.0, h / 600.0));
        auto notice = std::make_shared<rt::Sprite>();
        notice->setName("onarimUyari");
        auto backdrop = std::make_shared<rt::Sprite>();
        backdrop->graphics().beginFill(0x000000, 0.55);
        backdrop->graphics().drawRect(0, 0, w, h);
        backdrop->graphics().endFill();
        // Takes the pointer input meant for what lies below.
        backdrop->addEventListener(rt::MouseEvent::CLICK, [](rt::Event& e) { e.stopPropagation(); });
        notice->addChild(backdrop);

        double pw = 460 * k, ph = 210 * k;
        double px = (w - pw) / 2, py = (h - ph) / 2;
        auto panel = std::make_shared<rt::Sprite>();
        panel->graphics().lineStyle(2, 0xB8873A);
        panel->graphics().beginFill(0x1A120B, 0.97);
        panel->graphics().drawRoundRect(px, py, pw, ph, 16 * k);
        panel->graphics().endFill();
        notice->addChild(panel);

        auto message = label("Bir oyun dosyası eksik inmişti, silindi.\nDüzelmesi için oyunu kapatıp yeniden aç.", 17 * k,
                             0xF0D9A0, false);
        message->setMultiline(true);
        message->setWordWrap(true);
        message->setX(px + 20 * k);
        message->setY(py + 22 * k);
        message->setWidth(pw - 40 * k);
        message->setHeight(100 * k);
        notice->addChild(message);

        // The notice holds its buttons and they hold their actions, so a strong pointer here would
        // keep the removed notice alive.
        std::weak_ptr<rt::Sprite> weakNotice = notice;
        // The reference captures are used only while this function runs. The click listener
        // outlives it and therefore copies the action.
        auto button = [&](const std::string& text, uint32_t fill, double x, std::function<void()> action) {
            auto b = std::make_shared<rt::Sprite>();
            b->setName("dugme");
            b->graphics().beginFill(fill, 1);
            b->graphics().drawRoundRect(0, 0, 180 * k, 44 * k, 12 * k);
            b->graphics().endFill();
            auto l = label(text, 16 * k, 0xFFFFFF, true);
            l->setWidth(180 * k);
            l->setHeight(26 * k);
            l->setY(11 * k);
            b->addChild(l);
            b->setButtonMode(true);
            b->setUseHandCursor(true);
            b->setMouseChildren(false);
            b->setX(x);
            b->setY(py + ph - 66 * k);
            b->addEventListener(rt::MouseEvent::CLICK, [action](rt::Event&) { action(); });
            notice->addChild(b);
        };
        // Both buttons are 180 wide before scaling: one ends 10 left of the centre and the other
        // begins 10 right of it, a gap of 20.
        button("Oyunu kapat", 0x8E3B12, w / 2 - 190 * k, [] { rt::EventLoop::instance().quit(); });
        // Only takes the notice away. The cache stays switched off.
        button("Devam et", 0x555555, w / 2 + 10 * k, [weakNotice] {
            if (auto n = weakNotice.lock())
                if (auto p = n->parent()) p->removeChild(n);
        });
        // Added last, so it lies on top, and an error while building it leaves nothing half made
        // on the stage.
        stage->addChild(notice);
    } catch (const std::exception& e) {
        say("repair notice failed: " + errorMessage(e));
    }
}

} // namespace devicecache
