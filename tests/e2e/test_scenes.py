"""The client on simulated phones and a wide desktop against the demo site, each scene read
from the display tree that the input script's `tree` step dumps: where the viewport, the
scene fits, the city HUD, its window fixes and the performance panel put the game's pieces.
The expected numbers are worked out here from the rules, from what the same dump shows of
the game's own pieces; nothing is copied from a run."""
import math
import os
import re
import shutil
import sys
import tempfile
import unittest
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import display_tree  # noqa: E402
import test_game  # noqa: E402

# The demo game's battle boss panel: at 692, 8 of the 1000 x 600 design, 300 wide.
BOSS_DESIGN_X, BOSS_DESIGN_RIGHT = 692, 992
HUD_BUTTONS = ["vuskAndroidHud0", "vuskAndroidHud1", "vuskAndroidHud2", "vuskAndroidHud3", "vuskAndroidHud4"]
CHAT, QUEUE, TRACKER, BOTTOM, CLEAN = range(5)
TITLE_PROBES = ["ComponentFactory", "customObject appellFrame.title04", "customObject appellFrame.title04Bg",
                "customObject appellFrame.title01", "customObject shop.SearchContainer",
                "component appellFrame.propertyTxt", "component appellFrame.descTxt", "component appellFrame.validTxt",
                "component appellFrame.tipBtn", "component appell.apellChatText", "  its textField", "TempleteManager",
                "appell model", "isOpenAppellAddition", "equipped appellId", "acquired list",
                "all titles with a problem"]


class Run:
    """One client run: its tree dumps by name, its shell log and its stderr."""

    def __init__(self, storage, size, *, platform="android", dpi=None, script=(), seconds=6, tour=None, every=3,
                 debugger=True, window=None):
        os.makedirs(storage, exist_ok=True)
        script_file = os.path.join(storage, "steps.txt")
        with open(script_file, "w") as f:
            f.write("\n".join(script) + "\n")
        if window:
            with open(os.path.join(storage, "pencere.txt"), "w") as f:
                f.write(window)
        env = {"VORNA_DEBUGGER": "1" if debugger else "0"}
        if tour:
            env.update(VORNA_DEMO_TOUR=",".join(tour), VORNA_DEMO_TOUR_SECONDS=str(every))
        args = ["--platform", platform, "--screen", size, "--input-script", script_file]
        if dpi:
            args += ["--dpi", str(dpi)]
        site = test_game.Site()
        try:
            self.done, self.log, _ = test_game.run_client(site, storage, *args, seconds=seconds, env_extra=env)
        finally:
            site.stop()
        shots = os.path.join(storage, "shots")
        self.trees = {}
        for line in script:
            words = line.split()
            if len(words) == 3 and words[1] == "tree" and os.path.exists(os.path.join(shots, words[2] + ".json")):
                self.trees[words[2]] = display_tree.read(os.path.join(shots, words[2] + ".json"))


def round_half_up(v):
    return math.floor(v + 0.5)


def viewport_rule(W, H, campaign=False):
    """Scale, logical size and placement of the game viewport on a landscape phone."""
    scale = min(W / 1000, H / 600) * (0.85 if campaign else 1)
    lw, lh = math.floor(W / scale + 0.000001), math.floor(H / scale + 0.000001)
    return scale, lw, lh, (W - lw * scale) / 2, (H - lh * scale) / 2


def scene_of(tree):
    return tree.named("sceneHolder").children[0].name


def union(*boxes):
    x, y = min(b.x for b in boxes), min(b.y for b in boxes)
    return display_tree.Box(x, y, max(b.right for b in boxes) - x, max(b.bottom for b in boxes) - y)


def layer_nodes(tree):
    """The layer manager's containers by layer type, from their order in the viewport."""
    bottom, dynamic, top = tree.named("vuskAndroidGameViewport").children[:3]
    layers = {8: bottom, 1: dynamic, 0: top}
    layers.update(zip((6, 5, 4, 3, 9, 7, 2), bottom.children))
    return layers


def button_size(tree):
    down = tree.named("chatBar").styled("chat.DownBtn").box.height
    return max(26, down) if down >= 18 else 28


