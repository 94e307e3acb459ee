// The names other modules use to reach the framework: each must resolve through the
// shared definition space, since the host game client links against nothing of ours.
// Extend the table as subsystems are built.
#include "instance/LayerManager.h"
#include "runtime/backend/headless/headless_stage.h"
#include "runtime/core/definition_space.h"
#include "runtime/core/object.h"
#include "runtime/display/sprite.h"
#include "runtime/tests/support/test_runtime.h"
#include "toplevel/StageReferance.h"
#include "ui/ComponentFactory.h"
#include "ui/ComponentSetting.h"
#include "ui/vo/FileVo.h"

#include <gtest/gtest.h>

namespace {

// The kind picks the check made on a row: Class stops once the definition resolves, Static needs
// hasStatic to find the name, and Instance needs a property or a method of that name on the class.
enum class Member { Class, Static, Instance };

// One row is one name that outside code asks for. The strings are literals, so the rows own
// nothing and can stay in a constant table.
struct PublicName {
    // The dotted package followed by the class name, as hasDefinition and getClass take it. A
    // class outside any package, such as LoginPreload, is written bare.
    const char* definition;
    const char* member; // unused for Member::Class
    Member kind;
};

// Row order has no effect, since each row is looked up by itself. Rows with a null member must
// carry Member::Class, because the other two kinds hand the member string straight to a lookup. A
// class can have a Class row and member rows as well, as DomainResourceLoad does. The spellings
// are the contract: a name that looks mistyped is still the one callers use, so correcting it here
// and in the class would cut them off.
const PublicName kPublicNames[] = {
    // The load queue and its lanes.
    {"com.brelwick.loader.LoaderManagerII", "instance", Member::Static},
    {"com.brelwick.loader.LoaderManagerII", "VER_FLAG", Member::Static},
    {"com.brelwick.loader.LoaderManagerII", "load", Member::Instance},
    {"com.brelwick.loader.LoaderManagerII", "isLoaded", Member::Instance},
    {"com.brelwick.loader.LoaderManagerII", "notExist", Member::Instance},
    {"com.brelwick.loader.LoaderManagerII", "verFiles", Member::Instance},
    {"com.brelwick.loader.data.LoaderInfo", "TRY_LOAD_TIMES", Member::Static},
    {"com.brelwick.loader.data.LoaderPriority", nullptr, Member::Class},
    {"com.brelwick.loaderii.BaseLoaderII", "vuskHook", Member::Static},
    {"com.brelwick.loaderii.BaseLoaderII", "ERROR_SCOPE", Member::Static},
    {"com.brelwick.loaderii.BaseLoaderII", "startLoad", Member::Instance},
    {"com.brelwick.loaderii.LoaderEventII", "COMPLETE", Member::Static},
    // Paths and MD5 names.
    {"com.brelwick.ui.ComponentSetting", "MD5_OBJECT", Member::Static},
    {"com.brelwick.ui.ComponentSetting", "md5Dic", Member::Static},
    {"com.brelwick.ui.ComponentSetting", "REQUEST_PATH", Member::Static},
    {"com.brelwick.ui.vo.FileVo", nullptr, Member::Class},
    // The local file store.
    {"com.brelwick.loader.LoaderSavingManager", "eventDispatcher", Member::Static},
    {"com.brelwick.loader.LoaderSavingManager", "cacheAble", Member::Static},
    {"com.brelwick.loader.LoaderSavingManager", "applyUpdate", Member::Static},
    {"com.brelwick.loader.LoaderSavingManager", "updateVersionToMD5", Member::Static},
    {"com.brelwick.loader.LoaderSavingManager", "SO_OPEN", Member::Static},
    // Content loaders and data analyzers.
    {"com.brelwick.loader.DisplayLoader", "Context", Member::Static},
    {"com.brelwick.loader.DisplayLoader", "isDebug", Member::Static},
    {"com.brelwick.loader.ModuleLoader", "getDefinition", Member::Static},
    {"com.brelwick.loader.DomainResourceLoad", nullptr, Member::Class},
    {"com.brelwick.loader.DataAnalyzer", nullptr, Member::Class},
    {"com.brelwick.loader.UiConfigAnalyzer", nullptr, Member::Class},
    {"com.brelwick.loader.DomainResourceLoad", "loaderContext", Member::Static},
    {"com.brelwick.loader.DomainResourceLoad", "hasDomainResource", Member::Static},
    {"com.brelwick.loader.DomainResourceLoad", "getPackageName", Member::Static},
    {"com.brelwick.loader.DomainResourceLoad", "clearDomainResource", Member::Static},
    // The stage reference.
    {"com.brelwick.toplevel.StageReferance", "stageWidth", Member::Static},
    {"com.brelwick.toplevel.StageReferance", "stageHeight", Member::Static},
    {"com.brelwick.toplevel.StageReferance", "stage", Member::Static},
    {"com.brelwick.toplevel.StageReferance", "layoutRoot", Member::Static},
    {"com.brelwick.toplevel.StageReferance", "commit", Member::Static},
    {"com.brelwick.toplevel.StageReferance", "addEventListener", Member::Static},
    {"com.brelwick.toplevel.StageReferance", "removeEventListener", Member::Static},
    {"com.brelwick.toplevel.StageReferance", "gameStageWidth", Member::Static},
    {"com.brelwick.toplevel.StageReferance", "gameStageHeight", Member::Static},
    {"com.brelwick.toplevel.StageReferance", "gameScaleX", Member::Static},
    {"com.brelwick.toplevel.StageReferance", "gameScaleY", Member::Static},
    {"com.brelwick.toplevel.StageReferance", "stageMouseChildren", Member::Static},
    {"com.brelwick.toplevel.StageReferance", "battleViewport", Member::Static},
    {"com.brelwick.toplevel.StageReferance", "campaignViewport", Member::Static},
    {"com.brelwick.toplevel.StageReferance", "outskirtsViewport", Member::Static},
    {"com.brelwick.toplevel.StageReferance", "keyBoardEnable", Member::Static},
    {"com.brelwick.toplevel.StageReferance", "isDebug", Member::Static},
    {"com.brelwick.toplevel.StageReferance", "CAMPAIGN_SCALE", Member::Static},
    {"com.brelwick.toplevel.StageReferance", "DESIGN_WIDTH", Member::Static},
    {"com.brelwick.toplevel.StageReferance", "DESIGN_HEIGHT", Member::Static},
    // The game loader's own names.
    {"LoginPreload", "setup", Member::Static},
    {"LoginPreload", "load", Member::Static},
    {"LoginPreload", "loadResources", Member::Static},
    {"newbie.NewbieSPHelper", "saveNoviceProcess", Member::Static},
    {"newbie.NewbieSPHelper", "NEWBIE_NAMEEND", Member::Static},
    {"newbie.NewbieSPHelper", "NEWBIE_START_CAMPAIGN", Member::Static},
    {"newbie.NewbieSPHelper", "NEWBIE_GOTOCASTLE", Member::Static},
    {"queue.LoginResultValue", "getTipMessageByType", Member::Static},
    {"utils.CopyBitmapDataUtils", "getNumberView", Member::Static},
    {"utils.RSAKey", "encrypt", Member::Instance},
    {"manager.DesktopManager", "Instance", Member::Static},
    {"manager.DesktopManager", "LOGIN_OLD", Member::Static},
    {"manager.DesktopManager", "LOGIN_NEW", Member::Static},
    {"manager.DesktopManager", "loginOld", Member::Instance},
    {"manager.DesktopManager", "loginNew", Member::Instance},
    {"manager.DesktopManager", "checkIsDesktop", Member::Instance},
    {"manager.DesktopManager", "isDesktop", Member::Instance},
    {"manager.DesktopManager", "desktopType", Member::Instance},
    {"manager.DesktopManager", "backToLogin", Member::Instance},
    {"manager.ExternalInterfaceManager", "instance", Member::Static},
    {"manager.ExternalInterfaceManager", "SOUND_ON", Member::Static},
    {"manager.ExternalInterfaceManager", "SOUND_OFF", Member::Static},
    {"manager.ExternalInterfaceManager", "setup", Member::Instance},
    {"manager.ExternalInterfaceManager", "existGame", Member::Instance},
    {"manager.ExternalInterfaceManager", "leaveToLoginPath", Member::Instance},
    // Loading screens.
    {"loading.SmallLoading", "Instance", Member::Static},
    {"loading.SmallLoading", "show", Member::Instance},
    {"loading.SmallLoading", "progress", Member::Instance},
    {"loading.SmallLoading", "showProressDealy", Member::Instance},
    {"loading.SmallLoading", "exit", Member::Instance},
    {"loading.SmallLoading", "dispose", Member::Instance},
    {"loading.MaxLoading", "Instance", Member::Static},
    {"loading.MaxLoading", "addBgToMc", Member::Instance},
    {"loading.MaxLoading", "show", Member::Instance},
    {"loading.MaxLoading", "setProgress", Member::Instance},
    {"loading.MaxLoading", "setItemLoaderInfo", Member::Instance},
    {"loading.MaxLoading", "hide", Member::Instance},
    {"loading.MaxLoadingII", "Instance", Member::Static},
    {"loading.MaxLoadingII", "show", Member::Instance},
    {"loading.MaxLoadingII", "setProgress", Member::Instance},
    {"loading.MaxLoadingII", "setItemLoaderInfo", Member::Instance},
    {"loading.MaxLoadingII", "hide", Member::Instance},
    {"loading.RegisterLoading", "instance", Member::Static},
    {"loading.RegisterLoading", "show", Member::Instance},
    {"loading.RegisterLoading", "hide", Member::Instance},
    {"loading.RegisterLoading", "progress", Member::Instance},
    {"loading.RegisterLoading", "exit", Member::Instance},
    {"loading.RegisterLoading", "dispose", Member::Instance},
    // Display and object utilities.
    {"com.brelwick.utils.ObjectUtils", "disposeObject", Member::Static},
    {"com.brelwick.utils.ObjectUtils", "disposeAllChildren", Member::Static},
    {"com.brelwick.utils.ObjectUtils", "removeChildAllChildren", Member::Static},
    {"com.brelwick.utils.ObjectUtils", "removeChildAllChildrenFromStage", Member::Static},
    {"com.brelwick.utils.ObjectUtils", "disposeAllGrandson", Member::Static},
    {"com.brelwick.utils.ObjectUtils", "disposeViolentMc", Member::Static},
    {"com.brelwick.utils.ObjectUtils", "stopAllSubClips", Member::Static},
    {"com.brelwick.utils.ObjectUtils", "removeFromParent", Member::Static},
    {"com.brelwick.utils.ObjectUtils", "disposeSelf", Member::Static},
    {"com.brelwick.utils.ObjectUtils", "clearDictionary", Member::Static},
    {"com.brelwick.utils.ObjectUtils", "getObjectWidth", Member::Static},
    {"com.brelwick.utils.ObjectUtils", "getObjectHeight", Member::Static},
    {"com.brelwick.utils.ObjectUtils", "copyPropertyByRectangle", Member::Static},
    {"com.brelwick.utils.ObjectUtils", "modifyVisibility", Member::Static},
    {"com.brelwick.utils.ObjectUtils", "copyProperties", Member::Static},
    {"com.brelwick.utils.ObjectUtils", "cloneSimpleObject", Member::Static},
    {"com.brelwick.utils.ObjectUtils", "describeTypeSave", Member::Static},
    {"com.brelwick.utils.ObjectUtils", "encode", Member::Static},
    {"com.brelwick.utils.ObjectUtils", "copyPorpertiesByXML", Member::Static},
    {"com.brelwick.utils.ObjectUtils", "combineXML", Member::Static},
    // The framework's singletons the host game, the city HUD and the diagnostics reach.
    {"com.brelwick.ui.LayerManager", "Instance", Member::Static},
    {"com.brelwick.ui.LayerManager", "getLayerByType", Member::Instance},
    {"com.brelwick.ui.LayerManager", "addToLayer", Member::Instance},
    {"com.brelwick.ui.LayerManager", "cleanLayerByType", Member::Instance},
    {"com.brelwick.ui.LayerManager", "clearGameMenuLayer", Member::Instance},
    {"com.brelwick.ui.LayerManager", "clearnStageDynamic", Member::Instance},
    {"com.brelwick.ui.LayerManager", "cleanGameTop", Member::Instance},
    {"com.brelwick.ui.LayerManager", "clearnGameDynamic", Member::Instance},
    {"com.brelwick.ui.LayerManager", "settingMap", Member::Instance},
    {"com.brelwick.ui.LayerManager", "mutiContainer", Member::Instance},
    {"com.brelwick.ui.LayerManager", "clickPos", Member::Instance},
    {"com.brelwick.ui.LayerManager", "NONE_BLOCKGOUND", Member::Static},
    {"com.brelwick.ui.LayerManager", "BLCAK_BLOCKGOUND", Member::Static},
    {"com.brelwick.ui.LayerManager", "ALPHA_BLOCKGOUND", Member::Static},
    {"com.brelwick.ui.LayerManager", "SMALL_TO_BIG", Member::Static},
    {"com.brelwick.ui.LayerManager", "EFFECT_MOVE", Member::Static},
    {"com.brelwick.ui.ComponentFactory", "Instance", Member::Static},
    {"com.brelwick.ui.ComponentFactory", "creatCustomObject", Member::Instance},
    {"com.brelwick.ui.ComponentFactory", "creatComponentByStylename", Member::Instance},
};

// The text helpers, every one a static function by name.
const char* const kStringUtils[] = {
    "trim",        "trimLeft",   "trimRight",        "trimAll",       "removeExtraWhitespace", "isEmpty",
    "isNullOrEmpty", "hasText",  "isNumeric",        "converBoolean", "contains",              "beginsWith",
    "endsWith",    "countOf",    "remove",           "afterFirst",    "afterLast",             "beforeFirst",
    "beforeLast",  "between",    "stripTags",        "quote",         "reverse",               "repeat",
    "ljust",       "rjust",      "center",           "padLeft",       "padRight",              "truncate",
    "substr",      "checkStringLength", "editDistance", "similarity", "base64Encode",        "substrLastFolder",
    "substrModuleName", "substrPackedModuleName", "BASE64",
};

// These are checked with hasStatic, which does not tell a function from a value. The difference
// shows in the test below, where grayFilter is read with getStatic while drawRectShape and
// getVisibleSize are called with callStatic.
const char* const kDisplayUtils[] = {
    "isInTheStage",     "getVisibleSize", "getTextFieldMaxLineWidth", "isTargetOrContain", "getPointFromObject",
    "getHitArea",       "fullInRect",     "drawRectShape",            "drawTextShape",     "setDisplayObjectNotEnable",
    "getTextFieldLineHeight", "getTextFieldCareLinePosY", "getTextFieldCareLinePosX", "handleDisplay", "grayFilter",
    "layoutDisplayWithInnerRect", "setFrame",
};

// Every code of the login results, by its constant's name.
const char* const kLoginResults[] = {
    "LOGIN_FAILED",     "USER_IS_FORBID",        "LOGIN_SUCCEED",        "DATA_UPDATE_ERROR",
    "LOGIN_INVALIDATION", "PARAMETER_P_DATA_ERROR", "PARAMETER_SITE_DATA_ERROR", "LOGIN_SUCCEED_NO_VISUALIZE",
    "LOGIN_CLOSE",      "LOGINWAITE_MAX",        "CLIENT_EXCEPTION",     "CLIENT_EXCEPTION2",
    "P_FILTER",         "CHECK_CODE_FAIL_1",     "CHECK_CODE_FAIL_2",    "CHECK_CODE_FAIL_3",
    "CHECK_CODE_FAIL_4",
};

// A caller by name uses properties and methods alike through the object, so either one satisfies
// an Instance row. Statics are not consulted: a member that moved from the instance to the class
// makes its row fail.
bool declaresInstanceMember(const rt::ClassInfo& cls, const char* name) {
    return cls.findProperty(name) || cls.findMethod(name);
}

} // namespace

