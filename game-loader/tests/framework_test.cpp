/*
 * Checks that the framework's singletons and settings end with their runtime, and that the stage
 * reference does not own the stage. Both tests keep weak pointers and look at them once the owner
 * is gone, so a forgotten strong reference shows up as a pointer that has not expired.
 */
#include "game-loader/Framework.h"

#include "ui/ComponentFactory.h"
#include "instance/LayerManager.h"
#include "loader/LoaderManagerII.h"
#include "runtime/backend/headless/headless_stage.h"
#include "runtime/tests/support/test_runtime.h"
#include "toplevel/StageReferance.h"
#include "ui/ComponentSetting.h"

#include <gtest/gtest.h>

namespace {

using toplevel::StageReferance;

TEST(Framework, EachRuntimeHasItsOwnAndItsEndLeavesNothingForTheNext) {
    std::weak_ptr<instance::LayerManager> firstLayers;
    std::weak_ptr<loader::LoaderManagerII> firstQueue;
    {
        // The inner block ends this runtime before the second one is made; the screen, declared
        // after it, is destroyed first.
        rt::test::TestRuntime first;
        rt::HeadlessStage screen(1000, 600);
        StageReferance::setup(screen.stagePtr());
        instance::LayerManager::Instance().setup(screen.stage());
        ui::ComponentSetting::SITE = "vorna";
        // Only weak pointers leave the block, so the test itself cannot keep the singletons alive.
        firstLayers = instance::LayerManager::InstancePtr();
        firstQueue = loader::LoaderManagerII::instancePtr();
        auto* factory = &instance::ComponentFactory::Instance();
        EXPECT_EQ(factory, gameloader::Framework::current().componentFactory.get());
        EXPECT_GT(screen.stage().numChildren(), 0) << "the layers are on the stage";
    }
    EXPECT_TRUE(firstLayers.expired());
    EXPECT_TRUE(firstQueue.expired());
    rt::test::TestRuntime second;
    EXPECT_FALSE(StageReferance::isSetUp());
    EXPECT_EQ(ui::ComponentSetting::SITE, "");
    EXPECT_NE(loader::LoaderManagerII::instancePtr(), nullptr);
}

TEST(Framework, TheStageReferenceDoesNotKeepTheStageAlive) {
    rt::test::TestRuntime runtime;
    auto screen = std::make_unique<rt::HeadlessStage>(1000, 600);
    std::weak_ptr<rt::Stage> stage = screen->stagePtr();
    StageReferance::setup(screen->stagePtr());
    // The pointer from lock() lives only for this statement and does not hold the stage past the
    // reset below.
    EXPECT_EQ(StageReferance::stage(), stage.lock().get());
    screen.reset();
    EXPECT_TRUE(stage.expired());
    EXPECT_FALSE(StageReferance::isSetUp());
    EXPECT_EQ(StageReferance::stage(), nullptr);
    // A new window's stage is taken up again.
    rt::HeadlessStage next(800, 480);
    StageReferance::setup(next.stagePtr());
    EXPECT_EQ(StageReferance::stage(), &next.stage());
}

} // namespace
