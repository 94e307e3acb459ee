// gallery: builds a headless stage, feeds it component sets, creates every style of
// them, lays them out in a grid with their style names and writes one PNG.
//
//   gallery [--out FILE] [--columns N] [SET.xml ...]
//   gallery --controls [--out FILE]
//   gallery --window [--run-for SECONDS]
//   gallery --loading-screens SITE_FILES_DIR --out DIR
//
// Without set files it shows the demo set kept in the repository. --controls draws the
// controls page instead: a frame with buttons in each state over a dimmed background.
// --window shows the same page live in a desktop window, to hover, press and drag.
// With --loading-screens it writes one PNG a loading screen at chosen moments instead
// (loading_shots.h).
#include "runtime/backend/headless/headless_stage.h"
#include "runtime/core/definition_space.h"
#include "runtime/core/error.h"
#include "runtime/display/shape.h"
#include "runtime/io/files.h"
#include "runtime/loop/event_loop.h"
#include "runtime/platform/desktop_backend_loader.h"
#include "runtime/platform/platform.h"
#include "runtime/text/text_field.h"
#include "runtime/text/text_format.h"
#include "tools/gallery/art.h"
#include "tools/gallery/controls_page.h"
#include "tools/gallery/loading_shots.h"
#include "toplevel/StageReferance.h"
#include "ui/ComponentFactory.h"
#include "ui/core/Component.h"
#include "ui/text/FilterFrameText.h"
#include "ui/tip/ShowTipManager.h"
#include "utils/DisplayUtils.h"

#include <pugixml.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A cell is 240 by 150 pixels and its name label starts 18 pixels above the bottom edge, at y 132.
constexpr int kCellWidth = 240;
constexpr int kCellHeight = 150;
constexpr int kLabelHeight = 18;

// Filled by main from the command line. `out` names a file in the picture modes and a folder with
// --loading-screens; a non-empty loadingSiteFiles is what selects that mode, and a runForSeconds
// of 0 means no time limit.
struct Options {
    std::string out = "gallery.png";
    bool controls = false;
    bool window = false;
    double runForSeconds = 0;
    int columns = 4;
    std::vector<std::string> sets;
    std::string loadingSiteFiles;
};