def hud_targets(tree, W, H, queue_folded=False):
    """Where the city HUD puts its buttons outside clean mode, from the game's pieces in
    the same tree; only the task queue may be folded."""
    area_right, area_bottom = W - 8, H - 8
    down = tree.named("chatBar").styled("chat.DownBtn").box
    size = button_size(tree)
    clean = max(36, round_half_up((H - 16) * 0.045))
    queue = tree.named("queueBar").box
    anchor = tree.named("taskTraceView").styled("taskTrace.TaskBtn").box
    pay = tree.named("mainToolBar").styled("mainToolBar.PayBtn").box

    def place(x, y, s):
        return (round_half_up(min(max(x, 8), area_right - s)), round_half_up(min(max(y, 8), area_bottom - s)))

    return {
        CHAT: place(down.right + 5, down.y + (down.height - size) / 2, size),
        QUEUE: place(max(8, W * 0.043) if queue_folded else queue.right + 5, queue.y + (queue.height - size) / 2, size),
        TRACKER: place(anchor.x - size - 5, anchor.y + (anchor.height - size) / 2, size),
        BOTTOM: place(pay.x - size - 5, pay.y + (pay.height - size) / 2, size),
        CLEAN: (22, 8 + 2 * clean),
    }


def hud_buttons(tree):
    return [tree.named(name) for name in HUD_BUTTONS]


def panel_rule(W, dpi, open_panel=False):
    scale = min(W / 320, max(1, dpi / 160))
    width = (276 if open_panel else 130) * scale
    return scale, round_half_up((W - width) / 2), round_half_up(30 * scale)


def event_area(W, H):
    margin = max(16, W * 0.041)
    return margin, 18, W - 2 * margin, H - 38


class SceneChecks(unittest.TestCase):
    def assertNear(self, actual, expected, delta=0.5, what=""):
        self.assertAlmostEqual(actual, expected, delta=delta, msg=what)

    def assertViewport(self, tree, campaign=False):
        W, H = tree.width, tree.height
        scale, lw, lh, x, y = viewport_rule(W, H, campaign)
        view = tree.named("vuskAndroidGameViewport")
        self.assertNear(view.scaleX, scale, 1e-9, "viewport scale")
        self.assertNear(view.scaleY, scale, 1e-9, "viewport scale")
        self.assertNear(view.x, x, 1e-6, "viewport x")
        self.assertNear(view.y, y, 1e-6, "viewport y")
        # The game lays its bars out against the logical stage.
        self.assertEqual(tree.named("smallMapBar").x, lw - 176)
        self.assertEqual(tree.named("chatBar").y, lh - 202)

    def assertCityHud(self, tree, queue_folded=False):
        targets = hud_targets(tree, tree.width, tree.height, queue_folded)
        self.assertEqual(tree.named("queueBar").alpha, 0 if queue_folded else 1, "task queue bar")
        buttons = hud_buttons(tree)
        for index, (x, y) in targets.items():
            self.assertTrue(buttons[index].visible, HUD_BUTTONS[index])
            self.assertEqual((buttons[index].x, buttons[index].y), (x, y), HUD_BUTTONS[index])
        # The tracker's own fold arrow gives way to the HUD's button.
        self.assertEqual(tree.named("taskTraceView").styled("taskTrace.HideBtn").alpha, 0)

    def assertClosedPanel(self, tree, dpi):
        _, x, y = panel_rule(tree.width, dpi)
        panel = tree.of_class("AndroidPerformance")
        self.assertTrue(panel.drawn())
        self.assertEqual((panel.x, panel.y), (x, y))
        self.assertEqual(len(panel.children), 1, "closed: the title button only")