// Walks the big table first, then the three name lists, and calls a few of the helpers to show
// that the names lead to working functions. A missing definition ends the test at once, while a
// missing member is recorded and the walk goes on, so one run can report several lost members.
TEST(PublicNames, EveryNameResolvesThroughTheSharedSpace) {
    auto& space = rt::DefinitionSpace::shared();
    // Has to come before the first lookup, so that classes still pending in the space can be found
    // by the queries that follow.
    space.adoptPendingClasses();
    for (const auto& name : kPublicNames) {
        // The null test matters for Class rows: building a std::string from a null pointer is
        // undefined. A row such as LoginPreload with setup is traced as "LoginPreload.setup", a
        // Class row by its definition alone.
        SCOPED_TRACE(std::string(name.definition) + (name.member ? std::string(".") + name.member : ""));
        // Fatal rather than an EXPECT, because the next line takes a reference to the class and
        // every later check of the row depends on it.
        ASSERT_TRUE(space.hasDefinition(name.definition));
        const rt::ClassInfo& cls = space.getClass(name.definition);
        if (name.kind == Member::Static) {
            // Class rows reach neither branch; for them the definition having resolved is the
            // whole check.
            EXPECT_TRUE(cls.hasStatic(name.member));
        } else if (name.kind == Member::Instance) {
            EXPECT_TRUE(declaresInstanceMember(cls, name.member));
        }
    }
    // Taken once outside the loop; the lists hold bare member names because all of each list
    // belongs to a single class.
    const rt::ClassInfo& strings = space.getClass("com.brelwick.utils.StringUtils");
    for (const char* name : kStringUtils)
        EXPECT_TRUE(strings.hasStatic(name)) << name;
    // By name an absent text counts as empty, and optional arguments take their defaults.
    const rt::Value absent[] = {rt::Value()};
    EXPECT_EQ(strings.callStatic("trim", absent).toString(), "");
    // The same absent value is passed to both helpers: trim turns it into an empty text, and
    // isNullOrEmpty answers true for it.
    EXPECT_TRUE(strings.callStatic("isNullOrEmpty", absent).toBool());
    const rt::Value padded[] = {rt::Value("ab"), rt::Value(5)};
    // "ab" centred in a width of 5 leaves 3 spaces to share out. The odd one goes to the right,
    // giving one before and two after. No fill text is passed, so this also covers the default
    // fill.
    EXPECT_EQ(strings.callStatic("center", padded).toString(), " ab  ");
    const rt::Value counted[] = {rt::Value("aAa"), rt::Value("a"), rt::Value(false)};
    // The third argument, false, makes the count ignore case: "aAa" then holds 3 matches for "a",
    // where an exact comparison would find 2.
    EXPECT_EQ(strings.callStatic("countOf", counted).toInt(), 3);
    const rt::ClassInfo& displays = space.getClass("com.brelwick.utils.DisplayUtils");
    for (const char* name : kDisplayUtils)
        EXPECT_TRUE(displays.hasStatic(name)) << name;
    EXPECT_EQ(displays.getStatic("grayFilter").object(), displays.getStatic("grayFilter").object()); // made once
    // Only a width of 30 and a height of 20 are given, so the remaining arguments of drawRectShape
    // fall back to their defaults. The returned value is passed on unchanged as the argument of
    // getVisibleSize.
    auto shape = displays.callStatic("drawRectShape", std::vector<rt::Value>{rt::Value(30), rt::Value(20)});
    const rt::Value visible[] = {shape};
    // The size comes back as an object whose fields are read by name. A width of exactly 30 means
    // that the default drawing adds nothing, such as an outline, to what is measured.
    EXPECT_EQ(displays.callStatic("getVisibleSize", visible).get("width").toNumber(), 30);
    const rt::ClassInfo& results = space.getClass("queue.LoginResultValue");
    // Each constant is read by its name and its value is fed back into the message lookup, so the
    // test never repeats the numeric or text codes themselves.
    for (const char* code : kLoginResults) {
        SCOPED_TRACE(code);
        // Must hold before the value is read below, so a missing constant is reported as missing
        // and not as a code without a message.
        ASSERT_TRUE(results.hasStatic(code));
        // Each code's message is what the code itself names.
        const rt::Value arg[] = {results.getStatic(code)};
        // Only emptiness is ruled out. The wording can change freely, and two codes may share a
        // message without failing here.
        EXPECT_NE(results.callStatic("getTipMessageByType", arg).toString(), "");
    }
}

