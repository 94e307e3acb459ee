/*
 * Draws a folding settings panel over the host game, but waits until the game is ready before
 * reaching into it. Being added to the stage starts a timer whose ticks look for the game's
 * classes and its tool bar; the tick that finds them sets attached_, creates the city HUD and
 * draws the panel. After that, a changed setting, fold state or stage size goes through redraw(),
 * which discards the buttons and builds them again from current values. The HUD calls back on
 * clean mode and after its layouts, and both results meet in applyVisibility(). Leaving the stage
 * stops the timer and disposes of the HUD.
 */
#include "performance/AndroidPerformance.h"

#include "performance/AndroidCityHud.h"
#include "performance/host_lookup.h"
#include "performance/host_names.h"
#include "performance/panel_texts.h"

#include "runtime/display/input_events.h"
#include "runtime/display/shape.h"
#include "runtime/display/stage.h"
#include "runtime/io/files.h"
#include "runtime/modules/code_loader.h"
#include "runtime/modules/container.h"
#include "runtime/platform/runtime_facts.h"
#include "runtime/store/key_value_store.h"
#include "runtime/text/text_field.h"
#include "runtime/text/text_format.h"

#include <cmath>

namespace performance {

namespace {
// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
double roundHalfUp(double v) { return std::floor(v + 0.5); }
} // namespace

AndroidPerformance::AndroidPerformance() {
    ownListeners_ += addEventListener(rt::Event::ADDED_TO_STAGE, [this](rt::Event& e) {
        // The target check keeps stage events of child buttons, which redraw() adds and removes,
        // from starting or stopping the panel.
        if (e.target() == this) start();
    });
    ownListeners_ += addEventListener(rt::Event::REMOVED_FROM_STAGE, [this](rt::Event& e) {
        if (e.target() == this) stop();
    });
}

// The tick listener captures a raw this, so it must be gone before the object is, even if
// something else still holds the timer.
AndroidPerformance::~AndroidPerformance() {
    if (poll_) {
        poll_->stop();
        poll_->removeAllEventListeners();
    }
}

void AndroidPerformance::start() {
    if (started_) return;
    started_ = true;
    domain_ = rt::DefinitionSpace::sharedPtr();
    loadTextFix();
    stageListeners_ += stage()->addEventListener(rt::Event::RESIZE, [this](rt::Event&) { redraw(); });
    // The search for the game ends after about a minute: 120 ticks of 500 ms.
    poll_ = rt::Timer::create(POLL_MS, POLL_REPEATS);
    poll_->addEventListener(rt::TimerEvent::TIMER, [this](rt::Event&) { attachTick(); });
    poll_->start();
}

void AndroidPerformance::loadTextFix() {
    try {
        rt::FileRef file = rt::FileRef::install(std::string(TEXT_FIX_MODULE) + rt::kModuleExtension);
        if (!file.exists()) return;
        rt::ByteArray bytes = file.readAll();
        textFix_ = std::make_shared<rt::CodeLoader>(TEXT_FIX_MODULE);
        textFix_->setName("vuskAndroidYazi");
        // A refused or broken file is an optional piece missing, not an error to report.
        for (const char* type : {rt::ErrorEvent::IO_ERROR, rt::ErrorEvent::SECURITY_ERROR})
            textFix_->contentLoaderInfo()->addEventListener(type, [](rt::Event&) {});
        // The loader hangs on the stage rather than on the panel, so hiding the panel in
        // applyVisibility() does not hide it as well.
        stage()->addChild(textFix_);
        rt::LoadContext context = rt::LoadContext::childOfShared(true);
        context.moduleName = TEXT_FIX_MODULE;
        textFix_->loadBytes(bytes.bytes(), std::move(context));
    } catch (const std::exception&) {
        // The text fixes are optional.
    }
}

// Each condition that is not met yet just returns, leaving the work to the next tick. attached_ is
// set once all of them hold and makes later ticks do nothing.
void AndroidPerformance::attachTick() {
    if (attached_ || !stage() || !domain_) return;
    // These classes are looked up by name here, in redraw() and in toggle(), so all four must be
    // defined before the panel attaches.
    for (const char* name : {names::MAIN_TOOL_BAR, names::LANGUAGE_MGR, names::SHARED_MANAGER, names::NOTIFICATION_MANAGER})
        if (!domain_->hasDefinition(name)) return;
    if (!hostStatic(*domain_, names::MAIN_TOOL_BAR, "ISINIT").toBool()) return;
    auto toolBar = hostDisplay(*domain_, names::MAIN_TOOL_BAR);
    // A tool bar that exists but is not on this stage does not count as ready.
    if (!toolBar || toolBar->stage() != stage()) return;
    attached_ = true;
    poll_->stop();
    // Only a stored "low" is applied; with "medium" or nothing stored, the stage keeps the quality
    // it already has.
    if (storedQuality() == "low") stage()->setQuality("low");
    // The HUD is owned by this object and keeps these callbacks, so a strong pointer in them would
    // form a cycle and neither would be freed.
    std::weak_ptr<AndroidPerformance> weak = self<AndroidPerformance>();
    cityHud_ = AndroidCityHud::create(
        stage()->self<rt::Stage>(), domain_,
        [weak] {
            auto me = weak.lock();
            return me ? me->currentLanguage() : std::string("en");
        },
        [weak](bool clean) {
            if (auto me = weak.lock()) {
                me->cleanHidden_ = clean;
                me->applyVisibility();
            }
        });
    cityHud_->setAfterLayout([weak] {
        if (auto me = weak.lock()) me->followDialogs();
    });
    // Needs attached_ to be true already, since redraw() returns at once without it.
    redraw();
}

void AndroidPerformance::followDialogs() {
    if (!stage() || !cityHud_) return;
    dialogHidden_ = cityHud_->dialogCovers(getBounds(stage()));
    applyVisibility();
}

void AndroidPerformance::applyVisibility() {
    // The two reasons to hide are kept apart so that closing a dialog does not bring the panel
    // back during clean mode, nor the other way round.
    setVisible(!cleanHidden_ && !dialogHidden_);
}

std::string AndroidPerformance::currentLanguage() const {
    std::string code;
    if (domain_ && domain_->hasDefinition(names::LANGUAGE_MGR)) {
        try {
            rt::ClassInfo* mgr = domain_->findClass(names::LANGUAGE_MGR);
            // The game is asked to translate one fixed key, and the language is recognised from
            // the title it returns. An exception leaves code empty, which leads to the fallbacks
            // below.
            std::vector<rt::Value> args{rt::Value("setting.SettingFrame.title")};
            if (mgr) code = languageOfTitle(mgr->callStatic("GetTranslation", args).toString());
        } catch (const std::exception&) {
        }
    }
    if (code.empty()) {
        rt::Value param;
        if (rt::Stage* st = stage(); st && st->numChildren() > 0)
            if (auto info = rt::LoaderInfo::of(st->getChildAt(0).get()))
                param = info->parameters()->get("vuskLanguage");
        code = param.isText() && !param.text()->empty() ? *param.text() : rt::RuntimeFacts::instance().language();
    }
    return languageCode(code);
}

double AndroidPerformance::panelScale() const {
    const double w = stage() ? stage()->stageWidth() : 0;
    // The width limit wins on narrow, dense screens: 720 pixels at 480 dpi gives min(2.25, 3) =
    // 2.25. Since the open panel is 276 units wide and the scale is at most width / 320, it always
    // fits the stage.
    return std::min(w / 320, std::max(1.0, rt::RuntimeFacts::instance().screenDpi() / 160));
}

std::shared_ptr<rt::KeyValueStore> AndroidPerformance::store() const {
    if (store_) return store_;
    try {
        store_ = rt::KeyValueStore::getLocal(STORE_NAME, "/");
    } catch (const std::exception&) {
        // A failed opening is not remembered, so the next call tries again.
        store_.reset();
    }
    return store_;
}

std::string AndroidPerformance::storedQuality() const {
    auto kv = store();
    if (!kv) return {};
    rt::Value q = kv->data()->get(QUALITY_KEY);
    // Anything but the two values written here counts as nothing stored.
    if (q.isText() && (*q.text() == "low" || *q.text() == "medium")) return *q.text();
    return {};
}

void AndroidPerformance::redraw() {
    if (!attached_ || !stage()) return;
    rt::Value settings = hostStatic(*domain_, names::SHARED_MANAGER);
    for (auto& b : buttons_) removeChild(b);
    buttons_.clear();
    // Without a settings object the panel stays empty, because the old buttons are already
    // removed.
    if (!settings.isObject() && !settings.isMap()) return;
    // The game viewport and the game's layers come after the module host: the panel is
    // kept above them (the city HUD puts itself above the panel in turn).
    rt::DisplayObject* top = this;
    while (top->parent() && top->parent() != stage()) top = top->parent();
    if (top->parent() == stage() && stage()->getChildIndex(top->sharedSelf()) != stage()->numChildren() - 1)
        stage()->setChildIndex(top->sharedSelf(), stage()->numChildren() - 1);
    const PanelTexts& t = panelTexts(currentLanguage());
    const double scale = panelScale();
    const double width = (panelOpen ? 276 : 130) * scale;
    const double height = 48 * scale;
    // With a stage 1080 wide and scale 2.625, the open panel is 724.5 wide, so x is 177.75,
    // rounded to 178.
    setX(roundHalfUp((stage()->stageWidth() - width) / 2));
    setY(roundHalfUp(30 * scale));
    if (!panelOpen) {
        addButton(t[0], 0, width, height, scale, [this] {
            panelOpen = true;
            redraw();
        });
        return;
    }
    auto onOff = [&](const char* member) { return settings.get(member).toBool() ? t[3] : t[4]; };
    addButton(std::string(t[1]) + " · " + onOff("allowSceneEffect"), 0, width, height, scale,
              [this] { toggle("allowSceneEffect"); });
    addButton(std::string(t[2]) + " · " + onOff("allowAttactedEffect"), height, width, height, scale,
              [this] { toggle("allowAttactedEffect"); });
    addButton(std::string(t[6]) + " · " + (storedQuality() == "low" ? t[8] : t[7]), 2 * height, width, height, scale,
              [this] { toggleQuality(); });
    addButton(t[5], 3 * height, width, height, scale, [this] {
        panelOpen = false;
        redraw();
    });
}

void AndroidPerformance::addButton(const std::string& text, double y, double width, double height, double scale,
                                   std::function<void()> onClick) {
    auto button = std::make_shared<rt::Sprite>();
    button->setButtonMode(true);
    button->setUseHandCursor(true);
    button->setTabEnabled(true);
    button->setMouseChildren(false);
    button->setY(y);
    button->setAccessibilityName(text);
    auto back = std::make_shared<rt::Shape>();
    back->graphics().beginFill(0x20190F, 0.92);
    // Rows are placed a full height apart, so drawing the plate 2 * scale shorter leaves the gap
    // between them.
    back->graphics().drawRoundRect(0, 0, width, height - 2 * scale, 12 * scale, 12 * scale);
    back->graphics().endFill();
    button->addChild(back);
    auto label = rt::TextField::create();
    label->setSelectable(false);
    label->setMouseEnabled(false);
    label->setWidth(width);
    label->setHeight(height);
    label->setY(10 * scale);
    auto format = rt::TextFormat::create();
    format->font = "_sans";
    format->size = 15 * scale;
    format->bold = true;
    format->color = 0xFFE2A3;
    format->align = rt::TextAlign::Center;
    label->setDefaultTextFormat(format);
    label->setText(text);
    // The default format applies to text set after it, so the text is set again for the smaller
    // size. There is one step down, from 15 to 12; a closed panel at scale 2 allows 260 - 16 = 244
    // pixels before it is taken.
    if (label->textWidth() > width - 8 * scale) {
        format->size = 12 * scale;
        label->setDefaultTextFormat(format);
        label->setText(text);
    }
    button->addChild(label);
    button->addEventListener(rt::MouseEvent::CLICK, [onClick = std::move(onClick)](rt::Event&) { onClick(); });
    addChild(button);
    buttons_.push_back(std::move(button));
}

void AndroidPerformance::toggle(const std::string& member) {
    if (!domain_) return;
    rt::Value settings = hostStatic(*domain_, names::SHARED_MANAGER);
    if (!settings.isObject() && !settings.isMap()) return;
    settings.set(member, !settings.get(member).toBool());
    // This setting is also announced to the game with an event, sent for switching on as well as
    // off. If the event class or dispatcher is not found, the setting is still flipped and saved.
    if (member == "allowSceneEffect") {
        rt::ClassInfo* eventClass = domain_->findClass(names::BATTLE_EVENT);
        auto dispatcher = hostStatic(*domain_, names::NOTIFICATION_MANAGER).as<rt::EventDispatcher>();
        if (eventClass && dispatcher) {
            std::vector<rt::Value> args{rt::Value(names::SCENE_EFFECT_CLOSE), rt::Value(nullptr)};
            auto event = std::dynamic_pointer_cast<rt::Event>(eventClass->construct(args));
            if (event) dispatcher->dispatchEvent(event);
        }
    }
    rt::Value save = settings.get("save");
    if (save.isFunction()) save.call({});
    redraw();
}

void AndroidPerformance::toggleQuality() {
    auto kv = store();
    if (!kv || !stage()) return;
    // Nothing stored counts as not low, so the first press stores "low" and the next one "medium".
    const bool low = storedQuality() != "low";
    kv->data()->set(QUALITY_KEY, low ? "low" : "medium");
    try {
        kv->flush();
    } catch (const std::exception&) {
        // The stage still changes for this run.
    }
    stage()->setQuality(low ? "low" : "medium");
    redraw();
}

void AndroidPerformance::stop() {
    if (poll_) poll_->stop();
    // dispose() comes before the pointer is dropped, because another holder could keep the HUD
    // alive after reset().
    if (cityHud_) cityHud_->dispose();
    cityHud_.reset();
    stageListeners_.clear();
    if (poll_) poll_->removeAllEventListeners();
    started_ = false;
}

VORNA_DEFINE_CLASS(AndroidPerformance, "AndroidPerformance") {
    cls.constructor<>();
}

} // namespace performance
