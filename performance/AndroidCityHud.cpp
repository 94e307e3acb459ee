/*
 * Lays five buttons over the host game's stage that fold its queue, chat, tracker and bottom
 * panels or switch to a clean view; campaign maps get the tracker button alone. Stage and scene
 * events start timers, and a layout pass then looks the host's panels up again, measures them,
 * folds what is collapsed and places the buttons beside the rest. Whatever is changed in the host
 * (visibility, chat transform, tracker arrow) is remembered first and put back when the city is
 * left, clean mode ends or the HUD is disposed.
 */
#include "performance/AndroidCityHud.h"

#include "performance/host_lookup.h"
#include "performance/host_names.h"
#include "performance/hud_fixes.h"
#include "performance/hud_rules.h"
#include "performance/hud_words.h"

#include "runtime/display/input_events.h"
#include "runtime/loop/event_loop.h"
#include "runtime/util/trace.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace performance {

namespace {
bool isCityScene(const std::string& t) {
    return t == names::scene::CASTLE || t == names::scene::SPACE || t == names::scene::OUTER_CITY;
}
bool isCampaignScene(const std::string& t) {
    return t == names::scene::CAMPAIGN_MAP || t == names::scene::SINGLE_CAMPAIGN_MAP;
}

bool holdsWithin(const rt::DisplayObject* ancestor, const rt::DisplayObject* object) {
    // The walk starts at the object itself, so an object counts as held within itself; a null
    // object gives false.
    for (; object; object = object->parent())
        if (object == ancestor) return true;
    return false;
}

// Moves an object by a distance given in stage pixels.
void moveOnStage(rt::DisplayObject& object, double dx, double dy) {
    rt::DisplayObjectContainer* parent = object.parent();
    if (!parent) return;
    // Converting two points and using their difference cancels the parent's own offset and leaves
    // its scale. With a parent at x 100 scaled by 2, stage 0 maps to -50 and stage 10 to -45, so
    // the object moves by 5.
    const rt::PointF a = parent->globalToLocal({0, 0});
    const rt::PointF b = parent->globalToLocal({dx, dy});
    object.setX(object.x() + b.x - a.x);
    object.setY(object.y() + b.y - a.y);
}

bool acrossStage(const rt::RectF& b, double w) {
    // Looks at the horizontal position only. A panel slid out to x -200 with width 200 ends
    // exactly at 0 and no longer counts as on the stage.
    return b.width > 0 && b.height > 0 && b.right() > 0 && b.x < w;
}
} // namespace

std::shared_ptr<AndroidCityHud> AndroidCityHud::create(std::shared_ptr<rt::Stage> stage,
                                                       std::shared_ptr<rt::DefinitionSpace> domain, Language language,
                                                       CleanChanged onCleanChanged) {
    auto hud = std::make_shared<AndroidCityHud>();
    hud->stage_ = std::move(stage);
    hud->domain_ = std::move(domain);
    hud->language_ = std::move(language);
    hud->onCleanChanged_ = std::move(onCleanChanged);
    // Kept out of the constructor because setup() hands the stage a shared pointer to this object.
    // The stage and the domain have to be stored before it runs.
    hud->setup();
    return hud;
}

AndroidCityHud::AndroidCityHud() = default;

AndroidCityHud::~AndroidCityHud() {
    dispose();
}

void AndroidCityHud::setup() {
    setMouseEnabled(false);
    for (int i = 0; i < 5; ++i) {
        auto b = std::make_shared<rt::Sprite>();
        b->setName(i == TRACKER ? "vuskAndroidHud2" : "vuskAndroidHud" + std::to_string(i));
        b->setButtonMode(true);
        b->setUseHandCursor(true);
        b->setTabEnabled(true);
        b->setMouseChildren(false);
        b->setVisible(false);
        b->addEventListener(rt::MouseEvent::CLICK, [this, i](rt::Event& e) {
            e.stopPropagation();
            press(i);
        });
        addChild(b);
        buttons_[size_t(i)] = std::move(b);
    }
    // Null when the host has no such class; trackDialogs then finds no windows and no button is
    // hidden under one.
    dialogClass_ = domain_->findClass(names::FRAME);
    // Has to exist before subscribe(), whose listeners use it without a check, and before the
    // first layout.
    fixes_ = std::make_unique<HudFixes>(*this);
    // Added before the display listeners are registered, so the HUD does not hear of its own
    // arrival.
    stage_->addChild(self<AndroidCityHud>());
    refresh_ = rt::Timer::create(REFRESH_MS, 1);
    refresh_->addEventListener(rt::TimerEvent::TIMER, [this](rt::Event&) { layout(); });
    sceneRefresh_ = rt::Timer::create(SCENE_REFRESH_MS, SCENE_REFRESH_REPEATS);
    sceneRefresh_->addEventListener(rt::TimerEvent::TIMER, [this](rt::Event&) { layout(); });
    subscribe();
    sceneRefresh();
}