// Resolving a name is not enough if it leads to a copy. This test changes or compares what the
// names return, to show that a caller by name and the framework work on the same objects.
TEST(PublicNames, MembersReadByNameAreTheLiveOnes) {
    auto& space = rt::DefinitionSpace::shared();
    space.adoptPendingClasses();
    // What the host game adds by name is what the framework reads.
    auto& settings = space.getClass("com.brelwick.ui.ComponentSetting");
    // arrayValue gives a shared handle, not a snapshot. If getStatic built a new array for each
    // read, the push below would be lost and the check after it would answer false.
    auto md5Object = settings.getStatic("MD5_OBJECT").arrayValue();
    ASSERT_TRUE(md5Object);
    md5Object->push_back(rt::Value("ab12cd34"));
    const rt::Value name[] = {rt::Value("ab12cd34")};
    // checkNeedAnalyzeMd5 is called with the very text just pushed, and a true answer shows that
    // it consults the array reached by name.
    EXPECT_TRUE(settings.callStatic("checkNeedAnalyzeMd5", name).toBool());
    // The array is static state that outlives this test, so it is emptied again. This drops all
    // its entries, not just the one added here.
    md5Object->clear();

    // The static holds an object, from which instance members are then read with get.
    auto queue = space.getClass("com.brelwick.loader.LoaderManagerII").getStatic("instance").object();
    ASSERT_TRUE(queue);
    auto verFiles = queue->get("verFiles").mapValue();
    ASSERT_TRUE(verFiles);
    // Compares the two map pointers, not their contents. Two equal but separate maps would fail,
    // as they should, because an entry written to one would not be seen in the other.
    EXPECT_EQ(verFiles, queue->get("verFiles").mapValue());

    // `Instance` is the singleton itself, not a function that gives it.
    EXPECT_EQ(space.getClass("com.brelwick.ui.LayerManager").getStatic("Instance").object(),
              instance::LayerManager::InstancePtr());
    // Pointer identity again: a second factory made for callers by name would keep state of its
    // own, apart from the one the framework's C++ code uses.
    EXPECT_EQ(space.getClass("com.brelwick.ui.ComponentFactory").getStatic("Instance").object(),
              instance::ComponentFactory::InstancePtr());

    auto& store = space.getClass("com.brelwick.loader.LoaderSavingManager");
    // An object is required here because callers by name add their listeners to it.
    EXPECT_TRUE(store.getStatic("eventDispatcher").object());
    // The static can be written as well as read; the new value must come back on the next read by
    // the same name.
    store.setStatic("cacheAble", rt::Value(false));
    EXPECT_FALSE(store.getStatic("cacheAble").toBool());
}

