#pragma once
// The city's bars. Each is reached by its qualified name and static `instance`, and keeps
// its parts as named children, so other modules can find and refit them.
#include "runtime/display/sprite.h"
#include "runtime/loop/timer.h"
#include "runtime/text/text_field.h"
#include "ui/controls/AbstractTextButton.h"
#include "ui/controls/BaseButton.h"

#include <memory>
#include <string>
#include <vector>

namespace zeltu {

// The scene buttons along the bottom edge; each sends "SWITCH_SCENE" with its scene type.
class MainToolBar : public rt::Sprite {
    VORNA_OBJECT(MainToolBar, rt::Sprite)
public:
    static inline bool ISINIT = false;
    static std::shared_ptr<MainToolBar> instance();
    // Makes the bar the one others find; none takes it away.
    static void install(std::shared_ptr<MainToolBar> bar);

    MainToolBar();
    // The button that switches to a scene type, or none.
    std::shared_ptr<ui::BaseButton> buttonFor(const std::string& sceneType) const;

private:
    std::vector<std::pair<std::string, std::shared_ptr<ui::BaseButton>>> buttons_;
};

// The chat: what was said above, the input line below; a sent line is masked by the word filter.
class ChatBar : public rt::Sprite {
    VORNA_OBJECT(ChatBar, rt::Sprite)
public:
    static constexpr size_t MAX_LINES = 7;
    static std::shared_ptr<ChatBar> instance();
    // Makes the bar the one others find; none takes it away.
    static void install(std::shared_ptr<ChatBar> bar);

    ChatBar();
    // Sends the text as the player's line; returns the line as shown (masked), or "" when
    // there was nothing to send.
    std::string sendText(const std::string& text);
    // What is shown, oldest first.
    const std::vector<std::string>& lines() const { return lines_; }
    void setSpeaker(std::string name) { speaker_ = std::move(name); }

    std::shared_ptr<ui::BaseButton> downBtn() const { return downBtn_; }
    std::shared_ptr<rt::Sprite> chatOutPutView() const { return output_; }
    std::shared_ptr<rt::Sprite> chatInputView() const { return input_; }
    std::shared_ptr<rt::TextField> inputField() const { return inputField_; }

private:
    void sendInput();
    void show();
    static constexpr double DOWN_BTN_Y = -8;

    std::shared_ptr<ui::BaseButton> downBtn_;
    std::shared_ptr<rt::Sprite> output_, input_;
    std::shared_ptr<rt::TextField> outputField_, inputField_;
    std::vector<std::string> lines_;
    std::string speaker_ = "Sen";
};

// The small map in the top right corner, with the scene's name and the connection's state.
class SmallMapBar : public rt::Sprite {
    VORNA_OBJECT(SmallMapBar, rt::Sprite)
public:
    static std::shared_ptr<SmallMapBar> instance();
    // Makes the bar the one others find; none takes it away.
    static void install(std::shared_ptr<SmallMapBar> bar);

    SmallMapBar();
    void setSceneName(const std::string& name);
    void setStatus(const std::string& status);
    std::string status() const;

private:
    std::shared_ptr<rt::TextField> sceneName_, status_;
};

// The task tracker on the right, with its fold arrow and the button to the task book, and
// below it, just above the main tool bar, the space map button.
class TaskTraceBar : public rt::Sprite {
    VORNA_OBJECT(TaskTraceBar, rt::Sprite)
public:
    static std::shared_ptr<TaskTraceBar> instance();
    // Makes the bar the one others find; none takes it away.
    static void install(std::shared_ptr<TaskTraceBar> bar);

    TaskTraceBar();
    std::shared_ptr<rt::Sprite> taskTraceView() const { return view_; }
    std::shared_ptr<ui::BaseButton> taskBtn() const { return taskBtn_; }
    std::shared_ptr<rt::Sprite> spaceMapButtonView() const { return spaceMapView_; }
    // Opens the task book window on the dynamic layer; its close button and Escape close it.
    void openTaskBook();
    void setFolded(bool folded);
    bool folded() const { return folded_; }
    bool isLoaded() const { return bool(view_); }

private:
    std::shared_ptr<rt::Sprite> view_, spaceMapView_;
    static constexpr double OPEN_HEIGHT = 150, FOLDED_HEIGHT = 38, HIDE_BTN_Y = 8;
    std::shared_ptr<ui::BaseButton> hideBtn_, taskBtn_;
    std::shared_ptr<rt::DisplayObject> list_, back_;
    std::weak_ptr<rt::DisplayObject> taskBook_;
    bool folded_ = false;
};

// The build queue in the top left corner: two works that move on by themselves.
class QueueBar : public rt::Sprite {
    VORNA_OBJECT(QueueBar, rt::Sprite)
public:
    static std::shared_ptr<QueueBar> instance();
    // Makes the bar the one others find; none takes it away.
    static void install(std::shared_ptr<QueueBar> bar);

    QueueBar();
    ~QueueBar() override;

private:
    void tick();
    struct Work {
        std::string name;
        double done;
        double perTick;
        std::shared_ptr<rt::TextField> line;
        std::shared_ptr<rt::Sprite> bar;
    };
    std::vector<Work> works_;
    std::shared_ptr<rt::Timer> timer_;
};

} // namespace zeltu
