#pragma once
// The main loading screen of a returning player: the maker's loading art reduced to its
// background, a full-screen high-definition picture over it when one arrives, and a
// progress bar of its own with a running griffin on the tip of its filling.
#include "loading/PictureLoad.h"
#include "runtime/core/class_builder.h"
#include "runtime/display/bitmap.h"
#include "runtime/display/shape.h"
#include "runtime/display/sprite.h"
#include "runtime/display/stage.h"
#include "runtime/text/text_field.h"

#include <memory>
#include <string>
#include <vector>

namespace loading {

class MaxLoading : public rt::Sprite {
    VORNA_OBJECT(MaxLoading, rt::Sprite)
public:
    static constexpr const char* ASSET = "asset.loading.MainLoadingAsset";
    static constexpr const char* MODULE = "mainloading";
    static constexpr int GRIFFIN_FRAMES = 8;
    static constexpr int TICKS_PER_GRIFFIN_FRAME = 3;
    static constexpr double HD_WIDTH = 1920;
    static constexpr double HD_HEIGHT = 1080;
    static inline bool showNetTips = false;

    // The current screen, built on first use; hide() ends it.
    static std::shared_ptr<MaxLoading> Instance();
    static bool hasInstance();

    MaxLoading();
    // Puts the loading background into the art: `bg` when it has the expected size,
    // otherwise the bitmap named `url`.
    void addBgToMc(const std::string& url, rt::BitmapDataPtr bg);
    // By name: a record with `url` and `bg` (a bitmap, its bitmap data, or none).
    rt::Value addBgToMcByName(rt::Args args);
    void show(std::shared_ptr<rt::Stage> stage);
    void setProgress(int percent);
    void setItemLoaderInfo(double fraction, const std::string& name);
    void hide();
    // One frame of the layout (the per-frame listener calls it).
    void layoutFrame();

    // The bar width for a stage width, and whether a background has the expected size.
    static int barWidth(int stageWidth);
    static bool fitsLoadingBg(int width, int height);
    // The sheet cut into its frames; empty when it is narrower than one pixel a frame.
    static std::vector<rt::BitmapDataPtr> cutGriffin(const rt::BitmapData& sheet);

    rt::DisplayObject* loadingMc() const { return _loadingMc.get(); }
    rt::Sprite* contentSp() const { return _contentSp.get(); }
    rt::Bitmap* hdBg() const { return _hdBg.get(); }
    rt::Bitmap* griffin() const { return _grifBmp.get(); }
    const std::vector<rt::BitmapDataPtr>& griffinFrames() const { return _grifFrames; }
    rt::Sprite* bar() const { return _vuskBar.get(); }
    rt::Shape* barFill() const { return _vuskFill.get(); }
    rt::TextField* barText() const { return _vuskText.get(); }
    double shownProgress() const { return _vuskShown; }
    double fillWidth() const { return fillWidth_; }
    int griffinTick() const { return _grifTick; }
    bool picturesPending() const { return _hdLoader || _grifLoader; }

private:
    // The art now when its module is loaded, else once the module arrives.
    void start();
    void buildDisplay();
    void buildBar();
    void drawBarFrame(int width);
    void hdArrived(rt::BitmapDataPtr pixels);
    void griffinArrived(rt::BitmapDataPtr pixels);

    rt::DisplayObjectPtr _loadingMc;
    std::shared_ptr<rt::Shape> _backShape;
    std::shared_ptr<rt::Sprite> _contentSp;
    std::shared_ptr<rt::Bitmap> _hdBg;
    PictureLoadPtr _hdLoader, _grifLoader;
    std::vector<rt::BitmapDataPtr> _grifFrames;
    std::shared_ptr<rt::Bitmap> _grifBmp;
    int _grifTick = 0;
    std::shared_ptr<rt::Sprite> _vuskBar;
    std::shared_ptr<rt::Shape> _vuskFill;
    std::shared_ptr<rt::TextField> _vuskText;
    int _vuskWidth = 0;
    double _vuskShown = 0;
    double fillWidth_ = 0;
    int _pro = 0;
    std::shared_ptr<rt::Stage> _stage;
    rt::ListenerHandle frameListener_;
    bool hidden_ = false;
};

} // namespace loading