std::string readFile(const std::string& path) {
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened throws, and
    // since run does not catch that, one unreadable set ends the whole run with status 1.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Style names in document order: components, customs and listed bitmap data.
std::vector<std::string> styleNames(const std::string& text) {
    std::vector<std::string> names;
    pugi::xml_document doc;
    // Text that does not parse gives an empty list instead of an error, so such a set adds no
    // cells.
    if (!doc.load_string(text.c_str())) return names;
    for (pugi::xpath_node n : doc.select_nodes("//component | //custom | //bitmapData")) {
        pugi::xml_node e = n.node();
        // Bitmap entries are known by resourceLink, the other two by stylename. A missing
        // attribute reads as empty text and the element is dropped below.
        std::string name = std::string_view(e.name()) == "bitmapData" ? e.attribute("resourceLink").value()
                                                                      : e.attribute("stylename").value();
        // The mere presence of galleryHidden hides an entry, whatever its value. A name that
        // occurs twice is kept twice and gets two cells.
        if (!name.empty() && !e.attribute("galleryHidden")) names.push_back(name);
    }
    return names;
}

std::shared_ptr<rt::TextField> label(const std::string& text, uint32_t colour) {
    auto field = rt::TextField::create();
    auto format = std::make_shared<rt::TextFormat>();
    format->set("size", 11);
    format->set("color", colour);
    field->setDefaultTextFormat(format);
    field->setAutoSize("left");
    field->setText(text);
    return field;
}

// The object a style makes, placed in its cell; filtered texts show one copy per frame.
void fillCell(rt::Sprite& cell, const std::string& name, std::vector<ui::Component*>& tipTargets,
              std::vector<std::shared_ptr<rt::Object>>& keep) {
    auto& factory = instance::ComponentFactory::Instance();
    rt::Value made = factory.creat(name);
    auto display = made.as<rt::DisplayObject>();
    // run catches this, marks the cell's label red and goes on with the next style.
    if (!display) throw std::runtime_error("not a display");
    // Shares ownership for the length of run, because tipTargets holds raw pointers that are used
    // after the cells are filled.
    keep.push_back(display);
    if (auto text = std::dynamic_pointer_cast<ui::FilterFrameText>(display); text && text->totalFrame() > 1) {
        double y = 8;
        for (int frame = 1; frame <= text->totalFrame(); ++frame) {
            // Frame 1 reuses the object already made and each further frame asks the factory for
            // another, since one object shows a single frame. With copies 20 high they stand at y
            // 8, 32 and 56.
            auto copy = frame == 1 ? text : factory.creat(name).as<ui::FilterFrameText>();
            keep.push_back(copy);
            copy->setFrame(frame);
            copy->setX(10);
            copy->setY(y);
            cell.addChild(copy);
            y += copy->height() + 4;
        }
        return;
    }
    display->set("x", 10);
    display->set("y", 8);
    cell.addChild(display);
    if (auto* c = dynamic_cast<ui::Component*>(display.get()); c && !c->tipData().isNullish()) tipTargets.push_back(c);
}

int run(const Options& o) {
    rt::DefinitionSpace::shared().adoptPendingClasses();
    gallery::registerArt();
    rt::DefinitionSpace::shared().adoptPendingClasses();

    std::vector<std::string> names;
    auto& factory = instance::ComponentFactory::Instance();
    for (const std::string& path : o.sets) {
        std::string text = readFile(path);
        try {
            // An rt::Error here is reported, but the set's names are still collected below, so its
            // styles still get cells.
            factory.setupText(text);
        } catch (const rt::Error& e) {
            std::cerr << "gallery: " << path << ": " << e.toString() << "\n";
        }
        for (auto& n : styleNames(text))
            names.push_back(n);
    }

    // atoi gives 0 for text that is no number; at least one column avoids dividing by zero below.
    const int columns = std::max(1, o.columns);
    // Rounds up: 9 names in 4 columns give (9 + 3) / 4 = 3 rows, a 960 by 450 picture. With no
    // names one empty row remains, so the stage keeps a height.
    const int rows = std::max(1, int((names.size() + size_t(columns) - 1) / size_t(columns)));
    const int W = columns * kCellWidth, H = rows * kCellHeight;
    rt::HeadlessStage screen(W, H, W, H);
    screen.stage().setScaleMode("noScale");
    screen.stage().setAlign("TL");
    screen.stage().setColor(0x20242C);
    toplevel::StageReferance::setup(screen.stagePtr());
    auto grid = std::make_shared<rt::Sprite>();
    auto tips = std::make_shared<rt::Sprite>();
    screen.stage().addChild(grid);
    // Added after the grid so that tips are drawn over the cells.
    screen.stage().addChild(tips);
    ui::ShowTipManager::Instance().setup(tips);

    std::vector<ui::Component*> tipTargets;
    std::vector<std::shared_ptr<rt::Object>> keep;
    int failures = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        auto cell = std::make_shared<rt::Sprite>();
        // Fills row by row: with 4 columns, index 5 lands in column 1 of row 1, at 240, 150.
        cell->setX(double(int(i) % columns * kCellWidth));
        cell->setY(double(int(i) / columns * kCellHeight));
        cell->graphics().beginFill(int(i) % 2 ? 0x2C313B : 0x272B34);
        cell->graphics().drawRect(0, 0, kCellWidth, kCellHeight);
        grid->addChild(cell);
        auto body = std::make_shared<rt::Sprite>();
        cell->addChild(body);
        uint32_t colour = 0xC0C8D8;
        // One style that throws must not cost the rest of the picture. Its name is still drawn, in
        // red, and failures are counted for the summary but leave the exit status at 0.
        try {
            fillCell(*body, names[i], tipTargets, keep);
        } catch (const std::exception& e) {
            ++failures;
            colour = 0xFF6060;
            std::cerr << "gallery: " << names[i] << ": " << e.what() << "\n";
        }
        auto name = label(names[i], colour);
        name->setX(6);
        name->setY(kCellHeight - kLabelHeight);
        cell->addChild(name);
    }
    // One tip shown, as a pointer over its control would show it.
    if (!tipTargets.empty()) ui::ShowTipManager::Instance().showTip(tipTargets.back());

    if (!screen.screenshot(o.out)) {
        std::cerr << "gallery: cannot write " << o.out << "\n";
        return 1;
    }
    std::cout << "gallery: " << names.size() << " styles, " << failures << " failed, " << o.out << "\n";
    return 0;
}