void AndroidCityHud::subscribe() {
    rt::Stage& st = *stage_;
    // Priority 1100 puts this ahead of the full-screen handler at 1000, which may stop the event
    // and would otherwise keep the click from `fixes_`.
    stageListeners_ += st.addEventListener(
        rt::MouseEvent::CLICK, [this](rt::Event& e) { fixes_->onClick(e); }, true, 1100);
    stageListeners_ += st.addEventListener(rt::Event::RESIZE, [this](rt::Event&) { fixes_->scheduleEventFit(); });
    // Registered for the capture phase, so the stage hears of objects added or removed at any
    // depth below it.
    stageListeners_ += st.addEventListener(
        rt::Event::ADDED, [this](rt::Event& e) { onDisplayChange(e, true); }, true);
    stageListeners_ += st.addEventListener(
        rt::Event::REMOVED, [this](rt::Event& e) { onDisplayChange(e, false); }, true);
    stageListeners_ += st.addEventListener(
        rt::MouseEvent::CLICK, [this](rt::Event& e) { onFullScreenClick(e); }, true, 1000);
    stageListeners_ += st.addEventListener(rt::Event::RESIZE, [this](rt::Event&) { requestLayout(); });
    stageListeners_ += st.addEventListener(
        rt::MouseEvent::MOUSE_UP, [this](rt::Event&) { requestLayout(); }, true);
    stageListeners_ += st.addEventListener(rt::Event::ACTIVATE, [this](rt::Event&) { sceneRefresh(); });
    // No layouts are timed while the application is inactive; ACTIVATE starts both timers again.
    stageListeners_ += st.addEventListener(rt::Event::DEACTIVATE, [this](rt::Event&) {
        refresh_->stop();
        sceneRefresh_->stop();
    });
    auto events = instanceOf(names::NOTIFICATION_MANAGER).as<rt::EventDispatcher>();
    if (!events) return;
    sceneEvents_ = events;
    sceneListeners_ += events->addEventListener(names::SWITCH_SCENE, [this](rt::Event&) { sceneRefresh(); });
    // Priority -100 runs these after listeners of default priority, so the clock is updated once
    // those have handled the same event.
    for (const char* type : {names::OUTER_CITY_UPDATE_BOSS_TIME, names::OUTER_CITY_GET_BOSSINFO})
        sceneListeners_ += events->addEventListener(
            type, [this](rt::Event&) { fixes_->updateBossClock(); }, false, -100);
}

rt::Value AndroidCityHud::instanceOf(const char* name) const {
    // The tool bar's instance is not asked for until its ISINIT flag is true. Until then callers
    // get an empty value, the same as for an absent object.
    if (std::string_view(name) == names::MAIN_TOOL_BAR && !hostStatic(*domain_, name, "ISINIT").toBool()) return {};
    return hostStatic(*domain_, name);
}

rt::DisplayObjectPtr AndroidCityHud::displayOf(const char* name) const {
    return instanceOf(name).as<rt::DisplayObject>();
}

std::string AndroidCityHud::sceneType() const {
    // A missing manager or an unset type gives an empty string. The layout then takes an attached
    // main tool bar as the sign of a city.
    rt::Value manager = instanceOf(names::SCENE_MANAGER);
    if (!manager.isObject() && !manager.isMap()) return {};
    rt::Value type = manager.get("currentType");
    return type.isNullish() ? std::string() : type.toString();
}

void AndroidCityHud::requestLayout() {
    // A running timer is left alone, so a burst of events leads to one layout, counted from the
    // first of them. Restarting it here would let steady events put the layout off again and
    // again.
    if (disposed_ || refresh_->running()) return;
    refresh_->reset();
    refresh_->start();
}

void AndroidCityHud::sceneRefresh() {
    if (disposed_) return;
    // Asks for one layout soon and then for a limited series of later ones, so panels that the
    // host builds or moves some time after a scene change are still picked up.
    requestLayout();
    sceneRefresh_->reset();
    sceneRefresh_->start();
}

void AndroidCityHud::layout() {
    if (disposed_) return;
    layoutButtons();
    // Runs even when layoutButtons() returned early, for instance outside the city.
    if (afterLayout_) afterLayout_();
}

