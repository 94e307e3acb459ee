"""The whole road in the desktop window (GTK, the web view for the login page), under Xvfb."""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from test_game import CityChecks, Site, run_client  # noqa: E402


class GameWindow(unittest.TestCase, CityChecks):
    def setUp(self):
        if not os.environ.get("DISPLAY"):
            self.skipTest("needs a display (run under xvfb-run)")
        self.storage = tempfile.mkdtemp(prefix="vorna-game-window-")

    def tearDown(self):
        shutil.rmtree(self.storage, ignore_errors=True)

    def test_window_road_ends_in_the_city(self):
        site = Site()
        try:
            done, log, final = run_client(site, self.storage, "--screen", "1000x600", seconds=120,
                                          until="bağlı ·", headless=False)
            requests = site.requests()
        finally:
            site.stop()
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertNotIn("still waiting", done.stderr)
        joined = "\n".join(log)
        self.assertNotIn("UNCAUGHT", joined)
        self.assertIn("login ok, user=demo site=vorna", joined)
        self.assertTrue(any(r["method"] == "GAME" and r["status"] == 200 for r in requests))
        self.assertCity(final)


if __name__ == "__main__":
    unittest.main()