class PhoneTour(SceneChecks):
    """A 2400 x 1080 phone at 420 dots per inch touring the scenes, a dump every second;
    each scene is judged by its last dump, at least two seconds after the switch."""

    TOUR = ["OUTER_CITY_SCENE", "BATTLE_SCENE", "CAMPAIGN_MAP_SCENE", "CASTLE_SCENE", "EVENT_WINDOW", "MARKET_WINDOW"]
    EVERY = 3
    # The task queue button beside the demo's queue bar (6, 6, 250 x 70 in the design) at
    # scale 1.8 from x 0.3, with the 39.6-pixel size of the chat's 22-unit down button.
    QUEUE_BUTTON = (round_half_up(0.3 + 256 * 1.8 + 5), 6 * 1.8 + (70 * 1.8 - 39.6) / 2)

    @classmethod
    def setUpClass(cls):
        cls.storage = tempfile.mkdtemp(prefix="vorna-scenes-e2e-")
        last = cls.EVERY * (len(cls.TOUR) + 1)
        # The queue is folded in the first city, before the tour begins.
        script = ["%d tree s%02d" % (t, t) for t in range(1, last + 1)]
        script.append("2.5 click %g %g" % (cls.QUEUE_BUTTON[0] + 19.8, cls.QUEUE_BUTTON[1] + 19.8))
        cls.client = Run(cls.storage, "2400x1080", dpi=420, script=script, seconds=last + 1, tour=cls.TOUR,
                      every=cls.EVERY)
        cls.dumps = [cls.client.trees[k] for k in sorted(cls.client.trees)]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.storage, ignore_errors=True)

    def setUp(self):
        self.assertEqual(self.client.done.returncode, 0, self.client.done.stderr)
        self.assertNotIn("UNCAUGHT", "\n".join(self.client.log))

    def last(self, scene, pred=lambda t: True):
        found = [t for t in self.dumps if scene_of(t) == scene and pred(t)]
        self.assertTrue(found, scene + " never shown: " + " ".join(scene_of(t) for t in self.dumps))
        return found[-1]

    def task_view_limits(self, tree, outskirts):
        """The right-hand fit's limits for the task view, from the small map's buttons."""
        H = tree.height
        small_map = tree.named("smallMapBar")
        attack = small_map.styled("smallMap.AttackBtn", 3)
        outer = small_map.styled("smallMap.OutercityBtn", 3)
        castle = small_map.styled("smallMap.ResultCastleBtn", 3)
        lower = H * 0.75
        if attack and attack.box.y > H * 0.55:
            lower = attack.box.y
        elif outer and outer.box.y > H * 0.55:
            lower = min(lower, outer.box.y)
        map_buttons = tree.find_all(lambda n: n.name == "spaceMapButtonView" and n.drawn())
        if map_buttons and map_buttons[0].box.height > 0:
            self.assertNear(map_buttons[0].box.bottom, lower - 8, what="space map button above the lower limit")
            lower = min(lower, map_buttons[0].box.y)
        upper = H * 0.24
        if outskirts:
            upper = max([H * 0.29] + [b.box.bottom + 10 for b in (attack, castle) if b])
        return upper, lower - 12

    def assertTaskViewFit(self, tree, outskirts):
        upper, bottom_line = self.task_view_limits(tree, outskirts)
        view = tree.named("taskTraceView")
        b = view.box
        native_height = b.height / view.scaleY
        factor = min(1, (bottom_line - upper) / native_height)
        self.assertNear(view.scaleY, factor, 1e-6, "task view scale")
        top = upper if outskirts else max(upper, bottom_line - b.height)
        self.assertNear(b.y, top, what="task view top")
        self.assertLessEqual(b.bottom, bottom_line + 0.5)

    def test_outskirts_terrain_beneath_the_map_and_the_task_view_between_its_limits(self):
        tree = self.last("OUTER_CITY_SCENE")
        self.assertViewport(tree)
        map_view = tree.of_class("map.outercity.view::OuterCityMapView")
        terrain, picture = map_view.children[0], map_view.children[1]
        self.assertEqual(picture.name, "picture", "the terrain goes beneath the map's own picture")
        sx, sy = map_view.scale_on_stage()
        self.assertNear(terrain.box.width / sx, 10000, what="terrain width in map units")
        self.assertNear(terrain.box.height / sy, 10000, what="terrain height in map units")
        self.assertNear(terrain.box.x, map_view.box.x, what="terrain at the map's origin")
        self.assertTaskViewFit(tree, outskirts=True)
        # The boss countdown drawn again over the game's own field.
        boss = tree.of_class("map.outercity.view.bossinfo::OuterCityBossInfoView")
        game_clock = boss.styled("outercity.BossInfo.bossTimeTxt")
        self.assertFalse(game_clock.visible)
        replacement = boss.children[game_clock.index + 1]
        self.assertRegex(replacement.text, r"^\d\d+:\d\d:\d\d$")
        self.assertEqual((replacement.x, replacement.y), (game_clock.x, game_clock.y))
        self.assertCityHud(tree, queue_folded=True)

    def test_folded_task_queue_comes_back_outside_the_city_and_folds_again_in_it(self):
        before = self.client.trees["s02"]
        self.assertEqual(scene_of(before), "SPACE_SCENE")
        self.assertCityHud(before)
        self.assertEqual(hud_targets(before, 2400, 1080)[QUEUE], self.QUEUE_BUTTON, "where the script clicks")
        folded = self.last("SPACE_SCENE")
        self.assertCityHud(folded, queue_folded=True)
        self.assertEqual(hud_buttons(folded)[QUEUE].x, 103)
        for scene in ("BATTLE_SCENE", "CAMPAIGN_MAP_SCENE"):
            self.assertEqual(self.last(scene).named("queueBar").alpha, 1, scene)
        # Back in a city (the castle and the outskirts are checked with the queue folded).
        self.assertEqual(self.last("CASTLE_SCENE").named("queueBar").alpha, 0)

    def test_battle_dock_in_its_safe_area_and_the_boss_panel_moved_in(self):
        tree = self.last("BATTLE_SCENE")
        W, H = tree.width, tree.height
        self.assertEqual((W, H, tree.scaleMode), (1000, 600, "showAll"))
        view = tree.named("vuskAndroidGameViewport")
        self.assertEqual((view.x, view.y, view.scaleX), (0, 0, 1))

        side, bottom_margin = max(16, W * 0.04), max(16, H * 0.028)
        safe_width, line = W - 2 * side, H - bottom_margin
        dock = tree.of_class("battle.view.bottom::BattleDockView")
        b, s = dock.box, dock.scaleX
        expected = min(1, safe_width / (b.width / s), (line - 12) / (b.height / s))
        self.assertLess(expected, 1, "the demo's dock is wider than the safe area")
        self.assertNear(s, expected, 0.002, "dock scale")
        self.assertNear(dock.scaleY, s, 1e-9)
        self.assertNear(b.bottom, line, 1, "dock on its bottom line")
        self.assertNear(b.x, side, 1, "dock at the safe area's left")
        self.assertLessEqual(b.right, W - side + 1)

        boss = tree.of_class("battle.view.ui.top::BossInfoView").box
        self.assertNear(boss.right, W - max(16, W * 0.04), what="boss panel right edge at the margin")
        self.assertNear(boss.y, H * 0.022, what="boss panel top")
        self.assertLessEqual(BOSS_DESIGN_X - tree.of_class("battle.view.ui.top::BossInfoView").x, W * 0.075 + 0.5)
        # No city HUD button in a battle.
        self.assertFalse(any(button.visible for button in hud_buttons(tree)))

    def test_campaign_backdrop_covers_the_stage_centred(self):
        tree = self.last("CAMPAIGN_MAP_SCENE")
        W, H = tree.width, tree.height
        self.assertViewport(tree, campaign=True)
        map_view = tree.of_class("map.campaign.mediator.singlecampaign::SingleCampaignMapView")
        b = map_view.children[1].box
        self.assertLessEqual(b.x, 0.5)
        self.assertLessEqual(b.y, 0.5)
        self.assertGreaterEqual(b.right, W - 0.5)
        self.assertGreaterEqual(b.bottom, H - 0.5)
        self.assertLess(min(b.width - W, b.height - H), 0.5, "scaled no more than it takes to cover")
        self.assertNear(b.x + b.width / 2, W / 2, what="centred across")
        self.assertNear(b.y + b.height / 2, H / 2, what="centred down")
        # On a campaign map only the quest tracker button stays.
        self.assertEqual([b.visible for b in hud_buttons(tree)], [False, False, True, False, False])

    def test_castle_task_view_above_the_lower_limit(self):
        tree = self.last("CASTLE_SCENE", lambda t: not t.find_all(lambda n: n.style == "event.Window"))
        self.assertViewport(tree)
        self.assertTaskViewFit(tree, outskirts=False)
        self.assertCityHud(tree, queue_folded=True)

    def assertInsideEventArea(self, tree, window):
        W, H = tree.width, tree.height
        left, top, width, height = event_area(W, H)
        b, s = window.box, window.scaleX
        self.assertNear(s, min(1, width / (b.width / s), height / (b.height / s)), 0.002, window.style + " scale")
        self.assertGreaterEqual(b.x, left - 0.5)
        self.assertGreaterEqual(b.y, top - 0.5)
        self.assertLessEqual(b.right, left + width + 0.5)
        self.assertLessEqual(b.bottom, top + height + 0.5)

    def test_event_window_and_market_window_kept_inside_the_screen(self):
        event = lambda t: t.find_all(lambda n: n.style == "event.Window")
        market = lambda t: t.find_all(lambda n: n.cls == "PazarWindow")
        tree = self.last("CASTLE_SCENE", lambda t: event(t) and not market(t))
        window = event(tree)[0]
        self.assertInsideEventArea(tree, window)
        # A button the window covers is hidden; the clean mode button is not under it.
        for button in hud_buttons(tree):
            b = button.box
            covered = b.x < window.box.right and b.right > window.box.x and b.y < window.box.bottom and b.bottom > window.box.y
            if covered:
                self.assertFalse(button.visible, button.name)
        tree = self.last("CASTLE_SCENE", market)
        shown = market(tree)[0].children[-1]
        self.assertEqual(shown.style, "pazar.Window")
        self.assertInsideEventArea(tree, shown)