void AndroidCityHud::layoutButtons() {
    ++layouts_;
    fixes_->updateBossClock();
    // All buttons start hidden and place() shows them again, so a button whose panel has gone
    // needs no handling of its own.
    for (auto& b : buttons_) b->setVisible(false);
    const double W = stage_->stageWidth(), H = stage_->stageHeight();
    const std::string type = sceneType();
    auto toolBar = displayOf(names::MAIN_TOOL_BAR);
    const bool city = isCityScene(type) || (type.empty() && attached(toolBar.get()));
    const bool campaign = isCampaignScene(type);
    cityScene_ = type;
    // Outside the known scenes, or while the stage has no size, clean mode ends and the folded
    // panels and the tracker arrow go back to the host. The collapsed_ flags are kept, so the
    // panels fold again on return.
    if ((!city && !campaign) || W == 0 || H == 0) {
        if (clean_) setClean(false);
        restoreFolded();
        giveArrowBack();
        return;
    }
    // Later additions to the stage would cover the buttons, so the HUD moves to the top, and only
    // when it is not there already.
    if (parent() == stage_.get() && stage_->getChildAt(stage_->numChildren() - 1).get() != this)
        stage_->setChildIndex(self<AndroidCityHud>(), stage_->numChildren() - 1);
    area_ = {MARGIN, MARGIN, W - 2 * MARGIN, H - 2 * MARGIN};
    LayoutPass pass = measure(hudWords(language_ ? language_() : std::string("en")));
    pass.toolBar = std::move(toolBar);

    if (campaign) {
        if (clean_) setClean(false);
        restoreFolded();
        placeTrackerButton(pass);
        return;
    }
    // Comes before the chat button is placed, because it may enlarge the chat whose bounds decide
    // where that button goes.
    if (clean_) hideForCleanMode(pass);
    placeCleanButton(pass);
    if (!clean_) placeQueueButton(pass);
    placeChatButton(pass);
    if (!clean_) {
        placeTrackerButton(pass);
        placeBottomButton(pass);
    }
    // Panels folded in an earlier pass but not in this one are shown again here. This is how a
    // chat or queue comes back after its button is pressed.
    panelHidden_.restoreExcept(pass.hiddenNow);
    // Comes last, since it compares the visible buttons with the open windows.
    hideButtonsUnderDialogs();
}

AndroidCityHud::LayoutPass AndroidCityHud::measure(const HudWords& words) const {
    LayoutPass pass(words);
    pass.chatBar = instanceOf(names::CHAT_BAR);
    pass.chat = pass.chatBar.as<rt::DisplayObject>();
    pass.chatAttached = attached(pass.chat.get());
    auto down = pass.chatAttached ? displayMember(pass.chatBar, "downBtn") : nullptr;
    if (attached(down.get())) pass.downBounds = stageBounds(*down);
    // The buttons take their size from the height of the chat's own down button; when that is not
    // on the stage, hudButtonSize() gets no height to go by.
    pass.size = hudButtonSize(pass.downBounds ? std::optional<double>(pass.downBounds->height) : std::nullopt);
    pass.queue = displayOf(names::QUEUE_BAR);
    pass.tracker = instanceOf(names::TASK_TRACE_BAR);
    pass.trackerAttached = attached(pass.tracker.as<rt::DisplayObject>().get());
    return pass;
}

void AndroidCityHud::fold(LayoutPass& pass, const rt::DisplayObjectPtr& element) {
    // Has to be called again in each pass for a panel that is to stay folded: what is missing from
    // hiddenNow is shown again at the end of the pass.
    panelHidden_.hide(element);
    pass.hiddenNow.insert(element.get());
}

void AndroidCityHud::hideForCleanMode(LayoutPass& pass) {
    if (auto view = displayMember(pass.tracker, "taskTraceView")) {
        // The visibility is noted once for each view. On later passes the view is already hidden
        // from here, and noting it again would store false and leave it hidden after clean mode.
        if (cleanTaskView_.lock() != view) {
            taskWasVisible_ = view->visible();
            cleanTaskView_ = view;
        }
        view->setVisible(false);
    }
    cleanLayers();
    if (cleanChatOpen_ && pass.chatAttached) {
        // The chat may still be folded from normal mode, so it is shown before it is enlarged.
        panelHidden_.restore(pass.chat.get());
        expandChat(area_);
    } else {
        restoreChat();
    }
}

void AndroidCityHud::placeCleanButton(LayoutPass& pass) {
    const double cleanSize = cleanButtonSize(area_.height);
    place(CLEAN, area_.x + 14, area_.y + 2 * cleanSize, cleanSize, 0,
          clean_ ? pass.words.restoreInterface : pass.words.fullScreen);
}

