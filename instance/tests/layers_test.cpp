/*
 * Checks on a simulated screen how the layer manager stacks its layers and how it places, dims,
 * closes and fades the objects attached to them. Before each test, SetUp hands the fixture's stage
 * to the one shared manager, so the base SetUp has to run first. The tests attach shapes or
 * widgets through addToLayer, then resize or click the screen and read back positions, child
 * indexes, focus and tweens. Centred positions follow (stage - object) / 2, starting from a stage
 * of 1000 x 600.
 */
#include "instance/LayerManager.h"
#include "runtime/core/error.h"
#include "runtime/display/shape.h"
#include "runtime/display/tween.h"
#include "toplevel/StageReferance.h"
#include "ui/tests/framework_fixture.h"

using fixture::FrameworkTest;
using fixture::Widget;
using instance::LayerManager;

namespace {

// The helpers build two kinds of object because focus matters here: box gives a plain shape, which
// takes no focus, and menu gives a widget, which can hold it and reports isDie.
class LayersTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // Without scaling, a resize to 1200 x 700 enters the expected positions as exactly those
        // numbers.
        screen->stage().setScaleMode("noScale");
        screen->stage().setAlign("TL");
        LayerManager::Instance().setup(screen->stage());
    }
    static std::shared_ptr<rt::Shape> box(double w, double h) {
        auto s = std::make_shared<rt::Shape>();
        s->graphics().beginFill(0x808080);
        s->graphics().drawRect(0, 0, w, h);
        return s;
    }
    static std::shared_ptr<Widget> menu(double w, double h) {
        auto m = std::make_shared<Widget>();
        m->graphics().beginFill(0x808080);
        m->graphics().drawRect(0, 0, w, h);
        return m;
    }
    LayerManager& layers() { return LayerManager::Instance(); }
};

// Three layers sit on the stage, from the bottom 8, 1 and 0, and the other seven sit inside layer
// 8, which makes types 0 to 9. Types 10 and -1 lie just outside: a lookup answers null for both,
// while addToLayer throws for 10.
TEST_F(LayersTest, TenLayersInTheirFixedOrder) {
    auto& stage = screen->stage();
    auto layer = [&](int t) { return layers().getLayerByType(t).get(); };
    ASSERT_EQ(stage.numChildren(), 3);
    EXPECT_EQ(stage.getChildAt(0).get(), layer(8));
    EXPECT_EQ(stage.getChildAt(1).get(), layer(1));
    EXPECT_EQ(stage.getChildAt(2).get(), layer(0));
    const int inside[] = {6, 5, 4, 3, 9, 7, 2};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(layer(8)->getChildAt(i).get(), layer(inside[i])) << i;
    EXPECT_EQ(layers().getLayerByType(10), nullptr);
    EXPECT_EQ(layers().getLayerByType(-1), nullptr);
    EXPECT_THROW(layers().addToLayer(box(1, 1), 10), rt::ArgumentError);
    // Reached by number from outside, through the class's name.
    rt::Value byName = LayerManager::InstancePtr()->call("getLayerByType", {rt::Value(4)});
    EXPECT_EQ(byName.object().get(), layer(4));
    auto* ui = dynamic_cast<instance::UISpriteLayer*>(layer(4));
    ASSERT_TRUE(ui);
    EXPECT_EQ(ui->getChildAt(0), ui->getContainerByType(instance::UISpriteLayer::DOWN_CONTAINER));
    EXPECT_EQ(ui->getChildAt(3), ui->getContainerByType(instance::UISpriteLayer::LEFT_CONTAINER));
}