int runControls(const Options& o) {
    rt::HeadlessStage screen(gallery::CONTROLS_PAGE_WIDTH, gallery::CONTROLS_PAGE_HEIGHT,
                             gallery::CONTROLS_PAGE_WIDTH, gallery::CONTROLS_PAGE_HEIGHT);
    gallery::buildControlsPage(screen.stagePtr(), gallery::PageMode::Still);
    if (!screen.screenshot(o.out)) {
        std::cerr << "gallery: cannot write " << o.out << "\n";
        return 1;
    }
    std::cout << "gallery: controls page, " << o.out << "\n";
    return 0;
}

// The controls page live in a desktop window until it is closed (or --run-for ends it).
int runWindow(const Options& o) {
    rt::RuntimeOptions options;
    // The headless platform goes in first, and the stage is made primary before the desktop
    // backend is loaded with the same options. The page is built once the backend is there, so a
    // failed load returns early.
    rt::Platform::instance().installHeadless(options);
    rt::HeadlessStage screen(gallery::CONTROLS_PAGE_WIDTH, gallery::CONTROLS_PAGE_HEIGHT,
                             gallery::CONTROLS_PAGE_WIDTH, gallery::CONTROLS_PAGE_HEIGHT);
    rt::Stage::setPrimary(&screen.stage());
    if (!rt::loadDesktopBackend(options)) {
        std::cerr << "gallery: no desktop window: no display is named, or the desktop backend ("
                  << rt::desktopBackendPath().string() << ") could not be opened\n";
        return 1;
    }
    gallery::buildControlsPage(screen.stagePtr(), gallery::PageMode::Live);
    rt::NativeWindowPtr window = rt::Platform::instance().window();
    window->setVisible(true);
    window->activate();
    screen.start();
    auto& loop = rt::EventLoop::instance();
    // Seconds to milliseconds: 2.5 becomes 2500. Zero or less sets no timer, and the loop runs
    // until something else ends it.
    if (o.runForSeconds > 0) loop.callLater(o.runForSeconds * 1000, [&loop] { loop.quit(); });
    std::cout << "gallery: controls page in a desktop window" << std::endl;
    loop.run();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Options with a value match only when another argument follows, and ++i consumes it.
        // Arguments that match nothing are collected as set files.
        if (a == "--out" && i + 1 < argc) {
            o.out = argv[++i];
        } else if (a == "--controls") {
            o.controls = true;
        } else if (a == "--window") {
            o.window = true;
        } else if (a == "--run-for" && i + 1 < argc) {
            o.runForSeconds = std::atof(argv[++i]);
        } else if (a == "--loading-screens" && i + 1 < argc) {
            o.loadingSiteFiles = argv[++i];
        } else if (a == "--columns" && i + 1 < argc) {
            o.columns = std::atoi(argv[++i]);
        } else if (a == "--help") {
            std::cout << "gallery [--out FILE] [--columns N] [SET.xml ...]\n"
                         "gallery --controls [--out FILE]\n"
                         "gallery --window [--run-for SECONDS]\n"
                         "gallery --loading-screens SITE_FILES_DIR --out DIR\n";
            return 0;
        } else {
            o.sets.push_back(a);
        }
    }
    if (o.sets.empty()) o.sets.push_back(VORNA_GALLERY_DEMO_SET);
    int status = 1;
    try {
        // If several modes are given, loading screens win over the window and the window over the
        // controls page; the grid is what remains.
        if (!o.loadingSiteFiles.empty()) {
            // The temporary options live until the call returns, which the reference kept during
            // the call needs.
            auto written = gallery::writeLoadingShots({o.loadingSiteFiles, o.out});
            for (auto& f : written)
                std::cout << f.string() << "\n";
            // Anything short of the full 8 pictures counts as failure, even though those written
            // are listed.
            status = written.size() == gallery::LOADING_SHOT_COUNT ? 0 : 1;
        } else {
            status = o.window ? runWindow(o) : o.controls ? runControls(o) : run(o);
        }
    } catch (const std::exception& e) {
        std::cerr << "gallery: " << e.what() << "\n";
    }
    // The framework's singletons live until the process ends, as in the client.
    std::fflush(nullptr);
    // _Exit skips static destructors and need not flush stdio, which is why fflush comes first.
    std::_Exit(status);
}