class PhoneCity(SceneChecks):
    """The city on 2400 x 1080 with a debugging runtime: Ctrl+F9, clean mode on and off,
    the settings panel opened."""

    W, H, DPI = 2400, 1080, 420

    @classmethod
    def setUpClass(cls):
        cls.storage = tempfile.mkdtemp(prefix="vorna-city-e2e-")
        clean = "%g %g" % (22 + 24, 104 + 24)  # the clean mode button's middle on this screen
        _, px, py = panel_rule(cls.W, cls.DPI)
        script = ["2.5 tree city", "3 key 120", "3.5 key ctrl+120", "4 click " + clean, "5.5 tree clean",
                  "5.6 shot clean", "6 click " + clean, "7.5 tree restored",
                  "8 click %d %d" % (px + 20, py + 20), "9 tree panel", "9.1 shot panel"]
        cls.client = Run(cls.storage, "%dx%d" % (cls.W, cls.H), dpi=cls.DPI, script=script, seconds=10)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.storage, ignore_errors=True)

    def setUp(self):
        self.assertEqual(self.client.done.returncode, 0, self.client.done.stderr)
        self.assertEqual(sorted(self.client.trees), ["city", "clean", "panel", "restored"])

    def test_ctrl_f9_logs_every_title_probe_and_f9_alone_nothing(self):
        log = self.client.log
        self.assertEqual(log.count("DIAG titles: start"), 1, "F9 without Ctrl logs nothing")
        start, done = log.index("DIAG titles: start"), log.index("DIAG titles: done")
        probes = log[start + 1:done]
        self.assertEqual([re.sub(r" (=|THREW) .*", "", line[len("DIAG "):]) for line in probes], TITLE_PROBES)
        self.assertFalse([line for line in probes if " THREW " in line], "the city has every title piece")
        # The demo's title 1106 grants skill 399, which the skill table lacks.
        self.assertRegex(probes[-1], r"= \d+ titles, 1 bad: #1106 .* MISSING-SKILL 399 ")

    def test_city_hud_buttons_and_closed_panel(self):
        tree = self.client.trees["city"]
        self.assertViewport(tree)
        self.assertCityHud(tree)
        self.assertClosedPanel(tree, self.DPI)

    def test_clean_mode_hides_every_layer_but_the_enlarged_chat_and_restores_them(self):
        city, clean, restored = (self.client.trees[k] for k in ("city", "clean", "restored"))
        layers = layer_nodes(clean)
        for kind in (0, 1, 2, 3, 7, 9):
            self.assertEqual(layers[kind].alpha, 0, "layer %d" % kind)
        for kind in (5, 6, 8):
            self.assertEqual(layers[kind].alpha, 1, "layer %d is not one clean mode hides" % kind)
        # Inside the interface layer only the chat's own line of ancestors stays.
        chat = clean.named("chatBar")
        line = [chat, *chat.ancestors()]
        line = line[:line.index(layers[4]) + 1]
        for keeper in line[1:]:
            self.assertEqual(keeper.alpha, 1)
            for child in keeper.children:
                if child not in line:
                    self.assertEqual(child.alpha, 0, (child.cls, child.name))
        self.assertEqual(chat.alpha, 1)
        self.assertFalse(clean.named("taskTraceView").visible)
        self.assertFalse(clean.of_class("AndroidPerformance").drawn(), "the panel steps aside")

        def visible_area(tree):
            return union(tree.named("chatOutPutView").named("back").box, tree.named("chatInputView").box)

        before, after = visible_area(city), visible_area(clean)
        W, H = clean.width, clean.height
        factor = max(1, min(1.55, (W - 16) * 0.48 / before.width, (H - 16) * 0.54 / before.height))
        self.assertNear(chat.scaleX, factor, 1e-6, "chat enlargement")
        self.assertNear(after.x, 8, what="enlarged chat at the area's left")
        self.assertNear(after.bottom, H - 8, what="enlarged chat at the area's bottom")
        buttons = hud_buttons(clean)
        self.assertEqual([b.visible for b in buttons], [True, False, False, False, True])
        # The enlarged chat's down button sets the size; the chat button sits at its corner.
        size = button_size(clean)
        self.assertEqual((buttons[CHAT].x, buttons[CHAT].y),
                         (round_half_up(after.right + 5), round_half_up(after.bottom - size)))
        self.assertEqual((buttons[CLEAN].x, buttons[CLEAN].y), (22, 104))

        # Leaving clean mode gives every object its alpha, visibility and place back.
        compared = 0
        then = {n.key(): n for n in city.named("vuskAndroidGameViewport").walk()}
        for node in restored.named("vuskAndroidGameViewport").walk():
            old = then.get(node.key())
            if old is None:
                continue
            compared += 1
            self.assertEqual((node.alpha, node.visible), (old.alpha, old.visible), (node.cls, node.name))
            self.assertEqual((node.x, node.y, node.scaleX, node.scaleY), (old.x, old.y, old.scaleX, old.scaleY),
                             (node.cls, node.name))
        self.assertGreater(compared, 100)
        self.assertCityHud(restored)
        self.assertTrue(restored.of_class("AndroidPerformance").drawn())

    def test_settings_panel_opens_with_four_buttons(self):
        tree = self.client.trees["panel"]
        scale, x, y = panel_rule(self.W, self.DPI, open_panel=True)
        panel = tree.of_class("AndroidPerformance")
        self.assertEqual((panel.x, panel.y), (x, y))
        self.assertEqual([round(b.y, 6) for b in panel.children], [round(i * 48 * scale, 6) for i in range(4)])
        for button in panel.children:
            self.assertNear(button.box.width, 276 * scale, 0.01, "button width")