TEST_F(LayersTest, CentredOnTheGameStageAndKeptCentredOnResize) {
    auto dialog = box(400, 300);
    // The first flag centres the object and the second keeps it centred: (1000 - 400) / 2 = 300
    // and (600 - 300) / 2 = 150, then 400 and 200 after the resize.
    layers().addToLayer(dialog, LayerManager::GAME_TOP_LAYER, true, true);
    EXPECT_EQ(rt::Point(dialog->x(), dialog->y()), rt::Point(300, 150));
    screen->resize(1200, 700);
    EXPECT_EQ(rt::Point(dialog->x(), dialog->y()), rt::Point(400, 200));
    screen->resize(700, 400); // the game stage never goes below 800 x 480
    auto small = box(400, 300);
    // With only the first flag, the position is worked out once against the game stage, held here
    // at 800 x 480: (800 - 400) / 2 = 200 and (480 - 300) / 2 = 90.
    layers().addToLayer(small, LayerManager::GAME_TOP_LAYER, true);
    EXPECT_EQ(rt::Point(small->x(), small->y()), rt::Point(200, 90));
    // The kept one follows the real stage size.
    EXPECT_EQ(rt::Point(dialog->x(), dialog->y()), rt::Point(150, 50));

    auto left = box(300, 10), right = box(200, 10);
    screen->resize(1000, 600);
    // The pair is centred by its two widths alone, (1000 - 300 - 200) / 2 = 250, and the right one
    // then starts 35 past the end of the left: 250 + 300 + 35 = 585.
    layers().addTolayerRelated(left, right, LayerManager::GAME_TOP_LAYER);
    EXPECT_EQ(left->x(), 250);
    EXPECT_EQ(right->x(), 585);
}

TEST_F(LayersTest, ObjectsAttachedBeforeTheStageHasASizeAreCentredAtTheFirstResizeThatGivesIt) {
    // The stage reference has not measured the stage yet.
    toplevel::StageReferance::setStageWidth(0);
    toplevel::StageReferance::setStageHeight(0);
    auto plain = box(400, 300);
    // Visible pixels 400 x 300 inside bounds of 600 x 400: the flag must survive the wait.
    auto padded = box(400, 300);
    padded->graphics().beginFill(0, 0);
    padded->graphics().drawRect(0, 0, 600, 400);
    auto gone = box(400, 300);
    layers().addToLayer(plain, LayerManager::GAME_TOP_LAYER, true);
    // The last flag centres by visible pixels. By its bounds, padded would land at 100, 40 now and
    // at 300, 150 after the resize, so the two checks on it tell the cases apart.
    layers().addToLayer(padded, LayerManager::GAME_TOP_LAYER, true, false, 0, 0, true);
    layers().addToLayer(gone, LayerManager::GAME_TOP_LAYER, true);
    // Centred at once on the smallest game stage, and not again when attached.
    EXPECT_EQ(rt::Point(plain->x(), plain->y()), rt::Point(200, 90));
    EXPECT_EQ(rt::Point(padded->x(), padded->y()), rt::Point(200, 90));
    // The next resize has to cope with an object that has left its layer and that the test no
    // longer holds.
    layers().getLayerByType(LayerManager::GAME_TOP_LAYER)->removeChild(gone);
    gone.reset(); // dropped while waiting

    screen->resize(1200, 700);
    EXPECT_EQ(rt::Point(plain->x(), plain->y()), rt::Point(400, 200));
    EXPECT_EQ(rt::Point(padded->x(), padded->y()), rt::Point(400, 200));
    // The list and the flags are cleared: a later resize leaves them where they are.
    plain->setX(5);
    plain->setY(5);
    screen->resize(1000, 600);
    EXPECT_EQ(rt::Point(plain->x(), plain->y()), rt::Point(5, 5));
}