namespace {
// Adopts pending classes on every call, so a test may begin with any class and needs no setup of
// its own. The reference is not const because callers also write statics through it, and it refers
// to the class kept by the space.
rt::ClassInfo& classNamed(const char* name) {
    auto& space = rt::DefinitionSpace::shared();
    space.adoptPendingClasses();
    return space.getClass(name);
}
} // namespace

// Drives the stage reference as a caller by name would: listen, write sizes, commit, read the
// derived values, then stop listening. The screen starts at 1000 by 600.
TEST(PublicNames, TheStageReferenceByName) {
    // Declared before the screen, so it is destroyed after it and the runtime is still there while
    // the screen goes away.
    rt::test::TestRuntime runtime;
    rt::HeadlessStage screen(1000, 600);
    // Has to precede the reads and writes below, which act on the stage bound here.
    toplevel::StageReferance::setup(screen.stagePtr());
    auto& stage = classNamed("com.brelwick.toplevel.StageReferance");
    int resizes = 0;
    // Captures the local counter by reference, so the listener must not stay registered once the
    // test returns.
    auto onResize = rt::Value::function("onResize", [&](rt::Args) {
        ++resizes;
        return rt::Value();
    });
    // The same argument pair is used later for the removal. A function value made anew for that
    // call would not be the registered listener.
    const rt::Value add[] = {rt::Value(rt::Event::RESIZE), onResize};
    stage.callStatic("addEventListener", add);
    stage.callStatic("addEventListener", add); // the same listener once
    // A write by name sets its change flag: the next commit sends one resize.
    stage.setStatic("stageWidth", rt::Value(700));
    // Nothing is sent by the writes themselves. Two sizes change before the commit and still only
    // one event arrives, so the counter is 1 and not 2; it would also be 2 if the repeated
    // registration had counted.
    stage.setStatic("stageHeight", rt::Value(400));
    stage.callStatic("commit", {});
    EXPECT_EQ(resizes, 1);
    // Values, not functions; the game stage never below 800 by 480.
    EXPECT_EQ(stage.getStatic("gameStageWidth").toInt(), 800);
    // The height written was 400, which is under the floor, so 480 is reported; in the same way
    // the width of 700 is raised to 800.
    EXPECT_EQ(stage.getStatic("gameStageHeight").toInt(), 480);
    // The scales go with the raised size: 800 over 1000 and 480 over 600 are both 0.8, while the
    // written 700 and 400 would give 0.7 and about 0.67.
    EXPECT_DOUBLE_EQ(stage.getStatic("gameScaleX").toNumber(), 0.8);
    EXPECT_DOUBLE_EQ(stage.getStatic("gameScaleY").toNumber(), 0.8);
    EXPECT_EQ(stage.getStatic("layoutRoot").object().get(), &screen.stage()); // no viewport off phones
    stage.setStatic("stageMouseChildren", rt::Value(false));
    EXPECT_FALSE(stage.getStatic("stageMouseChildren").toBool());
    // Put back to true so the stage does not keep ignoring the mouse for whatever runs afterwards.
    stage.setStatic("stageMouseChildren", rt::Value(true));
    stage.callStatic("removeEventListener", add);
    // A real change of width, from 700 to 900, so that the unchanged counter after the commit is
    // due to the removed listener and not to a commit with nothing to send.
    stage.setStatic("stageWidth", rt::Value(900));
    stage.callStatic("commit", {});
    EXPECT_EQ(resizes, 1);
}

