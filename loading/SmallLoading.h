#pragma once
// The first loading screen: a small percentage display while the version tables, the
// main loading interface and its background arrive, optionally after a short intro
// (gate, fog, logo, a light sweeping the logo with a chime, a glow in the gate).
#include "loading/PictureLoad.h"
#include "runtime/core/class_builder.h"
#include "runtime/display/bitmap.h"
#include "runtime/display/shape.h"
#include "runtime/display/sprite.h"
#include "runtime/media/sound.h"

#include <functional>
#include <memory>
#include <string>

namespace loading {

class SmallLoading : public rt::Sprite {
    VORNA_OBJECT(SmallLoading, rt::Sprite)
public:
    static constexpr int LOADING_MIX_X = 205;
    static constexpr int LOADING_MIX_Y = 105;
    static constexpr int INTRO_LENGTH = 2500;
    static constexpr int SWEEP_START = 1040;
    static constexpr int SWEEP_END = 1520;
    static constexpr int CHIME_OUTPUT_LEAD = 100;
    // The chime plays only when the first frame at or after its moment comes this soon.
    static constexpr int CHIME_WINDOW = 80;
    static constexpr double CHIME_VOLUME = 0.42;
    static constexpr const char* ASSET = "asset.loading.SmallLoadingAsset";
    static constexpr const char* INTRO_FOLDER = "vusk-intro/2d776cc5d8b1/";

    static std::shared_ptr<SmallLoading> Instance();
    // Where a chime that cannot be played is reported; stderr until the loader sets it.
    static inline std::function<void(const std::string&)> log;

    void show(bool showLogo = false);
    void setProgress(int percent);
    void showProressDealy(double ms);
    void exit(std::function<void(rt::Value)> callback = nullptr, rt::Value argument = {});
    // `progress` is written by name; reading it gives nothing.
    int progressForName() const { return 0; }
    rt::Value exitByName(rt::Args args);
    void dispose();

    // What is on screen, for callers that place things around it and for tests.
    rt::DisplayObject* loadingMc() const { return _loadingMc.get(); }
    rt::Sprite* intro() const { return _intro.get(); }
    rt::Bitmap* gate() const { return _gate.get(); }
    rt::Bitmap* brand() const { return _brand.get(); }
    rt::Shape* fogLeft() const { return _fogLeft.get(); }
    rt::Shape* fogRight() const { return _fogRight.get(); }
    rt::Shape* gateLight() const { return _gateLight.get(); }
    rt::Shape* sweep() const { return _sweep.get(); }
    bool hasInit() const { return _hasInit; }
    bool chimeReady() const { return _soundReady; }
    // A picture or the chime of the intro is still on its way.
    bool introLoading() const { return _gateLoader || _brandLoader || (_sound && !_soundReady && !_soundChannel); }
    rt::SoundChannel* chimeChannel() const { return _soundChannel.get(); }
    // One frame of the intro at the loop's clock (the per-frame listener calls it).
    void drawIntroFrame();

    // The intro's folder below the resource base address.
    static std::string introAddress();
    // ramp over s..e: smooth 0..1.
    static double ramp(double t, double s, double e);

private:
    void onAddedToStage();
    void init();
    void reveal();
    void placeLoadingMc();
    void startIntro();
    void layoutIntro();
    void releaseIntro();
    void pictureArrived(bool isGate, rt::BitmapDataPtr pixels);
    void chimeStep(double t);

    rt::DisplayObjectPtr _loadingMc;
    bool _isShowLogo = false;
    bool _hasInit = false;
    uint64_t _progressTimeId = 0;
    std::shared_ptr<rt::Sprite> _intro;
    std::shared_ptr<rt::Bitmap> _gate, _brand;
    // The pictures as they arrived; _gate and _brand show them scaled.
    rt::BitmapDataPtr gatePixels_, brandPixels_;
    std::shared_ptr<rt::Shape> _fogLeft, _fogRight, _gateLight, _sweep;
    PictureLoadPtr _gateLoader, _brandLoader;
    rt::SoundPtr _sound;
    rt::SoundChannelPtr _soundChannel;
    bool _soundReady = false;
    double _introStart = 0;

    rt::ListenerHandle attachListener_, resizeListener_, frameListener_;
    rt::ListenerGroup soundListeners_;
};

} // namespace loading
