/*
 * Paints the scene backdrops with cairo, with drawScene choosing the painter by scene type. Each
 * painter works from far to near, because later paint covers earlier paint. Places are mostly
 * fractions of the width and height, and sizes use u, a hundredth of the height, so a picture
 * keeps its look at other sizes. The random generators have fixed seeds, so repainting at the same
 * size gives the same picture. Helpers change the current colour and don't restore it, so a caller
 * sets its own again.
 */
#include "demo/game/scene/ScenePictures.h"

#include "contracts/host_game.h"
#include "demo/art/paint.h"

#include <cmath>
#include <random>

namespace zeltu::pictures {
namespace {

using art::glow;
using art::setColor;

constexpr uint32_t STONE = 0x1F0E07;
constexpr uint32_t STONE_DARK = 0x0B0503;
constexpr uint32_t GOLD = 0xE2B860;
constexpr uint32_t WINDOW = 0xFFD27A;

// `horizon` is a fraction of the height, where the gradient is brightest. At 0.6 the stops fall at
// 0.36, 0.6 and 0.72. The minimum keeps the last of them inside the gradient for a horizon above
// 0.88.
void duskSky(cairo_t* cr, int w, int h, double horizon) {
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    art::addStop(sky, 0, 0x0E0805);
    art::addStop(sky, horizon * 0.6, 0x24110A);
    art::addStop(sky, horizon, 0x5A2A12);
    art::addStop(sky, std::min(1.0, horizon + 0.12), 0x2A140A);
    art::addStop(sky, 1, 0x0E0805);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    // The context holds its own reference to its source, so this only gives up ours.
    cairo_pattern_destroy(sky);
    // The amount grows with the area, in whole numbers: 1000 x 600 gives 66.
    art::stars(cr, w, h, w * h / 9000, 11, 0.5);
}

// (x, y) is the middle of the pane. The glow goes first so the pane stays sharp on top of it. With
// h = 600, u is 6 and the pane is 2.64 by 5.4.
void litWindow(cairo_t* cr, double x, double y, double u) {
    glow(cr, x, y, u * 1.6, u * 1.6, 0xFFB347, 0.4);
    setColor(cr, WINDOW);
    cairo_rectangle(cr, x - 0.22 * u, y - 0.45 * u, 0.44 * u, 0.9 * u);
    cairo_fill(cr);
}

// A house with a pitched roof, its foot at (x, y).
void house(cairo_t* cr, double x, double y, double w, double h, double u, uint32_t body) {
    setColor(cr, body);
    cairo_rectangle(cr, x, y - h, w, h);
    cairo_fill(cr);
    setColor(cr, 0x3A1A0C);
    // The eaves stand out 0.4 u on both sides, and the ridge rises by 0.45 of the width: a house
    // 60 wide gets a roof 27 high.
    cairo_move_to(cr, x - 0.4 * u, y - h);
    cairo_line_to(cr, x + w / 2, y - h - w * 0.45);
    cairo_line_to(cr, x + w + 0.4 * u, y - h);
    cairo_close_path(cr);
    cairo_fill(cr);
    // Gives two windows, at a quarter and three quarters of the width; the next step would fall
    // outside the wall.
    for (double wx = x + w * 0.25; wx < x + w; wx += w * 0.5) litWindow(cr, wx, y - h * 0.55, u);
}

struct Point {
    double x, y;
};

// A tower with its foot's left end at (x, y); gives the tip of its spire.
Point tower(cairo_t* cr, double x, double y, double w, double h, double spire) {
    // Sets no colour of its own: the tower takes the current one, so the caller chooses it first.
    // Body and spire are one path with one fill.
    cairo_rectangle(cr, x, y - h, w, h);
    cairo_move_to(cr, x - w * 0.15, y - h);
    cairo_line_to(cr, x + w / 2, y - h - spire);
    cairo_line_to(cr, x + w * 1.15, y - h);
    cairo_close_path(cr);
    cairo_fill(cr);
    return {x + w / 2, y - h - spire};
}

// (x, y) is the top of the pole, which runs 5 u down from there. The pennant points to the right.
void banner(cairo_t* cr, double x, double y, double u) {
    setColor(cr, 0x2A140A);
    cairo_rectangle(cr, x - 0.1 * u, y, 0.2 * u, 5 * u);
    cairo_fill(cr);
    setColor(cr, 0x8E1F14);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + 3 * u, y + 0.8 * u);
    cairo_line_to(cr, x, y + 1.8 * u);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// A banner whose pole stands on `tip`.
void flagOn(cairo_t* cr, Point tip, double u) {
    // Raised by the pole's length, so that its lower end meets the tip.
    banner(cr, tip.x, tip.y - 5 * u, u);
}

void cobbles(cairo_t* cr, int w, int h, double top) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, top, 0, h);
    art::addStop(p, 0, 0x3A1D0E);
    art::addStop(p, 1, 0x120804);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, top, w, h - top);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    setColor(cr, GOLD, 0.08);
    cairo_set_line_width(cr, 1);
    // The lines are 14 pixels apart at any picture size, so a taller picture gets more of them.
    // They form one path, drawn by the single stroke below.
    for (double y = top + 8; y < h; y += 14) {
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, w, y);
    }
    cairo_stroke(cr);
}

} // namespace

