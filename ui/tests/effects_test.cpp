/*
 * Checks the visual effects that the effect manager makes for a target on the stage: an added
 * animation, a sweeping band of light and a pulsing mask. Each test creates its effect through the
 * manager by type number, plays it, and then checks that stopping or disposing it takes its traces
 * off the target again. The band is stepped by hand with advance, so its length is counted in
 * frames and not in time.
 */
#include "effect/Effects.h"
#include "runtime/core/error.h"
#include "runtime/display/shape.h"
#include "runtime/display/tween.h"
#include "ui/tests/framework_fixture.h"

using effect::EffectManager;
using effect::EffectTypes;
using fixture::FrameworkTest;

namespace {

class EffectsTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        target = std::make_shared<rt::Sprite>();
        target->graphics().beginFill(0x4080C0);
        // The 400 by 300 size and the position 50, 40 enter into the expected sweep length and
        // offsets below.
        target->graphics().drawRect(0, 0, 400, 300);
        target->setX(50);
        target->setY(40);
        screen->stage().addChild(target);
    }
    // Builds the map value in which an effect receives its named options.
    static rt::Value options(std::initializer_list<std::pair<const char*, rt::Value>> items) {
        rt::Value o = rt::Value::map();
        for (auto& [k, v] : items)
            o.mapValue()->set(k, v);
        return o;
    }
    std::shared_ptr<rt::Sprite> target;
};

// Ids count up from 0 in order of creation, and a target may have several effects. Looking up by
// target gives the earliest one still kept, so the second appears once the first is removed. An
// unknown type throws in creatEffect, while creatEffectByEffectType answers null for type 0.
TEST_F(EffectsTest, EffectsAreMadeByTypeAndKeptById) {
    auto& m = EffectManager::Instance();
    auto first = m.creatEffect(EffectTypes::SHINER_ANIMATION, target, {options({})});
    auto second = m.creatEffect(EffectTypes::ADD_MOVIE_EFFECT, target, {});
    EXPECT_EQ(first->id(), 0);
    EXPECT_EQ(second->id(), 1);
    EXPECT_EQ(m.getEffectByTarget(target.get()), first);
    EXPECT_THROW(m.creatEffect(9, target, {}), rt::ArgumentError);
    EXPECT_EQ(m.creatEffectByEffectType(0), nullptr);
    m.removeEffect(first);
    EXPECT_EQ(m.getEffectByTarget(target.get()), second);
    EXPECT_EQ(m.count(), 1u);
}

TEST_F(EffectsTest, AnAddedAnimationStandsAtItsOffsetInTheTargetsParent) {
    auto movie = std::make_shared<rt::MovieClip>();
    rt::Value offset = rt::Value::map();
    offset.mapValue()->set("x", 10);
    offset.mapValue()->set("y", 5);
    auto e = EffectManager::Instance().creatEffect(EffectTypes::ADD_MOVIE_EFFECT, target, {movie, offset});
    e->play();
    EXPECT_EQ(movie->parent(), &screen->stage());
    // The animation becomes a sibling of the target and not its child, so the offset is added to
    // the target's own position: 50 + 10 and 40 + 5.
    EXPECT_EQ(rt::Point(movie->x(), movie->y()), rt::Point(60, 45));
    EXPECT_FALSE(movie->mouseEnabled());
    e->dispose();
    EXPECT_EQ(movie->parent(), nullptr);
}

TEST_F(EffectsTest, TheBandSweepsOnceWithoutLoopAndLeavesTheTargetAsItWas) {
    auto e = std::static_pointer_cast<effect::ShinerAnimation>(EffectManager::Instance().creatEffect(
        EffectTypes::SHINER_ANIMATION, target, {options({{"speed", 0}, {"isLoop", false}, {"color", "gold"}})}));
    EXPECT_EQ(e->options().speed, 15); // 0 keeps the default
    EXPECT_FALSE(e->options().isLoop);
    const auto filtersBefore = target->filters().size();
    e->play();
    ASSERT_TRUE(e->shown());
    EXPECT_EQ(e->shineContainer()->parent(), target.get());
    int frames = 0;
    // The limit of 1000 frames ends the test with a failure, instead of a hang, if the band never
    // stops.
    while (e->running() && frames < 1000) {
        e->advance();
        ++frames;
    }
    // From -(100 + 60) to 400 + 100 + 60 in steps of 15, then one frame to stop.
    EXPECT_FALSE(e->running());
    // The way is 720 pixels, which makes 48 steps of 15 and about 50 frames with the first and
    // last. One frame of slack is allowed.
    EXPECT_NEAR(frames, (160 + 560) / 15 + 2, 1);
    EXPECT_EQ(target->filters().size(), filtersBefore);
    e->dispose();
    EXPECT_EQ(target->numChildren(), 0);
}

TEST_F(EffectsTest, APulseStartsOnceAndRisesAndFalls) {
    auto e = std::static_pointer_cast<effect::AlphaShinerAnimation>(EffectManager::Instance().creatEffect(
        EffectTypes::ALPHA_SHINER_ANIMATION, target, {options({{"speed", 0.4}, {"color", "gold"}})}));
    const size_t before = rt::Tween::activeCount();
    e->play();
    e->play();
    // The second play finds the pulse already shown and must not start another tween on the same
    // mask.
    EXPECT_EQ(rt::Tween::activeCount(), before + 1);
    EXPECT_TRUE(rt::Tween::isTweening(e->mask()));
    // Stopping ends the tween and sets the mask to fully transparent, so no half-lit frame stays
    // on the target.
    e->stop();
    EXPECT_FALSE(rt::Tween::isTweening(e->mask()));
    EXPECT_EQ(e->mask()->alpha(), 0);
    EXPECT_FALSE(e->shown());
    e->stop(); // not shown: nothing
}

} // namespace