// These singletons are read without a stage or a runtime of the test's own, so reading them by
// name must not depend on a display being there.
TEST(PublicNames, SingletonsAndScreensByName) {
    auto desktop = classNamed("manager.DesktopManager").getStatic("Instance").object();
    ASSERT_TRUE(desktop);
    // The two login kinds are pinned as numbers, because a caller by name may compare or store the
    // value and not the constant.
    EXPECT_EQ(classNamed("manager.DesktopManager").getStatic("LOGIN_OLD").toInt(), 2);
    EXPECT_EQ(classNamed("manager.DesktopManager").getStatic("LOGIN_NEW").toInt(), 4);
    // No login has been made through the manager in this test, and in that state it must report
    // that it is not on the desktop.
    EXPECT_FALSE(desktop->get("isDesktop").toBool());
    auto& bridge = classNamed("manager.ExternalInterfaceManager");
    EXPECT_TRUE(bridge.getStatic("instance").object());
    // The value of each sound constant is its own name as text, so a caller that passes the plain
    // text and one that passes the constant mean the same thing.
    EXPECT_EQ(bridge.getStatic("SOUND_ON").toString(), "SOUND_ON");
    EXPECT_EQ(bridge.getStatic("SOUND_OFF").toString(), "SOUND_OFF");
    // The opposite case to the singletons: here the static has to read as a function, so that a
    // caller can fetch it and call it later.
    EXPECT_TRUE(classNamed("newbie.NewbieSPHelper").getStatic("saveNoviceProcess").isFunction());

    // `progress` is written by name; before the display exists it does nothing.
    auto small = classNamed("loading.SmallLoading").getStatic("Instance").object();
    // Stops the test on a null singleton, since the lines below call through the pointer.
    ASSERT_TRUE(small);
    EXPECT_NO_THROW(small->set("progress", rt::Value(40)));
    int exited = 0;
    // The first argument is the function to run on leaving, and what follows it is handed on to
    // that function: the 5 arrives as a[0].
    small->call("exit", {rt::Value::function("next", [&](rt::Args a) {
                    // Adding instead of assigning makes one check cover three faults: no call or a
                    // call without arguments leaves 0, and a second call would give 10.
                    exited += a.empty() ? 0 : a[0].toInt();
                    return rt::Value();
                }),
                         rt::Value(5)});
    EXPECT_EQ(exited, 5);
}

