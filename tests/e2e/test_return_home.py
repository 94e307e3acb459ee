"""A refused login promises the login page after 3 s: the client starts over and shows it
again, and the player signs in anew."""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_login_road  # noqa: E402
from png_pixels import pixel, read_png  # noqa: E402

CLIENT = test_login_road.CLIENT
TIP_GOLD = test_login_road.TIP_GOLD
REFUSAL = "User IS Forbid"
# From its second request on, the login page asks for the account (as for a player who
# is not signed in) instead of sending the demo account on at once.
LOGIN_FORM = ('<!DOCTYPE html><html><body><form method="post" action="/giris.jsp">'
              '<input name="hesap" autofocus><input name="sifre" type="password"></form></body></html>')


class ReturnHome(unittest.TestCase):
    def setUp(self):
        self.storage = tempfile.mkdtemp(prefix="vorna-home-")
        self.addCleanup(shutil.rmtree, self.storage, True)
        self.shots = os.path.join(self.storage, "shots")

    def test_refusal_starts_over_at_the_login_page_within_the_run_for_time(self):
        site = test_login_road.Site({
            "settings": {"refuse": {"*": REFUSAL}},
            "rules": [{"path": "/giris.jsp", "method": "GET", "attempts": list(range(2, 100)), "status": 200,
                       "body": LOGIN_FORM, "headers": {"Content-Type": "text/html; charset=utf-8"}}]})
        self.addCleanup(site.stop)
        run_for = 14
        began = time.monotonic()
        done = subprocess.run([CLIENT, "--headless", "--site", site.base, "--storage-dir", self.storage,
                               "--run-for", str(run_for), "--screenshot-dir", self.shots],
                              capture_output=True, text=True, timeout=120)
        took = time.monotonic() - began
        self.assertEqual(done.returncode, 0, done.stderr[-2000:])
        # The second start gets what is left of --run-for, not all of it again.
        self.assertLess(took, run_for + 5, done.stderr[-2000:])

        with open(os.path.join(self.storage, "vorna-shell.log"), "rb") as f:
            log = [line[9:] for line in f.read().decode("utf-8").split("\r\n") if line]
        marks = [i for i, line in enumerate(log) if line.startswith("shell start") or "giriş sayfasına dönülüyor" in line]
        self.assertEqual([log[i].startswith("shell start") for i in marks], [True, False, True], log)
        self.assertFalse([line for line in log if "UNCAUGHT" in line], log)

        requests = site.admin("requests")
        pages = [r for r in requests if r["path"] == "/giris.jsp"]
        logins = [r for r in requests if r["path"] in ("/login", "/login2")]
        self.assertEqual(len(pages), 2, [r["path"] for r in requests])
        # One login, refused; the page shown again sends nobody on by itself.
        self.assertEqual([r["answer"]["message"] for r in logins], [REFUSAL])
        # The promise: the message stays its 3 s, then the login page comes.
        self.assertGreaterEqual(pages[1]["received"] - logins[0]["time"], 2.9)
        self.assertLess(pages[1]["received"] - logins[0]["time"], 8)

        # The last picture is the second start's login page stage: the message is gone.
        image = read_png(os.path.join(self.shots, "final.png"))
        gold = sum(pixel(image, x, y) == TIP_GOLD for y in range(0, image[1], 2) for x in range(0, image[0], 2))
        self.assertEqual(gold, 0)


if __name__ == "__main__":
    unittest.main()