void drawCity(cairo_t* cr, int w, int h) {
    const double u = h / 100.0;
    duskSky(cr, w, h, 0.6);
    glow(cr, w * 0.5, h * 0.58, w * 0.6, 20 * u, 0xE2B860, 0.3);
    art::ridge(cr, w, h, h * 0.6, 10 * u, 21, 0x1F0E07);
    // The keep above the town.
    setColor(cr, STONE_DARK);
    tower(cr, w * 0.44, h * 0.55, 4 * u, 22 * u, 6 * u);
    const Point keep = tower(cr, w * 0.52, h * 0.55, 5 * u, 30 * u, 8 * u);
    cairo_rectangle(cr, w * 0.40, h * 0.55 - 12 * u, w * 0.2, 12 * u);
    cairo_fill(cr);
    for (double f : {0.455, 0.54, 0.45, 0.57}) litWindow(cr, w * f, h * 0.55 - 15 * u, u);
    flagOn(cr, keep, u);
    // The town wall and its houses.
    setColor(cr, STONE);
    cairo_rectangle(cr, 0, h * 0.62, w, 6 * u);
    cairo_fill(cr);
    // Battlements 1.6 u wide every 3 u, leaving gaps of 1.4 u. With h = 600 that is 9.6 wide every
    // 18. One fill after the loop paints them all.
    for (double x = 0; x < w; x += 3 * u) {
        cairo_rectangle(cr, x, h * 0.62 - 1.5 * u, 1.6 * u, 1.5 * u);
    }
    cairo_fill(cr);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> hw(9, 14), hh(8, 13);
    const uint32_t bodies[] = {0x2A140A, 0x33180C, 0x24110A};
    int k = 0;
    // The step of 17 u has room for the widest house, 14 u with 0.8 u of eaves. Width is drawn
    // before height from the same generator, so another order would change the whole town.
    for (double x = 2 * u; x < w; x += 17 * u) {
        double bw = hw(rng) * u, bh = hh(rng) * u;
        house(cr, x, h * 0.80, bw, bh, u, bodies[k++ % 3]);
    }
    // Starts where the houses have their feet, so it has to use the same 0.80.
    cobbles(cr, w, h, h * 0.80);
    // The square's well and lanterns.
    glow(cr, w * 0.5, h * 0.88, 16 * u, 6 * u, 0xFFB347, 0.35);
    setColor(cr, 0x4A2612);
    cairo_arc(cr, w * 0.5, h * 0.88, 4 * u, 0, 2 * M_PI);
    cairo_fill(cr);
    setColor(cr, GOLD, 0.9);
    cairo_set_line_width(cr, 0.5 * u);
    cairo_arc(cr, w * 0.5, h * 0.88, 4 * u, 0, 2 * M_PI);
    cairo_stroke(cr);
    // The posts reach from 0.80 to 0.90 of the height, with the light at their top.
    for (double f : {0.2, 0.35, 0.65, 0.8}) {
        setColor(cr, 0x120804);
        cairo_rectangle(cr, w * f - 0.25 * u, h * 0.80, 0.5 * u, 10 * u);
        cairo_fill(cr);
        glow(cr, w * f, h * 0.80, 4 * u, 4 * u, 0xFFD27A, 0.7);
    }
}