void AndroidCityHud::placeQueueButton(LayoutPass& pass) {
    if (!attached(pass.queue.get())) return;
    const rt::RectF b = stageBounds(*pass.queue);
    if (!acrossStage(b, stage_->stageWidth())) return;
    const bool folded = collapsed_[QUEUE];
    if (folded) fold(pass, pass.queue);
    // A folded queue leaves its button near the left edge, at 4.3 percent of the stage width but
    // not left of the area: 43 on a stage 1000 wide, if the margin is smaller. An open queue has
    // it just to the right of the panel.
    const double x = folded ? std::max(area_.x, stage_->stageWidth() * 0.043) : b.right() + GAP;
    place(QUEUE, x, b.y + (b.height - pass.size) / 2, pass.size, folded ? 1 : -1,
          pass.words.toggle(pass.words.taskQueue, !folded));
}

void AndroidCityHud::placeChatButton(LayoutPass& pass) {
    if (!pass.chatAttached) return;
    // Clean mode has an open state of its own, so toggling the chat there leaves the choice made
    // for normal mode as it was.
    const bool open = clean_ ? cleanChatOpen_ : !collapsed_[CHAT];
    const rt::RectF visible = chatVisibleArea(pass.chatBar, *pass.chat);
    const rt::RectF anchor = pass.downBounds ? *pass.downBounds : visible;
    const std::string name = pass.words.toggle(pass.words.chat, open);
    const double size = pass.size;
    // Closed, the button sits in the bottom left corner of the area. Open in clean mode it follows
    // the bottom of the enlarged chat, and otherwise it is centred on the down button, or on the
    // visible chat when there is none.
    if (!open) {
        fold(pass, pass.chat);
        place(CHAT, area_.x, area_.bottom() - size, size, 1, name);
    } else if (clean_) {
        place(CHAT, visible.right() + GAP, visible.bottom() - size, size, -1, name);
    } else {
        place(CHAT, anchor.right() + GAP, anchor.y + (anchor.height - size) / 2, size, -1, name);
    }
}

void AndroidCityHud::placeTrackerButton(LayoutPass& pass) {
    if (pass.trackerAttached)
        placeTracker(pass.tracker, area_, pass.size, pass.words);
    else
        giveArrowBack();
}

void AndroidCityHud::placeBottomButton(LayoutPass& pass) {
    auto toolBarContainer = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(pass.toolBar);
    auto pay = findByStyle(toolBarContainer.get(), "mainToolBar.PayBtn", 0, false);
    if (!attached(pass.toolBar.get()) || !attached(pay.get())) return;
    // The guild button of the UI layer belongs to the bottom panel and folds with it.
    rt::DisplayObjectPtr guild;
    rt::Value layers = layerManager();
    if (layers.isObject() || layers.isMap()) {
        // A failure here is only traced and leaves `guild` null; the bottom panel then folds
        // without it.
        try {
            rt::Value layer4 = layers.get("getLayerByType").call({rt::Value(4)});
            guild = findByStyle(layer4.as<rt::DisplayObjectContainer>().get(), "mainToolBtn.PopTipBtn", 3, false);
        } catch (const std::exception&) {
            rt::traceFailureOnce("city HUD: layer 4 not read, the guild button stays");
        }
    }
    const bool folded = collapsed_[BOTTOM];
    const std::string name = pass.words.toggle(pass.words.bottomPanel, !folded);
    const double size = pass.size;
    if (folded) {
        fold(pass, pass.toolBar);
        if (attached(guild.get())) fold(pass, guild);
        place(BOTTOM, area_.right() - size - 16, area_.bottom() - size - 10, size, -1, name);
    } else {
        // Restored at once instead of at the end of the pass, because the pay button inside the
        // tool bar is measured two lines further down.
        panelHidden_.restore(pass.toolBar.get());
        if (guild) panelHidden_.restore(guild.get());
        const rt::RectF p = stageBounds(*pay);
        place(BOTTOM, p.x - size - GAP, p.y + (p.height - size) / 2, size, 1, name);
    }
}

void AndroidCityHud::restoreFolded() {
    panelHidden_.restoreAll();
}

rt::RectF AndroidCityHud::chatVisibleArea(const rt::Value& chatBar, const rt::DisplayObject& chat) const {
    auto output = displayMember(chatBar, "chatOutPutView");
    auto back = output ? displayMember(rt::Value(rt::ObjectPtr(output)), "back") : nullptr;
    auto input = displayMember(chatBar, "chatInputView");
    // The background of the output and the input field together make up the visible chat. The
    // bounds of the whole chat object serve only when one of them is not on the stage.
    if (attached(back.get()) && attached(input.get())) return stageBounds(*back).united(stageBounds(*input));
    return stageBounds(chat);
}

