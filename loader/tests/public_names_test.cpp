// The names other modules use to reach the framework: each must resolve through the
// shared definition space, since the host game client links against nothing of ours.
// Extend the table as subsystems are built.
#include "instance/LayerManager.h"
#include "runtime/core/definition_space.h"
#include "runtime/core/object.h"
#include "ui/ComponentFactory.h"

#include <gtest/gtest.h>

namespace {

enum class Member { Class, Static, Instance };

struct PublicName {
    const char* definition;
    const char* member; // unused for Member::Class
    Member kind;
};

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
    // The stage reference.
    {"com.brelwick.toplevel.StageReferance", "stageWidth", Member::Static},
    // The framework's singletons the host game, the city HUD and the diagnostics reach.
    {"com.brelwick.ui.LayerManager", "Instance", Member::Static},
    {"com.brelwick.ui.LayerManager", "getLayerByType", Member::Instance},
    {"com.brelwick.ui.ComponentFactory", "Instance", Member::Static},
    {"com.brelwick.ui.ComponentFactory", "creatCustomObject", Member::Instance},
    {"com.brelwick.ui.ComponentFactory", "creatComponentByStylename", Member::Instance},
};

bool declaresInstanceMember(const rt::ClassInfo& cls, const char* name) {
    return cls.findProperty(name) || cls.findMethod(name);
}

} // namespace

TEST(PublicNames, EveryNameResolvesThroughTheSharedSpace) {
    auto& space = rt::DefinitionSpace::shared();
    space.adoptPendingClasses();
    for (const auto& name : kPublicNames) {
        SCOPED_TRACE(std::string(name.definition) + (name.member ? std::string(".") + name.member : ""));
        ASSERT_TRUE(space.hasDefinition(name.definition));
        const rt::ClassInfo& cls = space.getClass(name.definition);
        if (name.kind == Member::Static) {
            EXPECT_TRUE(cls.hasStatic(name.member));
        } else if (name.kind == Member::Instance) {
            EXPECT_TRUE(declaresInstanceMember(cls, name.member));
        }
    }
}

TEST(PublicNames, MembersReadByNameAreTheLiveOnes) {
    auto& space = rt::DefinitionSpace::shared();
    space.adoptPendingClasses();
    // What the host game adds by name is what the framework reads.
    auto& settings = space.getClass("com.brelwick.ui.ComponentSetting");
    auto md5Object = settings.getStatic("MD5_OBJECT").arrayValue();
    ASSERT_TRUE(md5Object);
    md5Object->push_back(rt::Value("ab12cd34"));
    const rt::Value name[] = {rt::Value("ab12cd34")};
    EXPECT_TRUE(settings.callStatic("checkNeedAnalyzeMd5", name).toBool());
    md5Object->clear();

    auto queue = space.getClass("com.brelwick.loader.LoaderManagerII").getStatic("instance").object();
    ASSERT_TRUE(queue);
    auto verFiles = queue->get("verFiles").mapValue();
    ASSERT_TRUE(verFiles);
    EXPECT_EQ(verFiles, queue->get("verFiles").mapValue());

    // `Instance` is the singleton itself, not a function that gives it.
    EXPECT_EQ(space.getClass("com.brelwick.ui.LayerManager").getStatic("Instance").object(),
              instance::LayerManager::InstancePtr());
    EXPECT_EQ(space.getClass("com.brelwick.ui.ComponentFactory").getStatic("Instance").object(),
              instance::ComponentFactory::InstancePtr());

    auto& store = space.getClass("com.brelwick.loader.LoaderSavingManager");
    EXPECT_TRUE(store.getStatic("eventDispatcher").object());
    store.setStatic("cacheAble", rt::Value(false));
    EXPECT_FALSE(store.getStatic("cacheAble").toBool());
}
