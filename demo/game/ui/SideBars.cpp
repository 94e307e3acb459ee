// The small map, the task tracker and the build queue.
#include "contracts/host_game.h"
#include "demo/game/manager/NotificationManager.h"
#include "demo/game/ui/CityBars.h"
#include "demo/game/ui/GameWindows.h"
#include "demo/game/ui/Pieces.h"
#include "instance/LayerManager.h"
#include "loading/assets/ArtKit.h"
#include "runtime/display/input_events.h"
#include "ui/controls/Frame.h"
#include "ui/core/Component.h"

#include <cmath>

namespace zeltu {
namespace {

// Gives each bar type T a holder of its own, made on the first call. The holder is never deleted,
// so no static destructor lets go of the bar while the process is ending.
template <typename T> std::shared_ptr<T>& slotOf() {
    static auto* one = new std::shared_ptr<T>();
    return *one;
}

} // namespace

// -- small map ----------------------------------------------------------------

std::shared_ptr<SmallMapBar> SmallMapBar::instance() {
    // Null until install() has put a bar in, so callers have to check the result.
    return slotOf<SmallMapBar>();
}
void SmallMapBar::install(std::shared_ptr<SmallMapBar> bar) {
    // The slot shares ownership of the bar. Installing another one drops the old reference, and
    // installing null empties the slot.
    slotOf<SmallMapBar>() = std::move(bar);
}

SmallMapBar::SmallMapBar() {
    setName("smallMapBar");
    pieces::make("smallMap.Back", *this, 0, 0);
    sceneName_ = pieces::make<rt::TextField>("smallMap.SceneName", *this, 10, 6);
    pieces::make("smallMap.Map", *this, 10, 30);
    status_ = pieces::make<rt::TextField>("smallMap.Status", *this, 6, 138);
    if (status_) {
        status_->setMultiline(true);
        status_->setWordWrap(true);
    }
}

void SmallMapBar::setSceneName(const std::string& name) {
    // The field is null when its piece could not be made; the name is then dropped, not kept for
    // later.
    if (sceneName_) sceneName_->setText(name);
}

void SmallMapBar::setStatus(const std::string& status) {
    if (status_) status_->setText(status);
}

std::string SmallMapBar::status() const {
    // Read back from the text field itself, with no copy beside it, so without the field this is
    // empty whatever setStatus() was given.
    return status_ ? status_->text() : std::string();
}

// -- task tracker -------------------------------------------------------------

std::shared_ptr<TaskTraceBar> TaskTraceBar::instance() {
    return slotOf<TaskTraceBar>();
}
void TaskTraceBar::install(std::shared_ptr<TaskTraceBar> bar) {
    slotOf<TaskTraceBar>() = std::move(bar);
}

TaskTraceBar::TaskTraceBar() {
    setName("taskTraceBar");
    // The panel's pieces go into a sprite of their own, beside the space map button's view, so
    // either can be moved without the other.
    view_ = std::make_shared<rt::Sprite>();
    view_->setName("taskTraceView");
    addChild(view_);
    back_ = pieces::make("taskTrace.Back", *view_, 0, 0);
    pieces::make("taskTrace.Title", *view_, 12, 8);
    hideBtn_ = pieces::make<ui::BaseButton>("taskTrace.HideBtn", *view_, 168, HIDE_BTN_Y);
    list_ = pieces::make("taskTrace.List", *view_, 12, 36);
    // list_ is held as a plain display object. The cast gives null both for a missing piece and
    // for one that is not a text field, and either way the text is skipped.
    if (auto list = std::dynamic_pointer_cast<rt::TextField>(list_)) {
        list->setMultiline(true);
        list->setText("• Kışlayı 2. seviyeye yükselt\n• Dış bölgede 3 kurt avla\n• Seferde ilk aşamayı geç");
    }
    taskBtn_ = pieces::make<ui::BaseButton>("taskTrace.TaskBtn", *view_, 40, 112);
    // The view names its anchor too, for whoever lays buttons beside it.
    if (taskBtn_) view_->set("taskBtn", rt::Value(rt::ObjectPtr(taskBtn_)));
    // The click handlers hold a bare pointer to this bar, so the buttons must not deliver clicks
    // after it is gone.
    if (hideBtn_) hideBtn_->addEventListener(rt::MouseEvent::CLICK, [this](rt::Event&) { setFolded(!folded_); });
    if (taskBtn_) taskBtn_->addEventListener(rt::MouseEvent::CLICK, [this](rt::Event&) { openTaskBook(); });

    // In the 1000 x 600 layout the button's bottom is 8 above the main tool bar, at the
    // tracker's right edge; phones lift it (and the tracker with it) clear of the bottom.
    spaceMapView_ = std::make_shared<rt::Sprite>();
    spaceMapView_->setName("spaceMapButtonView");
    spaceMapView_->setX(144);
    spaceMapView_->setY(288);
    addChild(spaceMapView_);
    // This button is not kept in a field and its handler captures nothing: the scene change goes
    // out as a notification, without touching the bar.
    if (auto button = pieces::make<ui::BaseButton>("taskTrace.SpaceMapBtn", *spaceMapView_, 0, 0))
        button->addEventListener(rt::MouseEvent::CLICK, [](rt::Event&) {
            NotificationManager::instance()->send(contracts::host::notify::SWITCH_SCENE,
                                                  rt::Value(contracts::host::scene::SPACE));
        });
}

// Folded, only the title row stays, on a back cut to its height, and the chevron points up.
void TaskTraceBar::setFolded(bool folded) {
    // Stored first, as the lines below read it. They set fixed values instead of toggling, so
    // repeating a call changes nothing: a 20 high button folds to scale -1 at HIDE_BTN_Y + 20 each
    // time, covering the same rows as before.
    folded_ = folded;
    if (list_) list_->setVisible(!folded_);
    if (taskBtn_) taskBtn_->setVisible(!folded_);
    // Only a ui::Component back is resized; a back of another kind keeps its full height when
    // folded.
    if (auto back = std::dynamic_pointer_cast<ui::Component>(back_)) back->setHeight(folded_ ? FOLDED_HEIGHT : OPEN_HEIGHT);
    if (hideBtn_) pieces::pointUp(*hideBtn_, folded_, HIDE_BTN_Y);
}

void TaskTraceBar::openTaskBook() {
    auto& layers = instance::LayerManager::Instance();
    if (!layers.isSetUp()) return;
    // A book that was destroyed fails the lock, and one taken off the screen but still held
    // elsewhere has no parent. Both count as closed and let a new book open.
    if (auto open = taskBook_.lock(); open && open->parent()) return;
    auto book = windows::make("taskTrace.Window");
    if (!book) return;
    auto text = loading::art::goldText("taskBookText", 360, 13, rt::TextAlign::Left);
    text->setMultiline(true);
    text->setHeight(160);
    text->setText("Kışlayı 2. seviyeye yükselt: 0/1\nDış bölgede 3 kurt avla: 1/3\nSeferde ilk aşamayı geç: 0/1");
    book->addToContent(text);
    // The book blocks the city behind it until its own answer takes it away.
    windows::closeOnResponse(book, book);
    layers.addToLayer(book, instance::LayerManager::GAME_DYNAMIC_LAYER, true, true,
                      instance::LayerManager::ALPHA_BLOCKGOUND);
    // Focus is asked for only after the book has been added to its layer.
    windows::takeFocus(book);
    taskBook_ = book;
}

// -- build queue --------------------------------------------------------------

std::shared_ptr<QueueBar> QueueBar::instance() {
    return slotOf<QueueBar>();
}
void QueueBar::install(std::shared_ptr<QueueBar> bar) {
    slotOf<QueueBar>() = std::move(bar);
}

QueueBar::QueueBar() {
    setName("queueBar");
    pieces::make("queueBar.Back", *this, 0, 0);
    // Each work has its name, the share done and the share added per tick. From 0.42 at 0.004 a
    // tick the first fills in about 145 ticks, the second in about 340.
    works_ = {{"Kışla", 0.42, 0.004, nullptr, nullptr}, {"Demirci", 0.15, 0.0025, nullptr, nullptr}};
    double y = 8;
    for (auto& w : works_) {
        // Rows are 30 apart with the bar 20 below its text: lines at 8 and 38, bars at 28 and 58.
        // The line may be null, while the bar is made directly and so is always there for tick().
        w.line = pieces::make<rt::TextField>("queueBar.Line", *this, 12, y);
        w.bar = std::make_shared<rt::Sprite>();
        w.bar->setName("queueProgress");
        w.bar->setX(12);
        w.bar->setY(y + 20);
        addChild(w.bar);
        y += 30;
    }
    // Fills in the text and bars at once instead of a second later. It has to follow the loop,
    // since it draws on the sprites made there.
    tick();
    timer_ = std::make_shared<rt::Timer>(1000);
    timer_->addEventListener(rt::TimerEvent::TIMER, [this](rt::Event&) { tick(); });
    timer_->start();
}

QueueBar::~QueueBar() {
    // The timer's handler calls tick() through a bare pointer to this bar, so it must not fire
    // once the bar is destroyed.
    if (timer_) timer_->stop();
}

void QueueBar::tick() {
    for (auto& w : works_) {
        // Wraps round instead of stopping at the end: 0.998 + 0.004 becomes 0.002, so the share
        // stays below 1.
        w.done = std::fmod(w.done + w.perTick, 1.0);
        // The cast cuts the fraction off, so 0.424 shows as 42 and the text never reaches 100.
        if (w.line) w.line->setText("İnşaat: " + w.name + " %" + std::to_string(int(w.done * 100)));
        loading::art::goldBar(w.bar->graphics(), 226, 8, w.done);
    }
}

VORNA_DEFINE_CLASS(SmallMapBar, "mainBar.SmallMapBar") {
    // Asks instance() on each read, so a bar installed later is seen without registering again.
    cls.staticAccessor("instance", [] { return rt::Value(rt::ObjectPtr(SmallMapBar::instance())); })
        .accessor("status", &SmallMapBar::status);
}
VORNA_DEFINE_CLASS(TaskTraceBar, "ui.tasktracebar.TaskTraceBar") {
    // openTaskBook is exposed as well, so a call from outside passes the same checks as a click on
    // the button.
    cls.staticAccessor("instance", [] { return rt::Value(rt::ObjectPtr(TaskTraceBar::instance())); })
        .accessor("taskTraceView", &TaskTraceBar::taskTraceView)
        .accessor("taskBtn", &TaskTraceBar::taskBtn)
        .accessor("spaceMapButtonView", &TaskTraceBar::spaceMapButtonView)
        .accessor("isLoaded", &TaskTraceBar::isLoaded)
        .method("openTaskBook", &TaskTraceBar::openTaskBook);
}
VORNA_DEFINE_CLASS(QueueBar, "ui.queuebar.QueueBar") {
    cls.staticAccessor("instance", [] { return rt::Value(rt::ObjectPtr(QueueBar::instance())); });
}

} // namespace zeltu
