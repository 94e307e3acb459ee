"""The client on a simulated phone against the demo site with the built game: the
performance module's panel and the city HUD's buttons where their rules put them, and
the same city on a desktop without either."""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_pixels  # noqa: E402
import test_game  # noqa: E402


def near(px, rgb, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(px, rgb))


class PhoneCity(unittest.TestCase):
    def setUp(self):
        self.storage = tempfile.mkdtemp(prefix="vorna-phone-e2e-")

    def tearDown(self):
        shutil.rmtree(self.storage, ignore_errors=True)

    def run_city(self, *extra):
        site = test_game.Site()
        try:
            done, log, final = test_game.run_client(site, os.path.join(self.storage, extra[1]), "--screen",
                                                    "1600x720", "--dpi", "320", *extra, seconds=10)
        finally:
            site.stop()
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertNotIn("UNCAUGHT", "\n".join(log))
        image = png_pixels.read_png(final, 130)
        return image[0], lambda x, y: png_pixels.pixel(image, x, y)

    def test_hud_and_panel_on_a_phone_and_neither_on_the_desktop(self):
        width, at = self.run_city("--platform", "android")
        self.assertEqual(width, 1600)
        # The clean mode button: 36 pixels at 22, 80 on a 720-pixel-high screen, its rim
        # 0xB99755, its dark fill, and the frame symbol's outer square 6 pixels off its centre.
        rim = at(22, 98)  # a one-pixel line on the pixel edge: half of it covers this pixel
        self.assertTrue(rim[0] > 90 and rim[0] > rim[1] > rim[2] and rim[0] > rim[2] + 40, rim)
        self.assertLess(max(at(28, 86)), 70, at(28, 86))
        self.assertTrue(any(near(at(x, 98), (0xF5, 0xD4, 0x8B)) for x in range(33, 36)),
                        [at(x, 98) for x in range(32, 37)])
        self.assertFalse(any(near(at(x, 98), (0xF5, 0xD4, 0x8B)) for x in range(60, 64)))
        # The closed panel: scale 2 at 320 dots per inch, 260 x 96 at 670, 60, with its title in gold.
        self.assertLess(max(at(675, 66)), 60, at(675, 66))
        self.assertLess(max(at(925, 66)), 60, at(925, 66))
        title = [at(x, y) for x in range(700, 900) for y in range(84, 110)]
        self.assertTrue(any(r > 220 and g > 190 and b > 120 for r, g, b in title), "panel title")

        # The desktop keeps its 1000 x 600 window and the city as the game draws it.
        width, at = self.run_city("--platform", "linux")
        self.assertEqual(width, 1000)
        self.assertLess(max(at(22, 98)), 60, "no HUD button on the desktop")
        self.assertFalse(any(near(at(x, 98), (0xF5, 0xD4, 0x8B)) for x in range(33, 36)), "no HUD on the desktop")

if __name__ == "__main__":
    unittest.main()