void AndroidCityHud::expandChat(const rt::RectF& area) {
    const rt::Value chatBar = instanceOf(names::CHAT_BAR);
    auto chat = chatBar.as<rt::DisplayObject>();
    if (!chat) return;
    // A different chat object means the host has replaced it: the old one gets its transform back
    // and that of the new one is saved before anything is changed.
    if (enlargedChat_.lock() != chat) {
        restoreChat();
        chatTransform_ = {chat->x(), chat->y(), chat->scaleX(), chat->scaleY()};
        enlargedChat_ = chat;
    }
    // Each pass starts from the saved transform, so the enlargement does not pile up. Without this
    // a factor of 1.5 would be 2.25 after two passes.
    chat->setX(chatTransform_.x);
    chat->setY(chatTransform_.y);
    chat->setScaleX(chatTransform_.scaleX);
    chat->setScaleY(chatTransform_.scaleY);
    rt::RectF visible = chatVisibleArea(chatBar, *chat);
    // Empty bounds give nothing to work a factor out from, so the chat stays at its saved
    // transform.
    if (visible.isEmpty()) return;
    const double factor = chatEnlargement(area, visible);
    chat->setScaleX(chat->scaleX() * factor);
    chat->setScaleY(chat->scaleY() * factor);
    // Measured again because scaling moved the edges; the chat is then shifted until its left and
    // bottom edges lie on those of the area.
    visible = chatVisibleArea(chatBar, *chat);
    moveOnStage(*chat, area.x - visible.x, area.bottom() - visible.bottom());
}

void AndroidCityHud::restoreChat() {
    auto chat = enlargedChat_.lock();
    // Forgetting the chat first makes a second call do nothing, and the next expandChat() saves a
    // fresh transform.
    enlargedChat_.reset();
    if (!chat) return;
    chat->setX(chatTransform_.x);
    chat->setY(chatTransform_.y);
    chat->setScaleX(chatTransform_.scaleX);
    chat->setScaleY(chatTransform_.scaleY);
}

rt::Value AndroidCityHud::layerManager() const {
    return hostStatic(*domain_, names::LAYER_MANAGER, "Instance");
}

void AndroidCityHud::cleanLayers() {
    rt::Value layers = layerManager();
    auto chat = displayOf(names::CHAT_BAR);
    std::set<const rt::DisplayObject*> hiddenNow;
    // Hides an element whole unless it is, or contains, the chat or this HUD. Such a container
    // must stay visible, since hiding it would hide them too, so the walk goes down into its
    // children and hides the others one by one.
    std::function<void(const rt::DisplayObjectPtr&)> visit = [&](const rt::DisplayObjectPtr& element) {
        if (!element || element.get() == chat.get() || element.get() == this) return;
        if (holdsWithin(element.get(), chat.get()) || holdsWithin(element.get(), this)) {
            cleanHidden_.restore(element.get());
            if (auto c = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(element)) {
                // The walk goes over a local `children` list, not over the container's own while
                // visibility changes.
                const auto children = c->children();
                for (const auto& child : children) visit(child);
            }
            return;
        }
        cleanHidden_.hide(element);
        hiddenNow.insert(element.get());
    };
    if (layers.isObject() || layers.isMap()) {
        rt::Value getLayer = layers.get("getLayerByType");
        for (int type : {0, 1, 2, 3, 4, 7, 9}) {
            // Each layer has its own try block, so one that cannot be read does not keep the
            // others from being hidden.
            try {
                if (getLayer.isFunction()) visit(getLayer.call({rt::Value(type)}).as<rt::DisplayObject>());
            } catch (const std::exception&) {
                rt::traceFailureOnce("city HUD: layer " + std::to_string(type) + " not read");
            }
        }
    }
    // The tracker is hidden by name as well, so it goes wherever on the stage the host has put it.
    if (auto tracker = displayOf(names::TASK_TRACE_BAR); tracker && tracker->stage()) {
        cleanHidden_.hide(tracker);
        hiddenNow.insert(tracker.get());
    }
    // What earlier passes hid and this one did not is shown again, so the set follows changes in
    // the layers.
    cleanHidden_.restoreExcept(hiddenNow);
}