// Covers two tables that callers reach by name: the version table, through a view object, and the
// layer manager's list of placed objects.
TEST(PublicNames, TheVersionTableAndTheLayersByName) {
    rt::test::TestRuntime runtime;
    auto& settings = classNamed("com.brelwick.ui.ComponentSetting");
    // The table is a typed C++ map, so by name it appears as an object with setValue, getValue,
    // hasKey and deleteKey. The view must write through to that map and not hold entries of its
    // own.
    auto view = settings.getStatic("md5Dic").object();
    ASSERT_TRUE(view);
    // The key is made by the framework's own function, so the test stays right if the form of the
    // key changes.
    const std::string key = ui::ComponentSetting::versionKey("names/live.png");
    // The entry is wrapped as an object pointer and then as a value, which is how an object
    // travels through a call by name.
    view->call("setValue", {rt::Value(key), rt::Value(rt::ObjectPtr(std::make_shared<ui::FileVo>("ab12cd34", 0)))});
    // What the host wrote by name is what the framework reads.
    ASSERT_TRUE(ui::ComponentSetting::md5Dic.count(key));
    // Uses at() on the C++ map, which throws for a missing key; the fatal check just above keeps
    // that from happening.
    EXPECT_EQ(ui::ComponentSetting::md5Dic.at(key)->md5, "ab12cd34");
    EXPECT_TRUE(view->call("hasKey", {rt::Value(key)}).toBool());
    // The way back: the view returns the stored object, and as<ui::FileVo>() recovers its type.
    EXPECT_EQ(view->call("getValue", {rt::Value(key)}).as<ui::FileVo>()->md5, "ab12cd34");
    view->call("deleteKey", {rt::Value(key)});
    // Checked on the C++ map, so the delete is shown to reach it too. It also leaves the static
    // table without this test's entry.
    EXPECT_FALSE(ui::ComponentSetting::md5Dic.count(key));

    rt::HeadlessStage screen(1000, 600);
    // The stage reference is bound to the screen first, and the layers are then set up on that
    // same stage.
    toplevel::StageReferance::setup(screen.stagePtr());
    auto& layers = instance::LayerManager::Instance();
    layers.setup(screen.stage());
    auto manager = classNamed("com.brelwick.ui.LayerManager").getStatic("Instance").object();
    EXPECT_TRUE(manager->get("mutiContainer").object());
    // clickPos is an object with fields, readable before any click, and its x starts at 0.
    EXPECT_EQ(manager->get("clickPos").get("x").toNumber(), 0);
    auto box = std::make_shared<rt::Sprite>();
    // Arguments by name are positional and untyped, so their order here must match the method's.
    // The sprite goes in as a base object pointer, the form in which values hold objects.
    manager->call("addToLayer", {rt::Value(rt::ObjectPtr(box)), rt::Value(2), rt::Value(false), rt::Value(true)});
    auto table = manager->get("settingMap").arrayValue();
    ASSERT_TRUE(table);
    // One object was placed, so one row is expected. The check is fatal because the row is then
    // read by position.
    ASSERT_EQ(table->size(), 1u);
    // The row points to the very sprite that was added, so a caller can find its own object by
    // comparing identities.
    EXPECT_EQ(table->at(0).get("target").object(), box);
    EXPECT_TRUE(table->at(0).get("keepCentred").toBool());
}
