#pragma once
// The text-fix module's document class. The host game sizes its texts for a 1000 x 600
// web page; scaled into a phone's dense screen, its smallest ones get hard to read. Every
// text field inside the game viewport whose text is drawn below the readable minimum gets
// the minimum, as far as the field's box has room for it. The game rewrites its texts (and their formats with them) whenever it
// likes, so the known fields are looked at again at the end of every frame, before drawing.
#include "runtime/display/sprite.h"
#include "runtime/text/text_field.h"

#include <map>
#include <memory>

namespace yazi {

class AndroidYazi : public rt::Sprite {
    VORNA_OBJECT(AndroidYazi, rt::Sprite)
public:
    // The game viewport of the stage reference, a direct child of the stage on phones.
    static constexpr const char* VIEWPORT_NAME = "vuskAndroidGameViewport";

    AndroidYazi();
    ~AndroidYazi() override;

    // Looks at every known field once; returns how many it raised.
    int refresh();
    size_t knownFields() const { return fields_.size(); }

private:
    struct Room {
        double width, height;
    };
    void start();
    void stop();
    void collect(rt::DisplayObject& object);
    bool insideViewport(const rt::DisplayObject& object) const;
    bool raise(rt::TextField& field);
    static Room roomOf(const rt::TextField& field);

    std::map<const rt::TextField*, std::weak_ptr<rt::TextField>> fields_;
    rt::ListenerGroup stageListeners_;
    rt::ListenerGroup ownListeners_;
    rt::Stage* watched_ = nullptr;
};

} // namespace yazi