TEST_F(LayersTest, TheDimBackgroundLiesUnderTheNewestDialogThatAskedForIt) {
    auto layer = layers().getLayerByType(LayerManager::GAME_TOP_LAYER);
    auto first = box(100, 100), second = box(100, 100);
    layers().addToLayer(first, LayerManager::GAME_TOP_LAYER, false, false, LayerManager::BLCAK_BLOCKGOUND);
    layers().addToLayer(second, LayerManager::GAME_TOP_LAYER, false, false, LayerManager::BLCAK_BLOCKGOUND);
    // The pointer is fetched again after each removal, since the background may move, be replaced
    // or go away with the dialog it served.
    rt::Sprite* dim = layer->blackBackground();
    ASSERT_TRUE(dim);
    // An index one below the dialog's means directly beneath it, with nothing in between, so the
    // first dialog is dimmed too.
    EXPECT_EQ(layer->getChildIndex(dim->sharedSelf()) + 1, layer->getChildIndex(second));
    layer->removeChild(second);
    dim = layer->blackBackground();
    ASSERT_TRUE(dim);
    EXPECT_EQ(layer->getChildIndex(dim->sharedSelf()) + 1, layer->getChildIndex(first));
    layer->removeChild(first);
    EXPECT_EQ(layer->blackBackground(), nullptr);
    EXPECT_EQ(layer->numChildren(), 0);

    // Only the black background keeps its presses from going further up the tree.
    int pressesHeardAbove = 0;
    screen->stage().addEventListener("mouseDown", [&](rt::Event&) { ++pressesHeardAbove; });
    auto dimmed = box(50, 50);
    layers().addToLayer(dimmed, LayerManager::GAME_TOP_LAYER, false, false, LayerManager::BLCAK_BLOCKGOUND);
    // The point misses the 50 x 50 box in the corner, so the press lands on the background.
    screen->click(500, 500);
    EXPECT_EQ(pressesHeardAbove, 0);
    EXPECT_EQ(screen->stage().focus(), nullptr); // a shape takes no focus
    layer->removeChild(dimmed);

    // The invisible background catches a press meant for what lies below.
    auto below = menu(1000, 600);
    int pressesBelow = 0;
    below->addEventListener("mouseDown", [&](rt::Event&) { ++pressesBelow; });
    layers().addToLayer(below, LayerManager::GAME_BASE_LAYER);
    auto shielded = menu(50, 50);
    layers().addToLayer(shielded, LayerManager::GAME_TOP_LAYER, false, false, LayerManager::ALPHA_BLOCKGOUND);
    // The counter was still 0 after the black background, so the 1 expected below comes from this
    // press alone: it is kept from the widget underneath but still rises to the stage.
    screen->click(500, 500);
    EXPECT_EQ(pressesBelow, 0);
    EXPECT_EQ(pressesHeardAbove, 1);
    EXPECT_EQ(screen->stage().focus(), shielded);
}

TEST_F(LayersTest, MenusCloseOnAPressElsewhereAndStayInsideTheGameStage) {
    auto m = menu(100, 80);
    // The right edge would be at 950 + 100 = 1050, past the stage width of 1000, so the menu is
    // pulled back to x = 900. It then covers x 900 to 1000 and y 100 to 180, which holds the first
    // click and not the second.
    m->move(950, 100);
    layers().addToLayer(m, LayerManager::GAME_MENU_LAYER);
    EXPECT_EQ(m->x(), 900);
    EXPECT_EQ(screen->stage().focus(), m);
    screen->click(910, 110); // on it
    EXPECT_FALSE(m->isDie());
    screen->click(100, 500); // elsewhere
    EXPECT_TRUE(m->isDie());

    auto open = menu(50, 50);
    layers().addToLayer(open, LayerManager::GAME_MENU_LAYER);
    // Called for its side effect: asking for the menu layer closes the menu open in it.
    layers().getLayerByType(LayerManager::GAME_MENU_LAYER);
    EXPECT_TRUE(open->isDie());
}

TEST_F(LayersTest, EffectOneFadesIn) {
    auto faded = box(10, 10);
    layers().addToLayer(faded, LayerManager::GAME_TOP_LAYER, false, false, 0, 0, false, LayerManager::SMALL_TO_BIG);
    EXPECT_EQ(faded->alpha(), 0);
    EXPECT_TRUE(rt::Tween::isTweening(faded.get()));
    auto plain = box(10, 10);
    layers().addToLayer(plain, LayerManager::GAME_TOP_LAYER, false, false, 0, 0, false, LayerManager::EFFECT_MOVE);
    EXPECT_EQ(plain->alpha(), 1);
    EXPECT_FALSE(rt::Tween::isTweening(plain.get()));
    // Passing true finishes the tween instead of freezing it, so alpha ends at 1.
    rt::Tween::killTweensOf(faded.get(), true);
    EXPECT_EQ(faded->alpha(), 1);
}

} // namespace
