// The character creation screen: heroes, names, the skip box and the registration.
#include "register/tests/creation_fixture.h"

#include "game-loader/newbie/NewbieSPHelper.h"
#include "runtime/display/input_events.h"
#include "runtime/tests/support/http_test_server.h"
#include "ui/ComponentSetting.h"

using creationtest::CreationTest;

namespace {

// Gives null both for a null parent and for one that holds no children, because the cast fails in
// either case. The returned pointer owns nothing; the container keeps the child alive.
rt::DisplayObject* child(rt::DisplayObject* parent, const char* name) {
    auto* c = dynamic_cast<rt::DisplayObjectContainer*>(parent);
    return c ? c->getChildByName(name).get() : nullptr;
}

// Dispatches straight to the target, with no hit test on the way, so it also reaches a head whose
// mouse input is switched off.
void click(rt::DisplayObject* target) {
    auto e = std::make_shared<rt::MouseEvent>(rt::MouseEvent::CLICK);
    target->dispatchEvent(e);
}

} // namespace

TEST_F(CreationTest, FirstHeroAtPositionThreeIsHeadFourAndSendsItsTable) {
    open(3);
    ASSERT_TRUE(view->selectedHead());
    EXPECT_EQ(view->selectedHead()->headId(), 4);
    auto* bg = view->figureBackground();
    EXPECT_EQ(child(bg, "title1")->y(), 180);
    // The chosen calling's title stands 40 higher than its resting place; the other two stay at
    // 180 and 340.
    EXPECT_EQ(child(bg, "title3")->y(), 260 - 40);
    EXPECT_EQ(child(bg, "title5")->y(), 340);
    auto* body = dynamic_cast<rt::DisplayObjectContainer*>(child(bg, "bodyContainer"));
    ASSERT_EQ(body->numChildren(), 1);
    EXPECT_EQ(body->getChildAt(0)->x(), 522); // RoleIcon_4's place in the set
    EXPECT_EQ(view->nameField()->text(), "aksoyayşe");  // a woman's name for sex 0
    EXPECT_TRUE(view->diceButton()->visible());
    EXPECT_EQ(describe(), "Bir ad seç");
    // Frame 2 is the hint format and frame 1 the error format, in the order the component set
    // lists them.
    EXPECT_EQ(view->describeText()->currentFrame(), 2);

    view->registerName();
    auto fetch = net->find(registerUrl());
    ASSERT_TRUE(fetch);
    EXPECT_EQ(fetch->method, "GET");
    // The comparison covers the order of the variables as well as their values. Only "ran" is
    // random, so its value is read back from the request itself. The name's "ş" travels as its two
    // UTF-8 bytes, %C5%9F.
    EXPECT_EQ(fetch->variables,
              "client=false&userid=2002&nickname=aksoyay%C5%9Fe&jumpnovice=0&camp=1&sex=0&icon=6&username=yeni"
              "&site=vorna&key=k1&ran=" + rt::HttpVariables(fetch->variables).variable("ran").toString());
    EXPECT_EQ(queue().immediateLane()->info()->url, registerUrl()); // the immediate lane: priority 0
    EXPECT_FALSE(view->confirmButton()->enable());
}

TEST_F(CreationTest, HeadClicksSwitchTheHero) {
    open(1); // head id 2
    auto first = view->selectedHead();
    auto* body = dynamic_cast<rt::DisplayObjectContainer*>(child(view->figureBackground(), "bodyContainer"));
    // Kept so that the click on the selected head can be checked by identity: the same picture
    // object must remain, not an equal one built again.
    auto picture = body->getChildAt(0);
    EXPECT_EQ(first->inner()->scaleX(), 1);
    EXPECT_TRUE(first->light()->visible());
    EXPECT_FALSE(first->mouseEnabled());

    click(first.get()); // the selected head: nothing changes
    EXPECT_EQ(view->selectedHead(), first);
    EXPECT_EQ(body->getChildAt(0), picture);

    auto other = view->heads()[4]; // head id 6
    auto* container = other->parent();
    click(other.get());
    EXPECT_EQ(view->selectedHead(), other);
    // The selected head becomes the last child of its container, which draws it over its
    // neighbours.
    EXPECT_EQ(container->getChildIndex(other), container->numChildren() - 1);
    EXPECT_FALSE(first->light()->visible());
    EXPECT_DOUBLE_EQ(first->inner()->scaleX(), creation::HeadComp::SMALL_SCALE);
    EXPECT_EQ(first->inner()->x(), 0);
    EXPECT_TRUE(first->mouseEnabled());
    EXPECT_EQ(other->inner()->x(), -30);
    EXPECT_EQ(other->inner()->y(), -45);
    EXPECT_EQ(body->numChildren(), 1);
    EXPECT_EQ(body->getChildAt(0)->x(), 465); // RoleIcon_6
    EXPECT_EQ(child(view->figureBackground(), "title1")->y(), 180);
    EXPECT_EQ(child(view->figureBackground(), "title5")->y(), 340 - 40);

    // A calling plate chooses its calling for the same sex: the archers' plate, for the
    // woman of head 6, is head 4.
    click(child(view->figureBackground(), "title3"));
    EXPECT_EQ(view->selectedHead()->headId(), 4);
    EXPECT_EQ(child(view->figureBackground(), "title3")->y(), 260 - 40);
    click(child(view->figureBackground(), "title3")); // already chosen: nothing changes
    EXPECT_EQ(view->selectedHead()->headId(), 4);
    // Selects head 6 again, so that the hover checks below have one selected head and one that is
    // not.
    click(other.get());

    // The hover frame shows only over a head that is not selected.
    other->dispatchEvent(std::make_shared<rt::MouseEvent>(rt::MouseEvent::ROLL_OVER, false));
    EXPECT_FALSE(other->hoverFrame()->visible());
    first->dispatchEvent(std::make_shared<rt::MouseEvent>(rt::MouseEvent::ROLL_OVER, false));
    EXPECT_TRUE(first->hoverFrame()->visible());
    first->dispatchEvent(std::make_shared<rt::MouseEvent>(rt::MouseEvent::ROLL_OUT, false));
    EXPECT_FALSE(first->hoverFrame()->visible());
}

