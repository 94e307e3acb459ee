#pragma once
// A runtime of its own, a headless stage under the stage reference on the virtual clock, and a resource base
// address in the storage directory where a test puts the pictures it serves.
#include "runtime/backend/headless/headless_stage.h"
#include "runtime/io/files.h"
#include "runtime/loop/event_loop.h"
#include "runtime/platform/platform.h"
#include "runtime/tests/support/test_runtime.h"
#include "toplevel/StageReferance.h"
#include "ui/ComponentSetting.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace loadingtest {

class LoadingFixture : public ::testing::Test {
protected:
    // First: a fresh loop on the virtual clock, framework and storage directory.
    rt::test::TestRuntime runtime;
    std::filesystem::path dir = runtime.storage();

    void SetUp() override {
        // No trailing slash: the screens add it.
        ui::ComponentSetting::RESOURCE_PATH = "app-storage:/site";
    }
    void TearDown() override { screen.reset(); }
    // At the start of each case of a table: a runtime of the case's own (its clock at 0, a
    // fresh framework and stage reference) over the same pictures and resource base.
    void nextCase() {
        screen.reset();
        caseRuntime.reset();
        caseRuntime.emplace();
        rt::AppDirectories::instance().setStorage(dir);
        ui::ComponentSetting::RESOURCE_PATH = "app-storage:/site";
    }
    std::optional<rt::test::TestRuntime> caseRuntime;
    void startStage(int w, int h) {
        screen = std::make_unique<rt::HeadlessStage>(w, h, w, h);
        screen->stage().setScaleMode("noScale");
        screen->stage().setAlign("TL");
        toplevel::StageReferance::setup(screen->stagePtr());
    }
    std::filesystem::path sitePath(const std::string& rel) const { return dir / "site" / rel; }
    void putFile(const std::string& rel, const std::string& bytes) const {
        auto p = sitePath(rel);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // A picture of one colour (0xAARRGGBB).
    void putPng(const std::string& rel, int w, int h, uint32_t argb) const {
        auto p = sitePath(rel);
        std::filesystem::create_directories(p.parent_path());
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(s);
        const double a = (argb >> 24) / 255.0;
        cairo_set_source_rgba(cr, ((argb >> 16) & 255) / 255.0, ((argb >> 8) & 255) / 255.0, (argb & 255) / 255.0,
                              a);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png(s, p.string().c_str());
        cairo_surface_destroy(s);
    }
    // Runs what the loads posted, without letting the virtual clock jump ahead.
    bool settle(const std::function<bool()>& done) {
        auto& loop = rt::EventLoop::instance();
        const double start = loop.now();
        for (int i = 0; i < 200 && !done(); ++i)
            loop.runOnce(0);
        EXPECT_EQ(loop.now(), start) << "the clock moved while the loads settled";
        return done();
    }
    // One screen frame at loop time `ms`.
    static void frameAt(double ms) {
        auto& loop = rt::EventLoop::instance();
        loop.advance(ms - loop.now());
        rt::Stage::broadcastFrame();
    }

    std::unique_ptr<rt::HeadlessStage> screen;
};

} // namespace loadingtest