class OtherScreens(SceneChecks):
    """The same rules on the other phone sizes, and a wide desktop stage with no phone
    adaptation but its wide-stage line; all runs side by side."""

    PHONES = [("1600x720", 320), ("2960x1440", 560)]

    def setUp(self):
        self.storage = tempfile.mkdtemp(prefix="vorna-screens-e2e-")

    def tearDown(self):
        shutil.rmtree(self.storage, ignore_errors=True)

    def test_phone_sizes_and_the_wide_desktop(self):
        phone = lambda size, dpi: Run(os.path.join(self.storage, size), size, dpi=dpi, script=["3 tree city"], seconds=4)
        # The desktop window asks for a 2560 x 600 stage on a screen with room for its frame;
        # a release runtime ignores Ctrl+F9.
        wide = lambda: Run(os.path.join(self.storage, "wide"), "2640x720", platform="linux", window="2560x600",
                           script=["2.5 tree city", "3 key ctrl+120", "3.5 click 1280 300"], seconds=6,
                           debugger=False)
        with ThreadPoolExecutor(len(self.PHONES) + 1) as pool:
            phones = [(size, dpi, pool.submit(phone, size, dpi)) for size, dpi in self.PHONES]
            desktop = pool.submit(wide)
            for size, dpi, future in phones:
                with self.subTest(size=size):
                    run = future.result()
                    self.assertEqual(run.done.returncode, 0, run.done.stderr)
                    tree = run.trees["city"]
                    self.assertEqual("%dx%d" % (tree.width, tree.height), size)
                    self.assertViewport(tree)
                    self.assertCityHud(tree)
                    self.assertClosedPanel(tree, dpi)
            run = desktop.result()
        self.assertEqual(run.done.returncode, 0, run.done.stderr)
        tree = run.trees["city"]
        self.assertEqual((tree.width, tree.height, tree.scaleMode), (2560, 600, "noScale"))
        for absent in ("vuskAndroidGameViewport", *HUD_BUTTONS):
            self.assertFalse(tree.find_all(lambda n: n.name == absent), absent)
        self.assertFalse(tree.find_all(lambda n: n.cls in ("AndroidPerformance", "AndroidCityHud")))
        self.assertEqual(tree.named("smallMapBar").x, 2560 - 176, "the game lays out on the whole stage")
        wide_lines = [line for line in run.log if line.startswith("WIDE ")]
        self.assertRegex(wide_lines[0], r"^WIDE fps=\d+ stage=2560x600 down=0 up=0 click=0 target=$")
        self.assertRegex(wide_lines[-1], r"^WIDE fps=\d+ stage=2560x600 down=1 up=1 click=1 target=\S+@")
        self.assertFalse([line for line in run.log if line.startswith("DIAG")])


if __name__ == "__main__":
    unittest.main()