TEST_F(CreationTest, TypingKeepsTheNameWithinTwelveBytesAndWithoutBlanks) {
    open(2); // head id 1, a man: "aksoyali", 8 bytes
    ASSERT_EQ(view->nameField()->text(), "aksoyali");
    // Puts the error frame in place first; otherwise the check for frame 2 below would pass even
    // if typing never reset it.
    view->describeText()->setFrame(1);
    typeIntoName("ab");
    EXPECT_EQ(view->nameField()->text(), "aksoyaliab");
    EXPECT_EQ(view->describeText()->currentFrame(), 2);
    typeIntoName(" ");
    EXPECT_EQ(view->nameField()->text(), "aksoyaliab");
    typeIntoName("ç"); // 12 bytes
    EXPECT_EQ(view->nameField()->text(), "aksoyaliabç");
    typeIntoName("x"); // 13 bytes: undone, and said in the error frame
    EXPECT_EQ(view->nameField()->text(), "aksoyaliabç");
    EXPECT_EQ(describe(), "Ad çok uzun");
    EXPECT_EQ(view->describeText()->currentFrame(), 1);

    // Over a random name of 12 bytes the same holds.
    click(view->diceButton());
    EXPECT_EQ(view->nameField()->text(), "aksoyali");
    // The hero is a man, so the name joins the first and third lines and the empty women's line
    // plays no part. The word filter is emptied as well.
    setUpTexts("<>\n\n\n", "ağaoğlu\n\nşükrü\n", "");
    click(view->diceButton()); // "ağaoğluşükrü": 12 letters, 18 bytes, put in by the screen
    const std::string random = view->nameField()->text();
    typeIntoName("a");
    EXPECT_EQ(view->nameField()->text(), random);
    // Shortening it is kept, even while it is still past the limit.
    screen->key(rt::keys::BACKSPACE, 8);
    EXPECT_EQ(view->nameField()->text(), "ağaoğluşükr");
    // Removing the last "ü" took away two bytes and left 15. Putting it back would make the name
    // longer while it is past 12, so it is undone, although the same name stood there a moment
    // ago.
    typeIntoName("ü");
    EXPECT_EQ(view->nameField()->text(), "ağaoğluşükr");
}

TEST_F(CreationTest, EmptyRandomNameHidesTheDice) {
    setUpTexts("<>\n\n\n", "\n\n\n", "");
    // The names have to be gone before open(), because the view draws its first name while it is
    // being created. The single line given below yields no name, which leaves the field empty and
    // the dice hidden.
    manager::NamesLibManager::releaseState(); // no names at all
    auto lib = std::make_shared<loader::NamesLibAnalyzer>();
    lib->analyze(rt::Value(std::string("#boş\n")));
    manager::NamesLibManager::setup(lib);
    open(4);
    EXPECT_EQ(view->nameField()->text(), "");
    EXPECT_FALSE(view->diceButton()->visible());
    view->registerName();
    EXPECT_EQ(describe(), ""); // no text for its key: nothing, never the key
    EXPECT_EQ(view->describeText()->currentFrame(), 1);
    EXPECT_TRUE(net->fetches.empty());
}

TEST_F(CreationTest, LocalChecksStopBeforeAnythingIsSent) {
    open(1);
    struct Case { const char* name; const char* shown; };
    // The minimum is 4 bytes, so "abc" is short. "describt05admin" has 15 bytes and also holds a
    // filtered word, yet the length message wins because length is checked first. The last literal
    // is split because "c" and "d" are hex digits and would otherwise be read as part of the \xFE
    // escape.
    const Case cases[] = {
        {"abc", "Ad çok kısa"},
        {"describt05admin", "Ad çok uzun"},
        {"xadminx", "Bu ad kullanılamaz"},
        {"a<b>cd", "Bu ad kullanılamaz"},
        {"ab\xFF\xFE" "cd", "Bu ad kullanılamaz"},
    };
    for (const auto& c : cases) {
        setName(c.name);
        view->registerName();
        EXPECT_EQ(describe(), c.shown) << c.name;
        EXPECT_EQ(view->describeText()->currentFrame(), 1) << c.name;
        EXPECT_TRUE(view->confirmButton()->enable()) << c.name;
    }
    EXPECT_TRUE(net->fetches.empty());
}

