#pragma once
// The scene on screen: it follows "SWITCH_SCENE" of the notification manager and keeps
// the type and the container of the current scene for whoever asks by name.
#include "runtime/display/sprite.h"
#include "runtime/events/event_dispatcher.h"

#include <map>
#include <memory>
#include <string>

namespace zeltu {

class SceneManager : public rt::EventDispatcher {
    VORNA_OBJECT(SceneManager, rt::EventDispatcher)
public:
    static std::shared_ptr<SceneManager> instance();
    // Half the width of a scene's name plate at the top centre, its end diamonds included.
    static constexpr double TITLE_PLATE_HALF_WIDTH = 127;

    // Puts the scenes into `holder` and starts following the notifications.
    void setup(const std::shared_ptr<rt::DisplayObjectContainer>& holder);
    // Shows the scene of the type; a type it has no scene for is ignored.
    void switchTo(const std::string& type);
    // Scenes are painted at the stage's size; a new size paints the current one again.
    void resize(int width, int height);

    const std::string& currentType() const { return currentType_; }
    rt::DisplayObjectPtr currentScene() const { return current_; }
    // The Turkish name shown on the scene's plate.
    static std::string titleOf(const std::string& type);
    static bool knows(const std::string& type);

private:
    std::shared_ptr<rt::Sprite> build(const std::string& type);

    std::weak_ptr<rt::DisplayObjectContainer> holder_;
    std::map<std::string, std::shared_ptr<rt::Sprite>> scenes_;
    std::shared_ptr<rt::Sprite> current_;
    std::string currentType_;
    rt::ListenerHandle switchListener_;
    int width_ = 1000, height_ = 600;
};

} // namespace zeltu