void drawCastle(cairo_t* cr, int w, int h) {
    const double u = h / 100.0;
    duskSky(cr, w, h, 0.7);
    glow(cr, w * 0.5, h * 0.5, w * 0.45, 40 * u, 0xE2B860, 0.18);
    setColor(cr, STONE_DARK);
    // The left tower starts at 0.18 of the width and the right one ends at 0.82, hence the 12 u
    // taken off. Their tips lie at 90 - 60 - 14 = 16 u from the top, which leaves 11 u above a
    // flag.
    const Point left = tower(cr, w * 0.18, h * 0.9, 12 * u, 60 * u, 14 * u);
    const Point right = tower(cr, w * 0.82 - 12 * u, h * 0.9, 12 * u, 60 * u, 14 * u);
    tower(cr, w * 0.5 - 9 * u, h * 0.9, 18 * u, 72 * u, 18 * u);
    cairo_rectangle(cr, w * 0.18, h * 0.9 - 40 * u, w * 0.64, 40 * u);
    cairo_fill(cr);
    // The gate, lit from inside.
    glow(cr, w * 0.5, h * 0.84, 10 * u, 10 * u, 0xFFB347, 0.6);
    setColor(cr, 0x5A2A12);
    cairo_move_to(cr, w * 0.5 - 6 * u, h * 0.9);
    cairo_line_to(cr, w * 0.5 - 6 * u, h * 0.78);
    // With y pointing down, the angles from pi to 2 pi run over the top from left to right, so the
    // arc joins the two sides of the gate.
    cairo_arc(cr, w * 0.5, h * 0.78, 6 * u, M_PI, 2 * M_PI);
    cairo_line_to(cr, w * 0.5 + 6 * u, h * 0.9);
    cairo_close_path(cr);
    cairo_fill(cr);
    for (double f : {0.24, 0.76})
        for (double y = 0.4; y < 0.8; y += 0.12) litWindow(cr, w * f, h * y, u);
    // The middle spire reaches the top edge, under the scene's name plate: no flag there.
    flagOn(cr, left, u);
    flagOn(cr, right, u);
    for (double y = 0.3; y < 0.7; y += 0.1) litWindow(cr, w * 0.5, h * y, u);
    cobbles(cr, w, h, h * 0.9);
}