TEST_F(CreationTest, RefusalsAndFailuresLetThePlayerTryAgain) {
    open(5);
    struct Case { std::string answer; bool failForGood; const char* shown; };
    // A "true" value alone is not enough: type 1 makes it a refusal. Refusals show the server's
    // message, even an empty one, while an unreadable body and a failed request show the local
    // connection text.
    const Case cases[] = {
        {"<Result value='true' type='1' message='Bu ad zaten kullanılıyor'/>", false, "Bu ad zaten kullanılıyor"},
        {"<Result value='false' message='Ad boş olamaz'/>", false, "Ad boş olamaz"},
        {"<Result type='0'/>", false, ""},                         // a refusal with nothing to say
        {"<html>Bad Gateway</html", false, "Bağlantı hatası"},     // not XML
        {"", true, "Bağlantı hatası"},                             // the request fails for good
    };
    // One view serves all the cases, so each round also proves that the one before it left the
    // screen able to send again.
    for (const auto& c : cases) {
        setName("Kahraman");
        view->registerName();
        ASSERT_TRUE(net->find(registerUrl())) << c.answer;
        if (c.failForGood) {
            // Runs TRY_LOAD_TIMES + 1 times, for the first attempt and its retries. With fewer
            // failures the queue would still be trying and the screen would have nothing to
            // report.
            for (int attempt = 0; attempt <= loader::LoaderInfo::TRY_LOAD_TIMES; ++attempt) net->fail(registerUrl());
        } else {
            net->complete(registerUrl(), c.answer);
        }
        EXPECT_EQ(describe(), c.shown) << c.answer;
        EXPECT_EQ(view->describeText()->currentFrame(), 1) << c.answer;
        EXPECT_TRUE(view->confirmButton()->enable()) << c.answer;
        EXPECT_FALSE(view->registering()) << c.answer;
    }
}

TEST_F(CreationTest, EnterRegistersAndNoKeyLeavesTheField) {
    open(1);
    int heardAbove = 0;
    // Listens on the field's ancestor, where a bubbling key press would arrive. The count must
    // stay 0 for the letters and for Enter alike.
    auto listener = view->addEventListener(rt::KeyboardEvent::KEY_DOWN, [&](rt::Event&) { ++heardAbove; });
    typeIntoName("z");
    screen->key('Z', 'z');
    EXPECT_TRUE(net->fetches.empty());
    screen->key(rt::keys::ENTER, 13);
    EXPECT_TRUE(net->find(registerUrl()));
    screen->key(rt::keys::ENTER, 13); // in flight: not sent again
    EXPECT_EQ(net->countFor(registerUrl()), 1u);
    EXPECT_EQ(heardAbove, 0);
}

TEST_F(CreationTest, SuccessStoresTheProgressThenContinues) {
    rt::test::HttpTestServer site;
    site.route("/updateplayernovice", {.body = "10000"});
    // Must be set before registering, since the registration address is built from it. That
    // request is still answered by the hand-driven network; the progress post goes to this local
    // server.
    ui::ComponentSetting::REQUEST_PATH = site.url("/");
    int continued = 0;
    open(6, [&] { ++continued; });
    click(view->skipControl());
    EXPECT_TRUE(account->get("tamrelSkipNovice").toBool());
    EXPECT_TRUE(view->skipControl()->tick()->visible());
    view->registerName();
    const std::string url = site.url("/visualizeregister");
    ASSERT_TRUE(net->find(url));
    EXPECT_NE(net->find(url)->variables.find("jumpnovice=1"), std::string::npos);
    net->complete(url, "<Result value='true' type='3' message=''/>");
    // Checked before the loop runs again: input is already shut and the progress already stands at
    // NEWBIE_NAMEEND when the answer has been handled.
    EXPECT_FALSE(view->mouseChildren());
    EXPECT_FALSE(view->confirmButton()->enable());
    EXPECT_EQ(account->get("noviceProcess").toInt(), gameloader::NewbieSPHelper::NEWBIE_NAMEEND);

    // The server answers over a real connection, which takes real time, so the virtual clock is
    // switched off before waiting for the continuation.
    loop.useVirtualClock(false);
    ASSERT_TRUE(loop.runUntil([&] { return continued > 0; }, 10000));
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(account->get("noviceProcess").toInt(), gameloader::NewbieSPHelper::NEWBIE_SKIPPED);
    EXPECT_FALSE(view->confirmButton()->visible());
    auto requests = site.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    rt::HttpVariables sent(requests[0].body);
    EXPECT_EQ(sent.variable("op").toString(), "1");
    EXPECT_EQ(sent.variable("userid").toString(), "2002");
    EXPECT_EQ(sent.variable("noviceprocess").toString(), "10000");
    EXPECT_EQ(sent.variable("key").toString(), "k1");
    // The value is random, so the check asks only that it is there.
    EXPECT_FALSE(sent.variable("rnd").toString().empty());
}
