/*
 * Builds the chat panel from styled pieces and keeps a short log of lines, rewritten whole into
 * one text field on every change. The send button and Enter both go through sendInput to sendText,
 * which trims, masks, stores and redraws. A piece that could not be made is passed over, so lines
 * are kept even with no field to show them. Others reach the bar through one shared slot, which is
 * empty until install fills it.
 */
#include "demo/game/ui/CityBars.h"
#include "demo/game/ui/Pieces.h"
#include "manager/FilterWordManager.h"
#include "runtime/display/input_events.h"

namespace zeltu {
namespace {

// The pointer is on the heap and never deleted, so the slot outlives the teardown of other statics
// at exit.
std::shared_ptr<ChatBar>& slot() {
    static auto* one = new std::shared_ptr<ChatBar>();
    return *one;
}

// Text of blanks alone gives "", which sendText takes as nothing to send.
std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    size_t a = text.find_first_not_of(blanks);
    if (a == std::string::npos) return {};
    size_t b = text.find_last_not_of(blanks);
    return text.substr(a, b - a + 1);
}

} // namespace

// What was said, over its background `back`.
class ChatOutputView : public rt::Sprite {
    VORNA_OBJECT(ChatOutputView, rt::Sprite)
public:
    rt::DisplayObjectPtr back;
};

std::shared_ptr<ChatBar> ChatBar::instance() {
    return slot();
}

void ChatBar::install(std::shared_ptr<ChatBar> bar) {
    slot() = std::move(bar);
}

ChatBar::ChatBar() {
    setName("chatBar");
    auto output = std::make_shared<ChatOutputView>();
    output_ = output;
    output_->setName("chatOutPutView");
    addChild(output_);
    output->back = pieces::make("chat.Back", *output_, 0, 0);
    if (output->back) output->back->setName("back");
    outputField_ = pieces::make<rt::TextField>("chat.Output", *output_, 14, 14);
    if (outputField_) {
        outputField_->setMultiline(true);
        outputField_->setWordWrap(true);
    }

    input_ = std::make_shared<rt::Sprite>();
    input_->setName("chatInputView");
    input_->setY(156);
    addChild(input_);
    pieces::make("chat.InputBack", *input_, 0, 0);
    inputField_ = pieces::make<rt::TextField>("chat.Input", *input_, 8, 4);
    if (auto send = pieces::make<ui::BaseButton>("chat.SendBtn", *input_, 306, 0)) {
        send->addEventListener(rt::MouseEvent::CLICK, [this](rt::Event&) { sendInput(); });
    }
    if (inputField_)
        inputField_->addEventListener(rt::KeyboardEvent::KEY_DOWN, [this](rt::Event& e) {
            auto* key = dynamic_cast<rt::KeyboardEvent*>(&e);
            if (key && key->keyCode == rt::keys::ENTER) sendInput();
        });
    downBtn_ = pieces::make<ui::BaseButton>("chat.DownBtn", *this, 352, DOWN_BTN_Y);
    if (downBtn_)
        downBtn_->addEventListener(rt::MouseEvent::CLICK, [this](rt::Event&) {
            // Toggled first, so the next line turns the arrow by the new state.
            output_->setVisible(!output_->visible());
            pieces::pointUp(*downBtn_, !output_->visible(), DOWN_BTN_Y);
        });
    lines_.push_back("[Sistem] Vorna'ya hoş geldin!");
    show();
}

std::string ChatBar::sendText(const std::string& text) {
    std::string said = trimmed(text);
    if (said.empty()) return {};
    // Masking comes before the speaker is added, so the filter never sees the name, and the
    // returned text has no "[name] " in front.
    if (manager::FilterWordManager::hasSetup()) said = manager::FilterWordManager::filterWrod(said);
    std::string line = "[" + speaker_ + "] " + said;
    lines_.push_back(line);
    // With 8 lines, end - 7 is the second one, so only the oldest goes. The size check keeps end -
    // 7 from falling before begin.
    if (lines_.size() > MAX_LINES) lines_.erase(lines_.begin(), lines_.end() - MAX_LINES);
    show();
    return said;
}

void ChatBar::sendInput() {
    if (!inputField_) return;
    std::string text = inputField_->text();
    // Emptied before sending, so text of blanks alone is cleared from the field too.
    inputField_->setText("");
    sendText(text);
}

void ChatBar::show() {
    if (!outputField_) return;
    std::string all;
    for (auto& l : lines_) all += (all.empty() ? "" : "\n") + l;
    outputField_->setText(all);
}

VORNA_DEFINE_CLASS(ChatOutputView, "mainBar.chat.ChatOutputView") {
    cls.variable("back", &ChatOutputView::back);
}
VORNA_DEFINE_CLASS(ChatBar, "mainBar.ChatBar") {
    cls.staticAccessor("instance", [] { return rt::Value(rt::ObjectPtr(ChatBar::instance())); })
        .accessor("downBtn", &ChatBar::downBtn)
        .accessor("chatOutPutView", &ChatBar::chatOutPutView)
        .accessor("chatInputView", &ChatBar::chatInputView)
        .method("sendText", &ChatBar::sendText);
}

} // namespace zeltu
