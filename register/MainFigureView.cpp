/*
 * Runs character creation from the first random hero to the continuation that follows
 * registration. build() creates the parts, then picks a head, and the name is drawn for that
 * head's sex. A confirmed name passes the local check, goes out as one request, and its answer
 * either reopens the form or leads through onRegistered and onNoviceStored to the continuation.
 * The flags registering_, registered_ and disposed_ decide which of these steps may still act, and
 * the account map carries the skip choice into the request.
 */
#include "register/MainFigureView.h"

#include "loader/LoaderManagerII.h"
#include "loader/data/LoaderInfo.h"
#include "loader/data/LoaderPriority.h"
#include "loading/MaxLoading.h"
#include "manager/DesktopManager.h"
#include "manager/ExternalInterfaceManager.h"
#include "manager/LanguageMgr.h"
#include "manager/NamesLibManager.h"
#include "register/HeroTable.h"
#include "register/NameRules.h"
#include "register/RegisterRequest.h"
#include "register/RegisterUIConfig.h"
#include "runtime/display/input_events.h"
#include "runtime/display/stage.h"
#include "runtime/util/text.h"
#include "runtime/util/trace.h"
#include "ui/ComponentFactory.h"
#include "ui/ComponentSetting.h"
#include "utils/ObjectUtils.h"

