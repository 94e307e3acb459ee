#pragma once
// One layer of the stack: adds children on top, keeps the dimming and the invisible
// pointer-catching backgrounds just under the latest child that asked for each, and
// centres the children that asked to stay centred when the stage resizes.
#include "runtime/display/sprite.h"

#include <map>
#include <memory>
#include <vector>

namespace instance {

class SpriteLayer : public rt::Sprite {
    VORNA_OBJECT(SpriteLayer, rt::Sprite)
public:
    static constexpr int NONE_BLOCKGOUND = 0;
    static constexpr int BLCAK_BLOCKGOUND = 1;
    static constexpr int ALPHA_BLOCKGOUND = 2;
    static constexpr double BLACK_ALPHA = 0.6;
    static constexpr double CATCH_ALPHA = 0.001;

    SpriteLayer();
    ~SpriteLayer() override;

    virtual void addTolayer(const rt::DisplayObjectPtr& child, int background, int subContainer = 0);
    void setAutoClickTotop(bool on) { autoClickTotop_ = on; }
    // Centres the children whose keep-centred flag is set, on the stage reference's size.
    void centreKeptChildren();
    // The background rectangles, while they are shown (tests).
    rt::Sprite* blackBackground() const { return black_.get(); }
    rt::Sprite* catchBackground() const { return catcher_.get(); }

protected:
    // Where the child goes; the UI layer picks a sub-container.
    virtual void place(const rt::DisplayObjectPtr& child, int subContainer);

private:
    struct Watch {
        rt::ListenerHandle leave;
        rt::ListenerHandle press;
    };
    void childLeft(rt::DisplayObject* child);
    void arrange();
    void arrangeOne(std::shared_ptr<rt::Sprite>& rect, std::vector<std::weak_ptr<rt::DisplayObject>>& list,
                    bool black);
    std::shared_ptr<rt::Sprite> makeBackground(bool black);

    std::vector<std::weak_ptr<rt::DisplayObject>> blackList_, catchList_;
    std::shared_ptr<rt::Sprite> black_, catcher_;
    std::map<rt::DisplayObject*, Watch> watched_;
    bool autoClickTotop_ = false;
    rt::ListenerHandle resize_;
};

// The UI layer: four sub-containers, bottom first down, right, up, left.
class UISpriteLayer : public SpriteLayer {
    VORNA_OBJECT(UISpriteLayer, SpriteLayer)
public:
    static constexpr int UP_CONTAINER = 0;
    static constexpr int RIGHT_CONTAINER = 1;
    static constexpr int DOWN_CONTAINER = 2;
    static constexpr int LEFT_CONTAINER = 3;

    UISpriteLayer();
    std::shared_ptr<SpriteLayer> getContainerByType(int type) const;
    // The sub-container keeps the child's backgrounds, since the child lives there.
    void addTolayer(const rt::DisplayObjectPtr& child, int background, int subContainer = 0) override;

private:
    std::shared_ptr<SpriteLayer> up_, right_, down_, left_;
};

} // namespace instance
