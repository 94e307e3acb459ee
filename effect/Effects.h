#pragma once
// Attention effects laid over a display: animations added beside it, and a shine that
// sweeps over it or pulses on it, drawn from a snapshot with a coloured glow. The target
// itself is never changed; dispose removes everything an effect added.
#include "runtime/display/bitmap.h"
#include "runtime/display/sprite.h"
#include "runtime/display/tween.h"
#include "utils/Disposeable.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace effect {

struct EffectTypes {
    static constexpr int ADD_MOVIE_EFFECT = 1;
    static constexpr int SHINER_ANIMATION = 2;
    static constexpr int ALPHA_SHINER_ANIMATION = 3;
};

class IEffect : public ui::Disposeable {
public:
    virtual void init(const rt::DisplayObjectPtr& target, const rt::ValueArray& data) = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual rt::DisplayObject* target() const = 0;
    virtual int id() const = 0;
    virtual void setId(int id) = 0;
};
using EffectPtr = std::shared_ptr<IEffect>;

class BaseEffect : public IEffect {
public:
    explicit BaseEffect(int id) : id_(id) {}
    ~BaseEffect() override = default;
    void init(const rt::DisplayObjectPtr& target, const rt::ValueArray&) override { target_ = target; }
    void play() override {}
    void stop() override {}
    rt::DisplayObject* target() const override { return target_.lock().get(); }
    int id() const override { return id_; }
    void setId(int id) override { id_ = id; }
    void dispose() override { target_.reset(); }

protected:
    std::weak_ptr<rt::DisplayObject> target_;
    int id_;
};

// Animations shown in the target's parent at the target's position plus an offset each.
class AddMovieEffect : public BaseEffect {
public:
    using BaseEffect::BaseEffect;
    void init(const rt::DisplayObjectPtr& target, const rt::ValueArray& data) override;
    void play() override;
    void stop() override;
    void dispose() override;
    const std::vector<rt::DisplayObjectPtr>& movie() const { return movies_; }

private:
    std::vector<rt::DisplayObjectPtr> movies_;
    std::vector<rt::Point> offsets_;
};

// The options of both shines, defaults filled in.
struct ShineOptions {
    double speed, intensity = 30, width = 100, blurWidth = 3;
    std::string color = "blue";
    bool isLoop = true;
    static ShineOptions read(const rt::Value& options, double defaultSpeed);
};

// What both shines share: the snapshot, its glow and brightening, and the mask.
class ShineBase : public BaseEffect {
public:
    using BaseEffect::BaseEffect;
    const ShineOptions& options() const { return options_; }
    rt::Sprite* shineContainer() const { return shine_.get(); }
    rt::Sprite* mask() const { return mask_.get(); }
    bool shown() const { return shine_ && shine_->parent(); }
    void dispose() override;

protected:
    void buildPicture(const rt::DisplayObjectPtr& target, const rt::Value& options, double defaultSpeed);
    void show();
    ShineOptions options_;
    std::shared_ptr<rt::Sprite> shine_, picture_, mask_;
    std::shared_ptr<rt::Bitmap> snapshot_;
    rt::RectF maskArea_;
};

class ShinerAnimation : public ShineBase {
public:
    using ShineBase::ShineBase;
    ~ShinerAnimation() override { stopFrames(); }
    void init(const rt::DisplayObjectPtr& target, const rt::ValueArray& data) override;
    void play() override;
    void stop() override;
    void dispose() override;
    double position() const { return position_; }
    bool running() const { return frame_ != 0; }
    // One frame of the sweep (the stage's frames call it).
    void advance();

private:
    void drawBand();
    void stopFrames();
    double position_ = 0, start_ = 0, end_ = 0;
    uint64_t frame_ = 0;
};

class AlphaShinerAnimation : public ShineBase {
public:
    using ShineBase::ShineBase;
    void init(const rt::DisplayObjectPtr& target, const rt::ValueArray& data) override;
    void play() override;
    void stop() override;
    void dispose() override;
};

class EffectManager {
public:
    static EffectManager& Instance();
    // Raises an ArgumentError for a type that names no effect.
    EffectPtr creatEffect(int type, const rt::DisplayObjectPtr& target, const rt::ValueArray& data = {});
    EffectPtr creatEffectByEffectType(int type);
    EffectPtr getEffectByTarget(const rt::DisplayObject* target) const;
    void removeEffect(const EffectPtr& effect);
    int getEffectID() { return counter_++; }
    size_t count() const { return effects_.size(); }
    // Disposes of the effects still running.
    ~EffectManager();

private:
    std::map<int, EffectPtr> effects_;
    int counter_ = 0;
};

struct EffectUtils {
    // Four gradient colours from the outside of the glow inwards; empty for an unknown name.
    static std::vector<uint32_t> glowColours(const std::string& name);
    static void imageGlower(rt::DisplayObject& target, double strength, double blur, int quality,
                            const std::string& colour);
    static void imageShiner(rt::DisplayObject& target, double intensity);
    static std::shared_ptr<rt::Bitmap> creatMcToBitmap(rt::DisplayObject& display, uint32_t fill);
    static double toRadian(double degrees) { return degrees * 3.14159265358979323846 / 180; }
};

} // namespace effect
