"""The demo game played with clicks on the 1000 x 600 desktop stage: every window, fold and
scene the city opens has a way back, read from the display tree after each step."""
import os
import shutil
import sys
import tempfile
import unittest
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import display_tree  # noqa: E402
import png_pixels  # noqa: E402
import test_game  # noqa: E402

# Where the city's buttons stand on the design stage (their middles).
TASK_BOOK = (894, 314)
TASK_FOLD, CHAT_FOLD = (973, 207), (369, 401)
CASTLE, BATTLE = (562, 567), (862, 567)
EVENT, MARKET, MOUNTS = (462, 509), (566, 509), (670, 509)
# A window of W x H centred on the stage has its close button 8 in from its top right.
def close_of(w, h):
    return ((1000 - w) // 2 + w - 8 - 17, (600 - h) // 2 + 8 + 17)
BOOK_CLOSE, EVENT_CLOSE, MARKET_CLOSE = close_of(420, 260), close_of(640, 400), close_of(560, 360)
ATTACK, RETREAT = (125, 545), (875, 545)
ESCAPE = 27

BOOK_AND_FOLDS = [
    (7, "click", TASK_BOOK), (8, "tree", "book"), (8.3, "click", CASTLE), (8.6, "key", ESCAPE),
    (9.2, "tree", "book_esc"), (9.4, "click", TASK_BOOK), (10.2, "tree", "book_again"),
    (10.4, "click", BOOK_CLOSE), (11, "tree", "book_closed"), (11.2, "click", CASTLE), (12, "tree", "castle"),
    (12.2, "click", TASK_FOLD), (12.4, "click", CHAT_FOLD), (13, "tree", "folded"),
    (13.2, "click", TASK_FOLD), (13.4, "click", CHAT_FOLD), (14, "tree", "unfolded"),
]
WINDOWS_AND_BATTLE = [
    (7, "click", EVENT), (8, "tree", "event"), (8, "shot", "event"), (8.2, "click", EVENT_CLOSE),
    (9, "tree", "event_closed"), (9.2, "click", MARKET), (10, "tree", "market"), (10.2, "click", MARKET_CLOSE),
    (11, "tree", "market_closed"), (11.2, "click", MOUNTS), (12, "tree", "mounts"), (12.2, "key", ESCAPE),
    (12.8, "tree", "mounts_closed"), (13, "click", BATTLE), (14, "tree", "battle"), (14.2, "click", ATTACK),
    (14.6, "tree", "battle_hit"), (14.8, "click", RETREAT), (15.6, "tree", "retreated"),
]


def script_lines(steps):
    lines = []
    for at, verb, arg in steps:
        arg = "%d %d" % arg if isinstance(arg, tuple) else str(arg)
        lines.append("%g %s %s" % (at, verb, arg))
    return lines


def play(storage, steps, seconds):
    os.makedirs(storage)
    script = os.path.join(storage, "steps.txt")
    with open(script, "w") as f:
        f.write("\n".join(script_lines(steps)) + "\n")
    site = test_game.Site()
    try:
        done, _, _ = test_game.run_client(site, storage, "--input-script", script, seconds=seconds)
    finally:
        site.stop()
    shots = os.path.join(storage, "shots")
    trees = {arg: display_tree.read(os.path.join(shots, arg + ".json"))
             for _, verb, arg in steps if verb == "tree" and os.path.exists(os.path.join(shots, arg + ".json"))}
    return done, trees, shots


def windows(tree, style):
    return [n for n in tree.walk() if n.style == style and n.drawn()]


def inside(point, box):
    return box.x <= point[0] < box.right and box.y <= point[1] < box.bottom


def scene_of(tree):
    return tree.named("sceneHolder").children[0].name


class SoftLocks(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.storage = tempfile.mkdtemp(prefix="vorna-softlock-e2e-")
        with ThreadPoolExecutor(2) as pool:
            runs = [pool.submit(play, os.path.join(cls.storage, name), steps, seconds)
                    for name, steps, seconds in (("book", BOOK_AND_FOLDS, 15), ("windows", WINDOWS_AND_BATTLE, 16))]
            (cls.book_run, cls.book, _), (cls.win_run, cls.win, cls.win_shots) = [r.result() for r in runs]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.storage, ignore_errors=True)

    def trees(self, trees, run, *names):
        self.assertEqual(run.returncode, 0, run.stderr)
        missing = [n for n in names if n not in trees]
        self.assertFalse(missing, "no dump for %s: the city was not up in time?\n%s" % (missing, run.stderr[-2000:]))
        return [trees[n] for n in names]

    def test_task_book_closes_by_escape_and_by_its_button_and_frees_the_scene_buttons(self):
        book, esc, again, closed, castle = self.trees(self.book, self.book_run, "book", "book_esc", "book_again",
                                                      "book_closed", "castle")
        self.assertEqual(len(windows(book, "taskTrace.Window")), 1)
        # While it is open, the city behind it does not take the click.
        self.assertEqual(scene_of(book), "SPACE_SCENE")
        self.assertEqual(windows(esc, "taskTrace.Window"), [], "Escape left the task book open")
        self.assertEqual(scene_of(esc), "SPACE_SCENE", "a click went through the open book")
        close = windows(again, "taskTrace.Window")[0].styled("zeltu.CloseButton")
        self.assertTrue(inside(BOOK_CLOSE, close.box), close.box)
        self.assertEqual(windows(closed, "taskTrace.Window"), [], "the close button left the task book open")
        self.assertEqual(scene_of(castle), "CASTLE_SCENE", "the scene buttons do not answer after the book")

    def test_fold_buttons_shrink_their_bars_and_turn_their_chevrons(self):
        folded, unfolded = self.trees(self.book, self.book_run, "folded", "unfolded")
        for tree, is_folded in ((folded, True), (unfolded, False)):
            view = tree.named("taskTraceView")
            self.assertEqual(view.styled("taskTrace.Back").box.height, 38 if is_folded else 150)
            self.assertEqual(view.styled("taskTrace.List").visible, not is_folded)
            self.assertEqual(view.styled("taskTrace.HideBtn").scaleY, -1 if is_folded else 1)
            chat = tree.named("chatBar")
            self.assertEqual(chat.named("chatOutPutView").visible, not is_folded)
            self.assertEqual(chat.styled("chat.DownBtn").scaleY, -1 if is_folded else 1)
        # Turned or not, the chevron stays in its place.
        self.assertEqual(folded.named("taskTraceView").styled("taskTrace.HideBtn").box.y,
                         unfolded.named("taskTraceView").styled("taskTrace.HideBtn").box.y)

    def test_top_tool_windows_fit_the_stage_and_close(self):
        event, market, mounts = self.trees(self.win, self.win_run, "event", "market", "mounts")
        stage = display_tree.Box(0, 0, 1000, 600)
        for tree, style, close_at in ((event, "event.Window", EVENT_CLOSE), (market, "pazar.Window", MARKET_CLOSE),
                                      (mounts, "mounts.MountsFrame", None)):
            frame = windows(tree, style)[0]
            close, title = frame.styled("zeltu.CloseButton"), frame.styled("zeltu.Title")
            for box in (frame.box, close.box):
                self.assertTrue(stage.x <= box.x and box.right <= stage.right and box.bottom <= stage.bottom
                                and box.y >= 0, (style, box))
            self.assertAlmostEqual(title.box.x + title.box.width / 2, frame.box.x + frame.box.width / 2, delta=1,
                                   msg=style + " title off centre")
            if close_at:
                self.assertTrue(inside(close_at, close.box), (style, close.box))
        for name, style in (("event_closed", "event.Window"), ("market_closed", "pazar.Window"),
                            ("mounts_closed", "mounts.MountsFrame")):
            (tree,) = self.trees(self.win, self.win_run, name)
            self.assertEqual(windows(tree, style), [], name)
        self.assertEqual(self.win["market_closed"].find_all(lambda n: n.cls == "PazarWindow"), [],
                         "the market's dim stays behind")
        # The back is opaque: the same colour over the sky and over the houses.
        image = png_pixels.read_png(os.path.join(self.win_shots, "event.png"))
        frame = windows(event, "event.Window")[0].box
        low, high = int(frame.y + 60), int(frame.bottom - 20)
        x = int(frame.x + frame.width - 60)
        self.assertEqual(png_pixels.pixel(image, x, low), png_pixels.pixel(image, x, high))

    def test_battle_plates_answer_and_retreat_returns_to_the_city(self):
        battle, hit, back = self.trees(self.win, self.win_run, "battle", "battle_hit", "retreated")
        self.assertEqual(scene_of(battle), "BATTLE_SCENE")
        self.assertFalse(battle.named("mainToolBar").drawn(), "the battle brings its own interface")
        boss = battle.of_class("battle.view.ui.top::BossInfoView").box
        self.assertTrue(boss.right <= 1000 - 6 and boss.y >= 6, ("clear of the corner, rim included", boss))
        self.assertTrue(inside(RETREAT, battle.named("retreatButton").box))
        self.assertTrue(inside(ATTACK, battle.named("skill0").box))
        self.assertEqual(hit.named("bossName").text, "Taş Dev · %92")
        self.assertEqual(scene_of(back), "SPACE_SCENE")
        self.assertTrue(back.named("mainToolBar").drawn(), "the city's bars stay hidden after the retreat")


if __name__ == "__main__":
    unittest.main()
