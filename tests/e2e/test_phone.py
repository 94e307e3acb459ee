"""The client on a simulated phone against the demo site with the built game: the
performance module's panel and the city HUD's buttons where their rules put them, and
the same city on a desktop without either."""
import os
import re
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_pixels  # noqa: E402
import test_game  # noqa: E402


def near(px, rgb, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(px, rgb))


def panel_gold(px):
    r, g, b = px[:3]
    return r > 220 and g > 190 and b > 120


def globe(px):
    r, g, b = px[:3]
    return b > r + 15 and b > 40


def text_width(at, x0, y0, w, h):
    """Width of the light text drawn in a box of the screen."""
    xs = [x for x in range(x0, x0 + w) for y in range(y0, y0 + h)
          if at(x, y)[0] > 150 and at(x, y)[1] > 140 and at(x, y)[2] > 110]
    return max(xs) - min(xs) + 1 if xs else 0


class PhoneCity(unittest.TestCase):
    def setUp(self):
        self.storage = tempfile.mkdtemp(prefix="vorna-phone-e2e-")

    def tearDown(self):
        shutil.rmtree(self.storage, ignore_errors=True)

    def run_city(self, *extra, rows=130, tour=None, every="2"):
        site = test_game.Site()
        env = {"VORNA_DEMO_TOUR": tour, "VORNA_DEMO_TOUR_SECONDS": every} if tour else None
        try:
            done, log, final = test_game.run_client(site, os.path.join(self.storage, extra[1]), "--screen",
                                                    "1600x720", "--dpi", "320", *extra, seconds=10, env_extra=env)
        finally:
            site.stop()
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertNotIn("UNCAUGHT", "\n".join(log))
        self.stderr = done.stderr
        image = png_pixels.read_png(final, rows)
        return image[0], lambda x, y: png_pixels.pixel(image, x, y)

    def window_report(self, entry):
        found = re.search(entry + r" window at ([-\d.]+),([-\d.]+) size ([\d.]+)x([\d.]+)(.*)", self.stderr)
        self.assertIsNotNone(found, self.stderr[-2000:])
        return [float(v) for v in found.groups()[:4]], found.group(5)

    def test_hud_and_panel_on_a_phone_and_neither_on_the_desktop(self):
        # The top tool bar opens the mounts frame, then the event window.
        width, at = self.run_city("--platform", "android", tour="MOUNTS_FRAME,EVENT_WINDOW", every="1")
        self.assertEqual(width, 1600)
        _, labels = self.window_report("mounts")
        self.assertEqual(labels.strip(), "labels [12 / 100] [47 / 80] [3 / 5]")
        # The event area on 1600 x 720: margin 65.6, top 18, 1468.8 x 682. The window
        # (640 x 400 at the viewport's scale 1.2) fits in it unscaled.
        (x, y, w, h) = self.window_report("event")[0]
        self.assertAlmostEqual(h, 400 * 1.2, delta=0.5)
        self.assertGreaterEqual(y, 18 - 0.5)
        self.assertLessEqual(y + h, 18 + 682 + 0.5)
        self.assertGreaterEqual(x, 65.6 - 0.5)
        self.assertLessEqual(x + w, 65.6 + 1468.8 + 0.5)
        # The clean mode button: 36 pixels at 22, 80 on a 720-pixel-high screen, its rim
        # 0xB99755, its dark fill, and the frame symbol's outer square 6 pixels off its centre.
        rim = at(22, 98)  # a one-pixel line on the pixel edge: half of it covers this pixel
        self.assertTrue(rim[0] > 90 and rim[0] > rim[1] > rim[2] and rim[0] > rim[2] + 40, rim)
        self.assertLess(max(at(28, 86)), 70, at(28, 86))
        self.assertTrue(any(near(at(x, 98), (0xF5, 0xD4, 0x8B)) for x in range(33, 36)),
                        [at(x, 98) for x in range(32, 37)])
        self.assertFalse(any(near(at(x, 98), (0xF5, 0xD4, 0x8B)) for x in range(60, 64)))
        # The open event window covers the panel's place: the panel steps aside.
        self.assertFalse(any(panel_gold(at(x, y)) for x in range(720, 880) for y in range(84, 110)), "panel over a window")

        # Without a window: the closed panel, scale 2 at 320 dots per inch, 260 x 96 at 670, 60,
        # with its title in gold.
        _, at = self.run_city("--platform", "android", rows=620)
        self.assertLess(max(at(675, 66)), 60, at(675, 66))
        self.assertLess(max(at(925, 66)), 60, at(925, 66))
        self.assertTrue(any(panel_gold(at(x, y)) for x in range(700, 900) for y in range(84, 110)), "panel title")
        # The space map button lifted 8 above three quarters of the height (its bottom at 532;
        # the game puts it at 532 x 1.2 = 638.4): the globe's night blue inside its ring.
        self.assertTrue(globe(at(1572, 508)), at(1572, 508))
        self.assertFalse(globe(at(1572, 615)), "the button where the game put it")
        # The small map's status line (10 pixels in the game) drawn raised to 13.5, 16.2 on
        # the screen: 1.62 times its desktop width, where nothing raises it.
        phone_status = text_width(at, 1398, 174, 180, 28)

        # The desktop keeps its 1000 x 600 window and the city as the game draws it.
        width, at = self.run_city("--platform", "linux", rows=540)
        self.assertEqual(width, 1000)
        self.assertLess(max(at(22, 98)), 60, "no HUD button on the desktop")
        self.assertFalse(any(near(at(x, 98), (0xF5, 0xD4, 0x8B)) for x in range(33, 36)), "no HUD on the desktop")
        self.assertTrue(globe(at(977, 512)), "the space map button above the main tool bar")
        self.assertAlmostEqual(phone_status / text_width(at, 828, 142, 165, 24), 1.62, delta=0.12)

    def test_battle_dock_and_boss_panel_inside_the_show_all_stage(self):
        # Show-all: the 1000 x 600 stage at scale 1.2, 200 pixels in from the left. The dock
        # (1000 wide at y 490) becomes 920 wide at 40 with its bottom at 583.2; the boss panel
        # (700..1000 at the top) moves 40 left and 13.2 down.
        width, at = self.run_city("--platform", "android", rows=720, tour="BATTLE_SCENE")
        self.assertEqual(width, 1600)
        gold = lambda px: px[0] > 150 and px[1] > 110 and px[0] > px[2] + 50
        dock_row = int((583.2 - 50) * 1.2)
        left = next((x for x in range(190, 400) if gold(at(x, dock_row))), None)
        self.assertIsNotNone(left, "dock rim")
        self.assertLess(abs(left - (200 + 40 * 1.2)), 4, left)
        bottom = next((y for y in range(719, 500, -1) if gold(at(400, y))), None)
        self.assertIsNotNone(bottom, "dock bottom rim")
        self.assertLess(abs(bottom - 583.2 * 1.2), 4, bottom)
        boss_column = int(200 + 800 * 1.2)
        top = next((y for y in range(0, 120) if gold(at(boss_column, y))), None)
        self.assertIsNotNone(top, "boss panel rim")
        self.assertLess(abs(top - 13.2 * 1.2), 4, top)
        right = next((x for x in range(1599, 1000, -1) if gold(at(x, 40))), None)
        self.assertLess(abs(right - (200 + 960 * 1.2)), 4, right)


if __name__ == "__main__":
    unittest.main()
