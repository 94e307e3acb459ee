#pragma once
// The ten fixed layers over the stage, reached by type number: placing, centring once
// and on resize, fade-in, blocking backgrounds, and the menu layer that closes its
// pop-ups on a press elsewhere.
#include "instance/SpriteLayer.h"
#include "runtime/core/class_builder.h"
#include "runtime/display/stage.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace instance {

class LayerManager : public rt::Object {
    VORNA_OBJECT(LayerManager, rt::Object)
public:
    static constexpr int STAGE_TOP_LAYER = 0;
    static constexpr int STAGE_DYANMIC_LAYER = 1;
    static constexpr int GAME_TOP_LAYER = 2;
    static constexpr int GAME_DYNAMIC_LAYER = 3;
    static constexpr int GAME_UI_LAYER = 4;
    static constexpr int GAME_BASE_LAYER = 5;
    static constexpr int GAME_BOTTOM_LAYER = 6;
    static constexpr int GAME_MENU_LAYER = 7;
    static constexpr int STAGE_BOTTOM_LAYER = 8;
    static constexpr int GAME_DYNAMIC_LAYER2 = 9;
    static constexpr int NONE_BLOCKGOUND = SpriteLayer::NONE_BLOCKGOUND;
    static constexpr int BLCAK_BLOCKGOUND = SpriteLayer::BLCAK_BLOCKGOUND;
    static constexpr int ALPHA_BLOCKGOUND = SpriteLayer::ALPHA_BLOCKGOUND;
    static constexpr int SMALL_TO_BIG = 1;
    static constexpr int EFFECT_MOVE = 2;
    static constexpr double FADE_SECONDS = 0.5;
    static constexpr const char* FRAME_CLASS = "com.brelwick.ui.controls.Frame";

    static LayerManager& Instance();
    static std::shared_ptr<LayerManager> InstancePtr();

    // Builds the layers in the stage reference's layout root, once; layer 0 becomes the
    // tip container.
    void setup(rt::Stage& stage);
    bool isSetUp() const { return bool(layers_[STAGE_TOP_LAYER]); }
    // None for a number outside the table; fetching the menu layer closes its pop-up.
    std::shared_ptr<SpriteLayer> getLayerByType(int type);

    // Raises an ArgumentError for a type that names no layer.
    void addToLayer(const rt::DisplayObjectPtr& object, int type, bool centre = false, bool keepCentred = false,
                    int background = NONE_BLOCKGOUND, int subContainer = 0, bool visibleSize = false,
                    int effect = 0);
    void addToSpecial(const rt::DisplayObjectPtr& object, int type, bool flag = false, bool keepCentred = false,
                      int align = -1, double offsetX = 0, double offsetY = 0, int background = NONE_BLOCKGOUND,
                      bool visibleSize = false);
    void addTolayerRelated(const rt::DisplayObjectPtr& object, const rt::DisplayObjectPtr& companion, int type,
                           bool flagA = false, bool flagB = false, int background = NONE_BLOCKGOUND, double gap = 35);

    void cleanLayerByType(int type);
    void clearGameMenuLayer() { cleanLayerByType(GAME_MENU_LAYER); }
    void clearnStageDynamic() { cleanLayerByType(STAGE_DYANMIC_LAYER); }
    void cleanGameTop() { cleanLayerByType(GAME_TOP_LAYER); }
    void clearnGameDynamic();

    bool keepsCentred(const rt::DisplayObject* object) const;
    void forgetSetting(const rt::DisplayObject* object) { settingMap_.erase(object); }
    // The size the layers centre with: a view rectangle, the visible pixels, or the bounds.
    static rt::Point centringSize(rt::DisplayObject& object, bool visibleSize);
    static void centreOnGameStage(rt::DisplayObject& object, bool visibleSize);

    // Kept for callers, not used by the layers: a component made at setup, and a point.
    std::shared_ptr<rt::Sprite> mutiContainer;
    rt::Value clickPos;
    // The keep-centred table as records of `target` and `keepCentred`.
    rt::Value settingMapValue() const;

    // The layers leave the stage with their manager (the framework's).
    ~LayerManager() override;

private:
    void fadeIn(const rt::DisplayObjectPtr& object);
    void addToLayerByName(rt::DisplayObjectPtr object, int type, bool centre, bool keepCentred, int background,
                          int subContainer, bool visibleSize, int effect) {
        addToLayer(object, type, centre, keepCentred, background, subContainer, visibleSize, effect);
    }
    rt::Value getLayerByTypeValue(int type) {
        auto layer = getLayerByType(type);
        return layer ? rt::Value(rt::ObjectPtr(layer)) : rt::Value(nullptr);
    }
    void closeMenusOutside(rt::PointF stagePoint);
    void centreWhenAttached(const rt::DisplayObjectPtr& object, bool visibleSize);
    static bool stageHasNoSize();
    void centreWaiting();

    std::shared_ptr<SpriteLayer> layers_[10];
    // Keyed weakly: an object may go without leaving the stage first.
    std::map<const rt::DisplayObject*, std::pair<std::weak_ptr<rt::DisplayObject>, bool>> settingMap_;
    std::map<const rt::DisplayObject*, rt::ListenerHandle> centreWatch_;
    // Attached before the stage had a size: centred, with their visible-size flags, at the
    // first resize that gives it one.
    std::vector<std::pair<std::weak_ptr<rt::DisplayObject>, bool>> waitingForSize_;
    rt::ListenerHandle menuPress_, menuPressOnStage_, sizeWatch_;
};

} // namespace instance