void AndroidCityHud::placeTracker(const rt::Value& tracker, const rt::RectF& area, double size,
                                  const HudWords& words) {
    auto view = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(displayMember(tracker, "taskTraceView"));
    auto arrow = findByStyle(view.get(), "taskTrace.HideBtn", 0, false);
    // The host may have built a new arrow. The old one gets its state back, and that of the new
    // one is saved before its alpha is set to 0 further down; saving it later would store the 0.
    if (arrow != nativeTaskArrow_.lock()) {
        giveArrowBack();
        taskAnchor_.reset();
        if (attached(arrow.get())) {
            arrowAlpha_ = arrow->alpha();
            if (auto* io = dynamic_cast<rt::InteractiveObject*>(arrow.get())) arrowMouse_ = io->mouseEnabled();
            if (auto* c = dynamic_cast<rt::DisplayObjectContainer*>(arrow.get())) arrowChildren_ = c->mouseChildren();
            nativeTaskArrow_ = arrow;
        }
    }
    auto replaced = nativeTaskArrow_.lock();
    if (!replaced) return;
    // The sign of the arrow's scaleX tells the state: zero or more is read as expanded, a mirrored
    // arrow as folded.
    const bool expanded = replaced->scaleX() >= 0;
    rt::DisplayObjectPtr anchor = displayMember(rt::Value(rt::ObjectPtr(view)), "taskBtn");
    if (!attached(anchor.get())) anchor = view && view->numChildren() > 0 ? view->getChildAt(0) : nullptr;
    if (!anchor) {
        giveArrowBack();
        return;
    }
    const rt::RectF current = stageBounds(*anchor);
    // The anchor is stored while the tracker is expanded. Once it has folded away past the edge of
    // the stage, the button uses this last position instead of following it out.
    if (expanded || !taskAnchor_) taskAnchor_ = current;
    const rt::RectF use = acrossStage(current, stage_->stageWidth()) ? current : *taskAnchor_;
    // The arrow is made transparent and closed to the pointer but not removed: its scaleX is still
    // read in each pass, and press() sends its click there.
    replaced->setAlpha(0);
    closeToPointer(*replaced);
    place(TRACKER, use.x - size - GAP, use.y + (use.height - size) / 2, size, expanded ? 1 : -1,
          words.toggle(words.questTracker, expanded));
}

void AndroidCityHud::giveArrowBack() {
    auto arrow = nativeTaskArrow_.lock();
    nativeTaskArrow_.reset();
    if (!arrow) return;
    arrow->setAlpha(arrowAlpha_);
    if (auto* io = dynamic_cast<rt::InteractiveObject*>(arrow.get())) io->setMouseEnabled(arrowMouse_);
    if (auto* c = dynamic_cast<rt::DisplayObjectContainer*>(arrow.get())) c->setMouseChildren(arrowChildren_);
}

void AndroidCityHud::place(int index, double x, double y, double size, int direction, const std::string& name) {
    rt::Sprite& b = *buttons_[size_t(index)];
    if (b.accessibilityName() != name) b.setAccessibilityName(name);
    paint(index, size, direction);
    const double hiX = area_.right() - size, hiY = area_.bottom() - size;
    // Keeps the button inside the area: a position too far right comes back to the right edge less
    // the size. If the area is smaller than the button, the outer max wins and the left and top
    // edges hold. Rounding puts it on whole pixels.
    const rt::PointF target{std::round(std::max(area_.x, std::min(x, hiX))), std::round(std::max(area_.y, std::min(y, hiY)))};
    auto& pos = positions_[size_t(index)];
    // The first placement is immediate. Later ones are animated, and only when the target differs
    // from the last one, so repeated layouts with equal results do not restart a movement.
    if (!placedOnce_[size_t(index)]) {
        placedOnce_[size_t(index)] = true;
        pos = target;
        b.setX(target.x);
        b.setY(target.y);
    } else if (target.x != pos.x || target.y != pos.y) {
        pos = target;
        // Starts from where the button is now, so a target that changes in mid-movement causes no
        // jump. One frame listener serves all the buttons.
        animations_[size_t(index)] = Movement{{b.x(), b.y()}, target, rt::EventLoop::instance().now()};
        if (!frameListener_.active())
            frameListener_ = addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { onFrame(); });
    }
    b.setVisible(true);
}

void AndroidCityHud::onFrame() {
    const double now = rt::EventLoop::instance().now();
    bool running = false;
    for (size_t i = 0; i < animations_.size(); ++i) {
        auto& m = animations_[i];
        if (!m) continue;
        const double t = std::min(1.0, (now - m->start) / MOVE_MS);
        // Fast at first and slow towards the end: at half the time, t 0.5, the button has covered
        // 0.75 of the way. At t 1 the value is exactly 1, so it ends on the target.
        const double eased = 1 - (1 - t) * (1 - t);
        buttons_[i]->setX(m->from.x + (m->to.x - m->from.x) * eased);
        buttons_[i]->setY(m->from.y + (m->to.y - m->from.y) * eased);
        if (t >= 1)
            m.reset();
        else
            running = true;
    }
    // With no movement left the listener goes, and an idle HUD does no work per frame; place()
    // adds it again.
    if (!running) frameListener_.remove();
}