void drawOutskirts(cairo_t* cr, int w, int h) {
    const double u = h / 100.0;
    duskSky(cr, w, h, 0.5);
    art::ridge(cr, w, h, h * 0.48, 12 * u, 3, 0x24110A);
    // Fields in bands down to the front.
    const uint32_t fields[] = {0x3A2A10, 0x2E220C, 0x44300F, 0x261C0A};
    // Each band is filled down to the bottom edge and the next covers its lower part, so the order
    // matters. The tops run from 0.5 to 0.925 of the height, and the last two bands reuse the
    // first two colours.
    for (int i = 0; i < 6; ++i) {
        setColor(cr, fields[i % 4]);
        double y = h * (0.5 + 0.085 * i);
        cairo_move_to(cr, 0, y);
        cairo_curve_to(cr, w * 0.3, y - 3 * u, w * 0.7, y + 3 * u, w, y - 1 * u);
        cairo_line_to(cr, w, h);
        cairo_line_to(cr, 0, h);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    // The road out of town.
    setColor(cr, 0x6A4A22, 0.8);
    // Down one edge and back up the other. The road widens from 0.02 of the width at the horizon
    // to 0.16 at the front.
    cairo_move_to(cr, w * 0.46, h * 0.5);
    cairo_curve_to(cr, w * 0.5, h * 0.7, w * 0.3, h * 0.8, w * 0.42, h);
    cairo_line_to(cr, w * 0.58, h);
    cairo_curve_to(cr, w * 0.42, h * 0.8, w * 0.56, h * 0.7, w * 0.48, h * 0.5);
    cairo_close_path(cr);
    cairo_fill(cr);
    // Woods on the left, a camp on the right.
    std::mt19937 rng(12);
    std::uniform_real_distribution<double> jx(-2, 2);
    for (int i = 0; i < 14; ++i) {
        // Trees stand 2.4 u apart, shifted by up to 2 u either way, so some overlap. The remainder
        // staggers their feet over five heights.
        double x = w * 0.03 + i * 2.4 * u + jx(rng) * u, y = h * (0.62 + 0.012 * (i % 5));
        setColor(cr, 0x0F1A0C);
        cairo_move_to(cr, x, y - 9 * u);
        cairo_line_to(cr, x + 3 * u, y);
        cairo_line_to(cr, x - 3 * u, y);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    for (int i = 0; i < 4; ++i) {
        double x = w * (0.68 + 0.07 * i), y = h * (0.7 + 0.03 * (i % 2));
        setColor(cr, 0xC9A27A);
        cairo_move_to(cr, x - 4 * u, y);
        cairo_line_to(cr, x, y - 6 * u);
        cairo_line_to(cr, x + 4 * u, y);
        cairo_close_path(cr);
        cairo_fill(cr);
        // The smaller unit gives a pole of 3 u, half as high as the tent it stands on.
        flagOn(cr, {x, y - 6 * u}, 0.6 * u);
    }
    glow(cr, w * 0.78, h * 0.8, 6 * u, 4 * u, 0xFFB347, 0.8);
}

void drawCampaignMap(cairo_t* cr, int w, int h) {
    const double u = h / 100.0;
    // Covers the whole picture, as this scene has no sky.
    art::fillVertical(cr, w, h, 0xD9C08A, 0xB8995E);
    // Sea on the left and its coast.
    setColor(cr, 0x3C5A6A);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, w * 0.22, 0);
    cairo_curve_to(cr, w * 0.3, h * 0.3, w * 0.12, h * 0.55, w * 0.25, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    cairo_fill(cr);
    // Hills as little marks.
    setColor(cr, 0x6A4A22, 0.8);
    cairo_set_line_width(cr, 0.4 * u);
    std::mt19937 rng(5);
    // From 0.35 of the width on, the marks stay clear of the sea, whose coast never passes 0.3.
    std::uniform_real_distribution<double> ux(0.35, 0.95), uy(0.1, 0.9);
    for (int i = 0; i < 40; ++i) {
        double x = w * ux(rng), y = h * uy(rng);
        cairo_move_to(cr, x - 2 * u, y);
        cairo_line_to(cr, x, y - 2 * u);
        cairo_line_to(cr, x + 2 * u, y);
    }
    cairo_stroke(cr);
    // The road of stages, dashed, with a gold seal on each stage.
    const double stages[][2] = {{0.32, 0.82}, {0.42, 0.64}, {0.55, 0.7}, {0.64, 0.48}, {0.78, 0.4}, {0.86, 0.2}};
    double dash[] = {2 * u, 1.5 * u};
    // Dashes of 2 u with gaps of 1.5 u. The setting stays on the context, so it is cleared after
    // the road; otherwise the seals' rims and the frame would be dashed too.
    cairo_set_dash(cr, dash, 2, 0);
    setColor(cr, 0x5A2A12);
    cairo_set_line_width(cr, 0.7 * u);
    cairo_move_to(cr, w * stages[0][0], h * stages[0][1]);
    for (auto& s : stages) cairo_line_to(cr, w * s[0], h * s[1]);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    int n = 0;
    for (auto& s : stages) {
        // The first three stages get gold seals, the other three red ones.
        setColor(cr, n++ < 3 ? GOLD : 0x8E1F14);
        cairo_arc(cr, w * s[0], h * s[1], 2.4 * u, 0, 2 * M_PI);
        cairo_fill(cr);
        setColor(cr, 0x3A1A0C);
        cairo_set_line_width(cr, 0.4 * u);
        cairo_arc(cr, w * s[0], h * s[1], 2.4 * u, 0, 2 * M_PI);
        cairo_stroke(cr);
    }
    // A worn frame.
    setColor(cr, 0x5A2A12, 0.7);
    cairo_set_line_width(cr, 2 * u);
    // The line is 2 u wide and centred on a rectangle set in by u, so it fills exactly the outer 2
    // u of the picture.
    cairo_rectangle(cr, u, u, w - 2 * u, h - 2 * u);
    cairo_stroke(cr);
}

void drawBattle(cairo_t* cr, int w, int h) {
    const double u = h / 100.0;
    duskSky(cr, w, h, 0.4);
    art::ridge(cr, w, h, h * 0.42, 8 * u, 9, 0x2A140A);
    // The ground starts at the foot of the ridge, 0.42 of the height, and the remaining 0.58
    // reaches the bottom edge.
    cairo_pattern_t* ground = cairo_pattern_create_linear(0, h * 0.42, 0, h);
    art::addStop(ground, 0, 0x3A2A10);
    art::addStop(ground, 1, 0x140C05);
    cairo_set_source(cr, ground);
    cairo_rectangle(cr, 0, h * 0.42, w, h * 0.58);
    cairo_fill(cr);
    cairo_pattern_destroy(ground);
    // Two lines of troops as shields: ours in gold on the left, theirs in red.
    auto shield = [&](double x, double y, uint32_t c) {
        setColor(cr, c);
        cairo_move_to(cr, x - 2 * u, y - 2.5 * u);
        cairo_line_to(cr, x + 2 * u, y - 2.5 * u);
        cairo_line_to(cr, x + 2 * u, y);
        cairo_curve_to(cr, x + 2 * u, y + 2 * u, x, y + 3 * u, x, y + 3 * u);
        cairo_curve_to(cr, x, y + 3 * u, x - 2 * u, y + 2 * u, x - 2 * u, y);
        cairo_close_path(cr);
        cairo_fill(cr);
    };
    // The columns stand at 0.3, 0.36 and 0.42 of the width and are mirrored at 0.7, 0.64 and 0.58,
    // which leaves the middle open. With h = 600 the lowest shields sit at 0.74 x 600 = 444 and
    // their points at 462, above the dock's top at 490.
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 5; ++i) {
            // The last row stays above the battle's dock (the bottom 110 of 600).
            double y = h * (0.48 + 0.065 * i);
            shield(w * (0.3 + 0.06 * row), y, GOLD);
            shield(w * (0.7 - 0.06 * row), y, 0x8E1F14);
        }
    // Dust where they meet.
    glow(cr, w * 0.5, h * 0.75, 14 * u, 20 * u, 0xC9A27A, 0.35);
}

// Any type without a branch gets the city, which matches the title that SceneManager falls back
// to.
void drawScene(cairo_t* cr, std::string_view type, int w, int h) {
    namespace scene = contracts::host::scene;
    if (type == scene::CASTLE) return drawCastle(cr, w, h);
    if (type == scene::OUTER_CITY) return drawOutskirts(cr, w, h);
    if (type == scene::CAMPAIGN_MAP || type == scene::SINGLE_CAMPAIGN_MAP) return drawCampaignMap(cr, w, h);
    if (type == scene::BATTLE) return drawBattle(cr, w, h);
    drawCity(cr, w, h);
}

} // namespace zeltu::pictures
