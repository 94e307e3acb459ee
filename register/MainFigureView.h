#pragma once
// The character creation screen: six heroes, a random name the player may change, the
// skip-tutorial box and the confirm button that registers the character with the site.
#include "register/HeadComp.h"
#include "register/SkipControl.h"
#include "runtime/display/sprite.h"
#include "runtime/net/http.h"
#include "runtime/util/random.h"
#include "ui/controls/BaseButton.h"
#include "ui/text/FilterFrameText.h"
#include "utils/IManualSize.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace creation {

class MainFigureView : public rt::Sprite, public ui::IManualSize {
    VORNA_OBJECT(MainFigureView, rt::Sprite)
public:
    static constexpr const char* ART = "asset.mainloadingii.register.";
    static constexpr const char* DESCRIBE_KEY = "noviceII.node.AddUserNameFrame.describt01";
    // Said when a keystroke would take the name past its byte limit.
    static constexpr const char* REFUSED_KEY = "noviceII.node.AddUserNameFrame.describt04";
    static constexpr const char* REQUEST_ERROR_KEY = "noviceII.view.AddUserNameFrame.checkNickErrorEvent2";
    static constexpr double TITLE_RISE = 40;
    // viewRectangle reports this size as its fixed extent.
    static constexpr double VIEW_WIDTH = 1400, VIEW_HEIGHT = 800;

    // Records on the site that the account's name is chosen (the tutorial progress the game
    // loader keeps), then calls stored.
    using NameChosenStore = std::function<void(const rt::MapPtr& account, std::function<void()> stored)>;

    // Builds the screen; the continuation runs once the character exists and its progress is stored.
    static std::shared_ptr<MainFigureView> create(rt::MapPtr account, std::function<void()> continuation,
                                                  NameChosenStore storeNameChosen);
    MainFigureView(rt::MapPtr account, std::function<void()> continuation, NameChosenStore storeNameChosen);
    ~MainFigureView() override;

    // The rectangle is constant and not measured from the children, so moving a child past an edge
    // does not enlarge it; a layout change that needs more room must change the constants.
    rt::Rectangle viewRectangle() const override { return {0, 0, VIEW_WIDTH, VIEW_HEIGHT}; }
    void dispose();

    // The translation of a key, or the key itself when the table has no text for it.
    static std::string textOf(const std::string& key);
    // Draws the first hero's position; none means the system's source.
    static void setRandomSource(rt::RandomSource* random) { random_ = random; }

    void clickHead(const std::shared_ptr<HeadComp>& head);
    // A calling plate's click: the head of that calling (title 1, 3 or 5) and the same sex.
    void chooseCalling(int titleNumber);
    void registerName();

    const std::array<std::shared_ptr<HeadComp>, 6>& heads() const { return heads_; }
    const std::shared_ptr<HeadComp>& selectedHead() const { return selected_; }
    // This accessor and the raw-pointer ones below give no ownership: the result lasts only while
    // the view holds the control, and it is null while the member is unset.
    ui::FilterFrameText* nameField() const { return nameField_.get(); }
    ui::FilterFrameText* describeText() const { return describe_.get(); }
    ui::BaseButton* confirmButton() const { return confirm_.get(); }
    ui::BaseButton* diceButton() const { return dice_.get(); }
    SkipControl* skipControl() const { return skip_.get(); }
    rt::DisplayObject* figureBackground() const { return figureBg_.get(); }
    bool registering() const { return registering_; }

private:
    void build();
    // T appears only in the return type, so a call has to name it explicitly.
    template <typename T> std::shared_ptr<T> make(const std::function<rt::ObjectPtr()>& create, const char* what);
    void placeNetHints();
    void placeSkipControl();
    void setName(const std::string& name);
    void showMessage(const std::string& text, int frame);
    void onNameChange();
    void onRegisterAnswer(const rt::Value& content);
    void onRegisterFailed();
    void onRegistered();
    void onNoviceStored();
    rt::DisplayObject* title(int n) const;

    rt::MapPtr account_;
    std::function<void()> continuation_;
    NameChosenStore storeNameChosen_;
    rt::DisplayObjectPtr back_, hint1_, hint2_, figureBg_, nameBg_, tipBg_;
    std::shared_ptr<rt::Sprite> headContainer_;
    std::array<std::shared_ptr<HeadComp>, 6> heads_;
    std::shared_ptr<HeadComp> selected_, previous_;
    std::shared_ptr<ui::BaseButton> confirm_, dice_;
    std::shared_ptr<ui::FilterFrameText> tipText_, nameField_, describe_;
    std::shared_ptr<SkipControl> skip_;
    std::array<double, 3> titleY_{};
    std::string textBeforeChange_;
    bool registering_ = false;
    bool registered_ = false;
    bool disposed_ = false;
    rt::Value requestCallback_;
    rt::HttpLoaderPtr notice_;
    rt::ListenerGroup listeners_;
    static inline rt::RandomSource* random_ = nullptr;
};

} // namespace creation