void AndroidCityHud::paint(int index, double size, int direction) {
    std::string key = std::to_string(size) + ":" + std::to_string(direction);
    // Layouts are frequent, so the drawing is repeated only when the size or the direction has
    // changed.
    if (paintKeys_[size_t(index)] == key) return;
    paintKeys_[size_t(index)] = std::move(key);
    rt::Graphics& g = buttons_[size_t(index)]->graphics();
    g.clear();
    g.lineStyle(1, 0xB99755);
    g.beginFill(0x211B16, 0.94);
    g.drawRoundRect(0, 0, size, size, 6, 6);
    g.endFill();
    g.lineStyle(2, 0xF5D48B);
    const double c = size / 2;
    if (direction == 0) {
        g.drawRect(c - 6, c - 6, 12, 12);
        g.drawRect(c - 3, c - 3, 6, 6);
    } else {
        // The sign mirrors the arrow. For size 40 and direction 1 the points are (17,15), (23,20)
        // and (17,25), pointing right; with -1 the tip is at x 17 and points left.
        const double d = direction;
        g.moveTo(c - 3 * d, c - 5);
        g.lineTo(c + 3 * d, c);
        g.lineTo(c - 3 * d, c + 5);
    }
}

void AndroidCityHud::press(int index) {
    if (disposed_) return;
    if (index == CLEAN) {
        setClean(!clean_);
    } else if (index == CHAT && clean_) {
        cleanChatOpen_ = !cleanChatOpen_;
    } else if (index == TRACKER) {
        // The tracker is folded by the host itself: its own arrow gets the click, and the repeated
        // refresh then follows the panel as it moves. The collapsed_ flags play no part here.
        if (auto arrow = nativeTaskArrow_.lock()) {
            arrow->dispatchEvent(std::make_shared<rt::MouseEvent>(rt::MouseEvent::CLICK, true));
            sceneRefresh();
        }
    } else {
        collapsed_[size_t(index)] = !collapsed_[size_t(index)];
    }
    // The press is answered at once, without waiting for the refresh timer.
    layout();
}

void AndroidCityHud::onFullScreenClick(rt::Event& e) {
    const std::string type = sceneType();
    const bool city = isCityScene(type) || (type.empty() && attached(displayOf(names::MAIN_TOOL_BAR).get()));
    if (!city) return;
    std::string tips[2];
    if (rt::ClassInfo* language = domain_->findClass(names::LANGUAGE_MGR)) {
        const char* keys[2] = {"mainBar.SmallMapBar.FullScreenBtnTip", "mainBar.SmallMapBar.NormalScreenBtnTip"};
        for (int i = 0; i < 2; ++i) {
            // Each text is fetched on its own, and one that fails stays empty and is left out of
            // the comparison below. The styles can still match without either.
            try {
                std::vector<rt::Value> args{rt::Value(keys[i])};
                rt::Value v = language->callStatic("GetTranslation", args);
                if (v.isText()) tips[i] = *v.text();
            } catch (const std::exception&) {
                rt::traceFailureOnce(std::string("city HUD: no translation of ") + keys[i]);
            }
        }
    }
    // The click may have hit a part inside the button, so the parents are tried too, up to the
    // stage.
    for (auto* o = dynamic_cast<rt::DisplayObject*>(e.target()); o && o != stage_.get(); o = o->parent()) {
        const std::string style = styleOf(*o);
        bool match = style == "smallMap.FullScreenMC" || style == "tasktracebar.FullScreenButton" ||
                     style == "tasktracebar.QuitFullScreenButton";
        if (!match && (!tips[0].empty() || !tips[1].empty()) && o->has("tipData")) {
            rt::Value tip = o->get("tipData");
            match = tip.isText() && ((!tips[0].empty() && *tip.text() == tips[0]) || (!tips[1].empty() && *tip.text() == tips[1]));
        }
        if (match) {
            // Stopped while still in the capture phase at the stage, so the host's own button does
            // not get the click and clean mode is toggled in place of its action.
            e.stopImmediatePropagation();
            setClean(!clean_);
            layout();
            return;
        }
    }
}