namespace creation {

using instance::ComponentFactory;

namespace {

std::string style(const char* name) { return std::string(RegisterUIConfig::PREFIX) + name; }
std::string art(const std::string& name) { return std::string(MainFigureView::ART) + name; }

// An answer may arrive as bytes or as a plain value; a null one becomes empty text.
std::string contentText(const rt::Value& content) {
    if (auto bytes = content.bytes()) return bytes->toString();
    return content.isNullish() ? std::string() : content.toString();
}

} // namespace

// Building is a separate step because build() calls shared_from_this, which works only once a
// shared_ptr owns the view, so not yet in the constructor.
std::shared_ptr<MainFigureView> MainFigureView::create(rt::MapPtr account, std::function<void()> continuation,
                                                       NameChosenStore storeNameChosen) {
    auto view = std::make_shared<MainFigureView>(std::move(account), std::move(continuation), std::move(storeNameChosen));
    view->build();
    return view;
}

// A null account is replaced by an empty map, so the other methods can use account_ without a
// test.
MainFigureView::MainFigureView(rt::MapPtr account, std::function<void()> continuation,
                               NameChosenStore storeNameChosen)
    : account_(account ? std::move(account) : std::make_shared<rt::ValueMap>()),
      continuation_(std::move(continuation)), storeNameChosen_(std::move(storeNameChosen)) {}

MainFigureView::~MainFigureView() = default;

std::string MainFigureView::textOf(const std::string& key) {
    // A key without a translation shows nothing, never the key itself.
    return manager::LanguageMgr::GetTranslation(key);
}

// Runs the creating call and casts its result to T. A null result, an object of another type and a
// std::exception are all traced and give null, so each part made this way has to be tested before
// use.
template <typename T>
std::shared_ptr<T> MainFigureView::make(const std::function<rt::ObjectPtr()>& create, const char* what) {
    // Missing art leaves its place empty; the rest of the screen still works.
    try {
        auto made = std::dynamic_pointer_cast<T>(create());
        if (!made) rt::trace("MainFigureView", std::string("no ") + what);
        return made;
    } catch (const std::exception& e) {
        rt::trace("MainFigureView", std::string(what) + ": " + e.what());
        return nullptr;
    }
}

void MainFigureView::build() {
    auto& factory = ComponentFactory::Instance();
    auto bitmap = [&](const std::string& link) {
        return make<rt::DisplayObject>([&] { return factory.creatBitmap(link); }, link.c_str());
    };
    // The arguments are copied into the returned function, which therefore does not depend on the
    // caller's array.
    auto custom = [&](const std::string& name, rt::Args args = {}) {
        return [&factory, name, args = std::vector<rt::Value>(args.begin(), args.end())] {
            return factory.creatCustomObject(name, args);
        };
    };
    auto component = [&](const std::string& name) {
        return [&factory, name] { return factory.creatComponentByStylename(name); };
    };
    // The view owns the heads and the heads own their click handlers, so a strong pointer in a
    // handler would close a cycle and keep the view alive.
    std::weak_ptr<MainFigureView> weak = std::static_pointer_cast<MainFigureView>(shared_from_this());

    back_ = bitmap(art("Back"));
    hint1_ = bitmap(art("Back01"));
    hint2_ = bitmap(art("Back02"));
    figureBg_ = make<rt::DisplayObject>(custom(art("MainFigureBg")), "figure background");
    confirm_ = make<ui::BaseButton>(component(style("ConfirmBtn")), "confirm button");
    headContainer_ = std::make_shared<rt::Sprite>();
    headContainer_->setX(50);
    for (int position = 1; position <= HeroTable::COUNT; ++position) {
        const int index = position - 1;
        // The handler holds the index because the head itself does not exist yet; it is looked up
        // in heads_ at the click. Position 1, for example, is index 0 and carries head id 2.
        auto onClick = rt::Value::function("clickHead", [weak, index](rt::Args) {
            if (auto self = weak.lock()) self->clickHead(self->heads_[size_t(index)]);
            return rt::Value();
        });
        const rt::Value args[] = {rt::Value(HeroTable::headAt(position)), onClick};
        auto head = make<HeadComp>(custom(style(("HeadComp" + std::to_string(position)).c_str()), args), "head");
        heads_[size_t(index)] = head;
        if (head) headContainer_->addChild(head);
    }
    tipBg_ = make<rt::DisplayObject>(component(style("commonTipBg")), "tip background");
    tipText_ = make<ui::FilterFrameText>(component(style("commonTipText")), "tip text");
    dice_ = make<ui::BaseButton>(component(style("ShaiziBtn")), "dice button");
    nameField_ = make<ui::FilterFrameText>(component(style("ReNameTxt")), "name field");
    describe_ = make<ui::FilterFrameText>(component(style("DescribeTxt")), "description line");
    nameBg_ = make<rt::DisplayObject>(custom(art("figureNameBg")), "name background");
    if (describe_) describe_->setMouseEnabled(false);
    showMessage(textOf(DESCRIBE_KEY), 2);

    // The order of this list is the drawing order: the background lies lowest and the description
    // line on top.
    for (const rt::DisplayObjectPtr& part :
         std::initializer_list<rt::DisplayObjectPtr>{back_, hint1_, hint2_, figureBg_, headContainer_, confirm_,
                                                     tipText_, dice_, nameBg_, nameField_, describe_})
        if (part) addChild(part);
    placeNetHints();

    // The resting heights must be read before the first clickHead, which places the titles from
    // them. Titles 1, 3 and 5 use slots 0, 1 and 2.
    for (int n = 0; n < 3; ++n)
        if (auto* t = title(n * 2 + 1)) titleY_[size_t(n)] = t->y();
    // The calling plates choose their calling, keeping the chosen hero's sex.
    for (int n = 1; n <= 5; n += 2)
        if (auto* plate = dynamic_cast<rt::Sprite*>(title(n))) {
            plate->setButtonMode(true);
            // With its children out of mouse handling, the plate itself is the target of the
            // click.
            plate->setMouseChildren(false);
            listeners_ += plate->addEventListener(rt::MouseEvent::CLICK, [this, n](rt::Event&) { chooseCalling(n); });
        }

    skip_ = std::make_shared<SkipControl>();
    placeSkipControl();
    addChild(skip_);
    // The choice starts as not skipped. The control and its tick are also put in the account, so
    // code holding the map can reach them.
    account_->set("tamrelSkipNovice", rt::Value(false));
    account_->set("tamrelSkipControl", rt::Value(skip_));
    account_->set("tamrelSkipMark", rt::Value(skip_->tickPtr()));

    rt::RandomSource& random = random_ ? *random_ : rt::systemRandom();
    // The number indexes heads_ directly, so it has to stay within 0 to 5.
    int first = int(random.nextInt(0, HeroTable::COUNT));
    if (heads_[size_t(first)]) clickHead(heads_[size_t(first)]);
    // The head is chosen first because the name depends on its sex. Without a selected head the
    // name stays empty.
    setName(selected_ ? manager::NamesLibManager::newName(HeroTable::byHeadId(selected_->headId())->sex) : "");
    // The dice is shown only when the field really holds a name after this first draw.
    if (dice_) dice_->setVisible(nameField_ && !nameField_->text().empty());

    // The account entry is the state and the tick only mirrors it; registerName reads the entry,
    // not the tick.
    listeners_ += skip_->addEventListener(rt::MouseEvent::CLICK, [this](rt::Event&) {
        bool skip = !account_->get("tamrelSkipNovice").toBool();
        account_->set("tamrelSkipNovice", rt::Value(skip));
        skip_->tick()->setVisible(skip);
    });
    if (dice_)
        listeners_ += dice_->addEventListener(rt::MouseEvent::CLICK, [this](rt::Event&) {
            if (!selected_) return;
            setName(manager::NamesLibManager::newName(HeroTable::byHeadId(selected_->headId())->sex));
        });
    if (confirm_) listeners_ += confirm_->addEventListener(rt::MouseEvent::CLICK, [this](rt::Event&) { registerName(); });
    if (nameField_) {
        listeners_ += nameField_->addEventListener(rt::KeyboardEvent::KEY_DOWN, [this](rt::Event& e) {
            // Keys typed into the name stay with the field and do not bubble to listeners further
            // up.
            e.stopPropagation();
            if (static_cast<rt::KeyboardEvent&>(e).keyCode == rt::keys::ENTER) registerName();
        });
        listeners_ += nameField_->addEventListener(rt::Event::CHANGE, [this](rt::Event&) { onNameChange(); });
    }
}

// Centres both hints on the background, one 30 below its top and one 30 above its bottom. On a
// background 1400 wide at x 0, a hint 400 wide gets x 500. Without a background the view's own
// size is used.
void MainFigureView::placeNetHints() {
    bool show = loading::MaxLoading::showNetTips;
    double top = back_ ? back_->y() : 0, left = back_ ? back_->x() : 0;
    double width = back_ ? back_->width() : VIEW_WIDTH, height = back_ ? back_->height() : VIEW_HEIGHT;
    if (hint1_) {
        hint1_->setVisible(show);
        hint1_->setX(left + (width - hint1_->width()) / 2);
        hint1_->setY(top + 30);
    }
    if (hint2_) {
        hint2_->setVisible(show);
        hint2_->setX(left + (width - hint2_->width()) / 2);
        hint2_->setY(top + height - 30 - hint2_->height());
    }
}

// Centres by the control's WIDTH constant, 70 above the bottom edge: y is 730 when the background
// is 800 high and starts at 0.
void MainFigureView::placeSkipControl() {
    double top = back_ ? back_->y() : 0, left = back_ ? back_->x() : 0;
    double width = back_ ? back_->width() : VIEW_WIDTH, height = back_ ? back_->height() : VIEW_HEIGHT;
    skip_->setX(left + (width - SkipControl::WIDTH) / 2);
    skip_->setY(top + height - 70);
}

// Gives null when the background is absent, is not a container or has no child of that name, so
// callers test the result.
rt::DisplayObject* MainFigureView::title(int n) const {
    auto* bg = dynamic_cast<rt::DisplayObjectContainer*>(figureBg_.get());
    return bg ? bg->getChildByName("title" + std::to_string(n)).get() : nullptr;
}

// Moves the selection to another head and brings the hero picture and the titles in line with it.
// Clicking the head already selected changes nothing, so its picture is not loaded again.
void MainFigureView::clickHead(const std::shared_ptr<HeadComp>& head) {
    if (!head || head == selected_ || disposed_) return;
    previous_ = selected_;
    // The old head shrinks and takes mouse input again, so it can be chosen later.
    if (previous_) previous_->setSelected(false);
    selected_ = head;
    head->setSelected(true);
    // The enlarged head is moved to the front so that its neighbours do not cover it.
    headContainer_->setChildIndex(head, headContainer_->numChildren() - 1);
    if (auto* bg = dynamic_cast<rt::DisplayObjectContainer*>(figureBg_.get())) {
        if (auto body = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(bg->getChildByName("bodyContainer"))) {
            // The former hero's picture is taken away first, so the new one does not pile up on
            // it.
            for (auto& old : body->children())
                utils::ObjectUtils::disposeObject(rt::Value(old));
            body->removeChildren();
            if (auto picture = make<rt::DisplayObject>(
                    [&] { return ComponentFactory::Instance().creatBitmap(art("RoleIcon_" + std::to_string(head->headId()))); },
                    "hero picture"))
                body->addChild(picture);
        }
    }
    // All titles return to their resting heights before one is raised, so repeated choices never
    // add up. Head id 4 has title 3, which uses slot 1 and stands 40 above that height.
    for (int n = 0; n < 3; ++n)
        if (auto* t = title(n * 2 + 1)) t->setY(titleY_[size_t(n)]);
    if (auto hero = HeroTable::byHeadId(head->headId()))
        if (auto* t = title(hero->title)) t->setY(titleY_[size_t(hero->title / 2)] - TITLE_RISE);
}

// Finds the head with the plate's title and the current sex, then selects it as a click would.
// With head 2 selected, sex 0, plate 5 matches heads 5 and 6 by title and takes 6 by sex. With no
// selection, sex 1 is assumed.
void MainFigureView::chooseCalling(int titleNumber) {
    if (registered_ || disposed_) return;
    auto current = selected_ ? HeroTable::byHeadId(selected_->headId()) : std::nullopt;
    const int sex = current ? current->sex : 1;
    for (auto& head : heads_) {
        auto hero = head ? HeroTable::byHeadId(head->headId()) : std::nullopt;
        if (hero && hero->title == titleNumber && hero->sex == sex) return clickHead(head);
    }
}

// Sets the name from code and remembers what the field then holds, so the next edit is compared
// with the name on show.
void MainFigureView::setName(const std::string& name) {
    if (!nameField_) return;
    nameField_->setText(name);
    textBeforeChange_ = nameField_->text();
    // Typing goes on at the end of the name.
    const int end = int(rt::codePointCount(textBeforeChange_));
    nameField_->setSelection(end, end);
}

// Frame 2 goes with the standing hint and frame 1 with errors and refusals.
void MainFigureView::showMessage(const std::string& text, int frame) {
    if (!describe_) return;
    describe_->setText(text);
    describe_->setFrame(frame);
}

// Puts the hint back first, so an earlier error disappears as soon as the player types. With the
// limit of 12 bytes, going from 12 to 13 is undone, while going from 14 to 13 is kept and becomes
// the new text to compare with.
void MainFigureView::onNameChange() {
    showMessage(textOf(DESCRIBE_KEY), 2);
    // Only a change that makes an over-long name longer is undone: a random name past the
    // limit must still be shortened by the player.
    const size_t bytes = NameRules::byteLength(nameField_->text());
    if (bytes > NameRules::MAX_LENGTH && bytes > NameRules::byteLength(textBeforeChange_)) {
        nameField_->setText(textBeforeChange_);
        nameField_->setSelection(int(rt::codePointCount(textBeforeChange_)), int(rt::codePointCount(textBeforeChange_)));
        // A refused keystroke is said, not swallowed.
        showMessage(textOf(REFUSED_KEY), 1);
    } else {
        textBeforeChange_ = nameField_->text();
    }
}

// Sends the name once it passes the local check. The flags allow one request at a time and none
// after success, whether the call comes from the button or the Enter key.
void MainFigureView::registerName() {
    if (registering_ || registered_ || disposed_ || !nameField_ || !selected_) return;
    std::string name = NameRules::fromField(nameField_->text());
    // registering_ is still false here, so the player can correct the name and confirm again.
    if (std::string failed = NameRules::check(name); !failed.empty()) {
        showMessage(textOf(failed), 1);
        return;
    }
    // An id outside 1 to 6 has no hero. This is settled before registering_ is raised, since no
    // answer would come to lower it.
    auto hero = HeroTable::byHeadId(selected_->headId());
    if (!hero) return;
    registering_ = true;
    if (confirm_) confirm_->setEnable(false);
    bool desktop = manager::DesktopManager::Instance().isDesktop();
    auto vars = RegisterRequest::variables(*account_, name, account_->get("tamrelSkipNovice").toBool(), *hero, desktop,
                                           rt::randomDouble());
    // The request does not keep the view alive; an answer that comes after its end finds nothing
    // to lock.
    std::weak_ptr<MainFigureView> weak = std::static_pointer_cast<MainFigureView>(shared_from_this());
    // The callback is kept because dispose() uses this same value to find the request and withdraw
    // it.
    requestCallback_ = loader::LoaderManagerII::completeCall([weak](const loader::LoaderInfoPtr&, const rt::Value& c) {
        if (auto self = weak.lock()) self->onRegisterAnswer(c);
    });
    auto onError = rt::Value::function("registerFailed", [weak](rt::Args) {
        if (auto self = weak.lock()) self->onRegisterFailed();
        return rt::Value();
    });
    loader::LoaderManagerII::instance().load(ui::ComponentSetting::REQUEST_PATH + RegisterRequest::ADDRESS,
                                             loader::LoaderInfo::TEXT_LOADER, loader::LoaderPriority::Priority_0,
                                             requestCallback_, {}, onError, {}, vars, "GET");
}

// Acts only while a request is pending, so a late or second answer is ignored. Success leaves the
// button disabled; any other answer lowers registering_ and enables it for another try.
void MainFigureView::onRegisterAnswer(const rt::Value& content) {
    if (!registering_ || disposed_) return;
    if (content.isNullish()) return onRegisterFailed();
    RegisterAnswer answer = RegisterRequest::read(contentText(content));
    if (answer.kind == RegisterAnswer::Kind::Success) return onRegistered();
    registering_ = false;
    if (confirm_) confirm_->setEnable(true);
    // A refusal shows its own message, even an empty one; only an answer that is no
    // answer at all gets the text of a failed request.
    showMessage(answer.kind == RegisterAnswer::Kind::Refusal ? answer.message : textOf(REQUEST_ERROR_KEY), 1);
}

// Shares the guard of onRegisterAnswer, so whichever of the two ends the request first is the one
// that counts.
void MainFigureView::onRegisterFailed() {
    if (!registering_ || disposed_) return;
    registering_ = false;
    if (confirm_) confirm_->setEnable(true);
    showMessage(textOf(REQUEST_ERROR_KEY), 1);
}

// Closes the form for good: registered_ blocks another registration and the whole view stops
// taking mouse input. The continuation waits until the progress has been stored.
void MainFigureView::onRegistered() {
    registering_ = false;
    registered_ = true;
    setMouseChildren(false);
    setMouseEnabled(false);
    const std::string site = account_->get("site").toString();
    manager::ExternalInterfaceManager::instance().setFirstLeave(site, account_->get("user").toString());
    if (auto request = PublisherNotice::request(*account_, PublisherNotice::readSetting(), rt::randomDouble())) {
        // The loader is held in a member so that it outlives this function. Nothing waits for its
        // result.
        notice_ = std::make_shared<rt::HttpLoader>();
        notice_->load(request);
    }
    std::weak_ptr<MainFigureView> weak = std::static_pointer_cast<MainFigureView>(shared_from_this());
    // The store may call back much later, so it gets a weak pointer too.
    auto stored = [weak] {
        if (auto self = weak.lock()) self->onNoviceStored();
    };
    if (storeNameChosen_) storeNameChosen_(account_, stored);
    else stored();
}

void MainFigureView::onNoviceStored() {
    if (disposed_) return;
    if (confirm_) confirm_->setVisible(false);
    // Takes the keyboard focus away from the stage's current holder, which may be the name field.
    if (rt::Stage* s = stage()) s->setFocus(nullptr);
    // The continuation is moved out before it runs. A second call then finds it empty, and if it
    // disposes this view, clearing continuation_ does not destroy the function being executed.
    if (auto next = std::exchange(continuation_, nullptr)) next();
}

// Takes the screen down once; further calls return at the top. disposed_ is set before anything
// else, so callbacks that arrive during the teardown do nothing.
void MainFigureView::dispose() {
    if (disposed_) return;
    disposed_ = true;
    listeners_.clear();
    continuation_ = nullptr;
    // Withdraws the request that is known by this callback.
    if (requestCallback_.isFunction()) loader::LoaderManagerII::instance().clearLoaderInfoByCompleteFunction(requestCallback_);
    requestCallback_ = rt::Value();
    for (auto& head : heads_)
        if (head) head->dispose();
    for (const rt::DisplayObjectPtr& part :
         std::initializer_list<rt::DisplayObjectPtr>{back_, hint1_, hint2_, figureBg_, confirm_, tipBg_, tipText_, dice_,
                                                     nameBg_, nameField_, describe_})
        if (part) utils::ObjectUtils::disposeObject(rt::Value(part));
    // Detaches the children still left, such as the head container and the skip control.
    removeChildren();
    selected_.reset();
    previous_.reset();
    utils::ObjectUtils::removeFromParent(this);
}

VORNA_DEFINE_CLASS(MainFigureView, "register.MainFigureView") {
    cls.implements(ui::IManualSize::NAME).method("dispose", &MainFigureView::dispose);
}

} // namespace creation