void AndroidCityHud::setClean(bool on) {
    // Entering clean mode opens its chat and leaving closes it. Nothing is hidden here: that
    // happens in the next layout, which the click handlers ask for right after this call.
    clean_ = cleanChatOpen_ = on;
    if (!on) {
        restoreChat();
        // Put back by hand because the task view was hidden directly, outside cleanHidden_.
        if (auto view = cleanTaskView_.lock()) view->setVisible(taskWasVisible_);
        cleanTaskView_.reset();
        cleanHidden_.restoreAll();
    }
    if (onCleanChanged_) onCleanChanged_(on);
}

void AndroidCityHud::onDisplayChange(rt::Event& e, bool added) {
    auto* object = dynamic_cast<rt::DisplayObject*>(e.target());
    if (!object || disposed_) return;
    // Only windows lead to a new layout, since they decide which buttons are hidden; other objects
    // go to `fixes_` alone.
    if (trackDialogs(*object, added)) requestLayout();
    fixes_->onDisplayChange(*object, added);
}

// A window often arrives wrapped (a dimmed screen with the frame on top, as the market
// does): only the wrapper is announced, so the frames inside it are looked for too.
bool AndroidCityHud::trackDialogs(rt::DisplayObject& object, bool added) {
    if (!dialogClass_) return false;
    bool found = false;
    if (object.is(dialogClass_->name())) {
        // The map does not keep a window alive, so an entry can outlive its window;
        // openDialogBounds() drops such entries.
        if (added)
            dialogs_[&object] = object.sharedSelf();
        else
            dialogs_.erase(&object);
        found = true;
    }
    // The call stands before `|| found` on purpose. The other way round, the first window found
    // would keep the remaining children from being visited.
    if (object.isContainer())
        for (const auto& child : static_cast<rt::DisplayObjectContainer&>(object).children())
            found = trackDialogs(*child, added) || found;
    return found;
}

std::vector<rt::RectF> AndroidCityHud::openDialogBounds() {
    const double W = stage_->stageWidth(), H = stage_->stageHeight();
    std::vector<rt::RectF> open;
    for (auto it = dialogs_.begin(); it != dialogs_.end();) {
        auto dialog = it->second.lock();
        if (!dialog) {
            // erase() returns the next entry, so the loop carries on without touching the removed
            // one.
            it = dialogs_.erase(it);
            continue;
        }
        ++it;
        if (!drawn(dialog.get())) continue;
        const rt::RectF d = stageBounds(*dialog);
        // Windows wholly off the stage, or just touching its edge from outside, are left out and
        // hide no button.
        if (!(d.right() > 0 && d.x < W) || d.bottom() <= 0 || d.y >= H) continue;
        open.push_back(d);
    }
    return open;
}

bool AndroidCityHud::dialogCovers(const rt::RectF& area) {
    if (disposed_ || area.isEmpty()) return false;
    for (const rt::RectF& d : openDialogBounds())
        if (area.intersects(d)) return true;
    return false;
}

void AndroidCityHud::hideButtonsUnderDialogs() {
    for (const rt::RectF& d : openDialogBounds()) {
        for (int i = 0; i < 5; ++i) {
            rt::Sprite& b = *buttons_[size_t(i)];
            // In clean mode the clean button stays even under a window, so the way back to the
            // full interface remains in reach.
            if (!b.visible() || (i == CLEAN && clean_)) continue;
            if (stageBounds(b).intersects(d)) b.setVisible(false);
        }
    }
}

void AndroidCityHud::dispose() {
    if (disposed_) return;
    // Set before anything else, so layout requests and presses that arrive during the clean-up
    // return at once and a second call does nothing.
    disposed_ = true;
    afterLayout_ = nullptr;
    if (fixes_) fixes_->dispose();
    if (refresh_) refresh_->stop();
    if (sceneRefresh_) sceneRefresh_->stop();
    // The host gets its state back in the same steps as on leaving clean mode and the city, but
    // without a call to onCleanChanged_.
    restoreChat();
    if (auto view = cleanTaskView_.lock()) view->setVisible(taskWasVisible_);
    cleanTaskView_.reset();
    panelHidden_.restoreAll();
    cleanHidden_.restoreAll();
    giveArrowBack();
    // Cleared before the HUD leaves the stage, so its own removal is not reported to
    // onDisplayChange().
    stageListeners_.clear();
    sceneListeners_.clear();
    frameListener_.remove();
    if (refresh_) refresh_->removeAllEventListeners();
    if (sceneRefresh_) sceneRefresh_->removeAllEventListeners();
    if (parent()) parent()->removeChild(sharedSelf());
}

VORNA_DEFINE_CLASS(AndroidCityHud, "AndroidCityHud") {}

} // namespace performance
