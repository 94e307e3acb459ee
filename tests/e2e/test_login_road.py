"""The loader's login road, the real client against the demo game site: the order of the
requests, the login queue, a refusal on screen and the errors that reach the shell."""
import base64
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest
import urllib.request

from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric import padding

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_shell  # noqa: E402
from png_pixels import pixel, read_png  # noqa: E402

CLIENT = test_shell.CLIENT
SITE = test_shell.SITE
SITE_FILES = os.path.join(test_shell.BINARY_DIR, "demo/site-files")

TIP_GOLD = (0xFF, 0xE1, 0x86)


def golden(px):
    r, g, b = px
    return r > 180 and g > 130 and b < 150 and r > b + 60


class Site:
    def __init__(self, rules):
        self.tmp = tempfile.mkdtemp(prefix="vorna-road-")
        rules_file = os.path.join(self.tmp, "rules.json")
        with open(rules_file, "w") as f:
            json.dump(rules, f)
        self.content = os.path.join(self.tmp, "content")
        self.proc = subprocess.Popen([SITE, "--port", "0", "--time-limit", "120", "--auto-login", "demo",
                                      "--content", self.content, "--site-files", SITE_FILES,
                                      "--rules", rules_file],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.base = self.proc.stdout.readline().strip()

    def admin(self, path):
        with urllib.request.urlopen(self.base + "/__admin/" + path, timeout=10) as r:
            return json.loads(r.read().decode())

    def requests(self):
        """The loader's requests to the site, in order (files and the shell's own left out)."""
        skip = ("/resource/", "/xml/", "/client/surum.txt", "/client/harita-listesi.txt", "/giris.jsp")
        return [r for r in self.admin("requests") if not r["path"].startswith(skip)]

    def decrypt(self, p):
        with open(os.path.join(self.content, "site-key.pem"), "rb") as f:
            key = serialization.load_pem_private_key(f.read(), password=None)
        raw, k = base64.b64decode(p, validate=True), key.key_size // 8
        assert raw and len(raw) % k == 0, len(raw)
        return b"".join(key.decrypt(raw[i:i + k], padding.PKCS1v15()) for i in range(0, len(raw), k)).decode()

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        self.proc.wait(timeout=10)
        self.proc.stdout.close()
        shutil.rmtree(self.tmp, ignore_errors=True)


class LoginRoad(unittest.TestCase):
    def setUp(self):
        self.storage = tempfile.mkdtemp(prefix="vorna-road-")
        self.shots = os.path.join(self.storage, "shots")

    def tearDown(self):
        shutil.rmtree(self.storage, ignore_errors=True)

    def run_client(self, rules, seconds, script=None):
        site = Site(rules)
        self.addCleanup(site.stop)
        extra = []
        if script:
            extra = ["--input-script", os.path.join(self.storage, "script.txt")]
            with open(extra[1], "w", encoding="utf-8") as f:
                f.write(script)
        done = subprocess.run([CLIENT, "--headless", "--site", site.base, "--storage-dir", self.storage,
                               "--run-for", str(seconds), "--screenshot-dir", self.shots, *extra],
                              capture_output=True, text=True, timeout=120)
        # Status 0 also means the exit went cleanly with whatever screen was up.
        self.assertEqual(done.returncode, 0, done.stderr[-2000:])
        with open(os.path.join(self.storage, "vorna-shell.log"), "rb") as f:
            self.log = [line[9:] for line in f.read().decode("utf-8").split("\r\n") if line]
        return site

    def shot(self, name="final.png"):
        image = read_png(os.path.join(self.shots, name))
        return [[pixel(image, x, y) for x in range(image[0])] for y in range(image[1])]

    def test_requests_in_order_queue_repeats_then_version_tables(self):
        # Two queue answers (place 150, then 90) before success; two NODEs for the site
        # code, of which only the first has a usable key.
        site = self.run_client({"settings": {
            "queue": {"times": 2, "place": 150, "wait": 60000, "count": 3, "step": 60},
            "node_sites": ["vorna", "vorna"]}}, seconds=19)
        requests = site.requests()
        paths = [r["path"] for r in requests]
        self.assertEqual(paths[:5], ["/client/config.xml", "/loginselectlist", "/login", "/login", "/login"],
                         paths)
        self.assertIn("/client/code_md5.dat", paths[5:])
        self.assertIn("/client/res_md5.dat", paths[5:])
        self.assertTrue(requests[0]["query"].startswith("rnd="), requests[0]["query"])

        logins = requests[2:5]
        self.assertEqual([r["answer"]["message"] for r in logins], ["150|60000|3", "90|60000|3", "Login Succeed"])
        for r in logins:
            self.assertEqual(r["method"], "POST")
            self.assertTrue(r["headers"]["Content-Type"].startswith("application/x-www-form-urlencoded"))
            self.assertEqual(sorted(r["form"]), ["client", "custom", "loginType", "p", "p2", "rnd", "site"])
        self.assertEqual(len({r["form"]["rnd"] for r in logins}), 3, "a new rnd for every send")
        # One repeat at a time, after the place's interval: 10 s for 150, 5 s for 90.
        gaps = [b["time"] - a["time"] for a, b in zip(logins, logins[1:])]
        self.assertTrue(9.5 <= gaps[0] < 12 and 4.5 <= gaps[1] < 7, gaps)

        name, sign_in_key, temp_password, user_id = site.decrypt(logins[0]["form"]["p"]).split("|")
        self.assertEqual((name, user_id), ("demo", "1001"))
        self.assertTrue(0 <= int(temp_password) <= 9999999)
        self.assertEqual(len(sign_in_key), 32)
        self.assertEqual(len({site.decrypt(r["form"]["p"]) for r in logins}), 1, "repeats send the same p")
        for root, _, files in os.walk(self.storage):
            for name in files:
                with open(os.path.join(root, name), "rb") as f:
                    self.assertNotIn(sign_in_key.encode(), f.read(), name)
        self.assertFalse([line for line in self.log if "UNCAUGHT" in line], self.log)

    def test_queue_screen_is_up_at_exit(self):
        self.run_client({"settings": {"queue": {"times": 9, "place": 150, "wait": 60000, "count": 3}}},
                        seconds=3)
        rows = self.shot()
        # The artwork (360 x 200) is centred on the 1000 x 600 stage; the place is drawn
        # from the glyph strip at (158, 88) in it, one glyph every 15 pixels.
        cells = [sum(golden(rows[y][x]) for y in range(288, 310) for x in range(478 + 15 * i, 493 + 15 * i))
                 for i in range(4)]
        self.assertTrue(all(n > 15 for n in cells[:3]) and cells[3] < 5, cells)
        # "1" has fewer lit pixels than "5" and "0".
        self.assertLess(cells[0], min(cells[1], cells[2]), cells)

    def test_refusal_message_on_screen_for_the_site_code(self):
        # The longest message: it wraps inside the stage instead of running off its sides.
        # Looked at before the way home ends the run.
        self.run_client({"settings": {"refuse": {"*": "Check Code Failed 2"}}}, seconds=20,
                        script="0 wait text yönlendirileceksiniz\n+0.3 shot refusal\n+0.5 quit\n")
        rows = self.shot("refusal.png")
        lit = [(x, y) for y, row in enumerate(rows) for x, p in enumerate(row) if p == TIP_GOLD]
        self.assertGreater(len(lit), 200, "the tip text in its colour")
        xs, ys = [x for x, _ in lit], [y for _, y in lit]
        self.assertTrue(min(xs) > 5 and max(xs) < 995, (min(xs), max(xs)))
        self.assertGreater(max(ys) - min(ys), 25, "two lines")
        # Centred: as much text left of the middle as right of it, above as below.
        self.assertLess(abs((min(xs) + max(xs)) / 2 - 500), 12, (min(xs), max(xs)))
        self.assertLess(abs((min(ys) + max(ys)) / 2 - 300), 12, (min(ys), max(ys)))
        self.assertFalse([line for line in self.log if "UNCAUGHT" in line], self.log)

    def test_load_errors_reach_the_shell_log_and_the_error_report(self):
        cases = [
            ({"rules": [{"path": "/loginselectlist", "reset": True}]},
             "Load selectList fail! Please try again later!"),
            ({"settings": {"config_element": False}}, "Load config file fail! Please try again later!"),
        ]
        for rules, text in cases:
            with self.subTest(text=text):
                shutil.rmtree(self.storage)
                os.mkdir(self.storage)
                # A failing select list is asked twice more (after 1 s and 2 s) first.
                site = self.run_client(rules, seconds=6)
                uncaught = [line for line in self.log if line.startswith("UNCAUGHT")]
                self.assertEqual(len(uncaught), 1, self.log)
                self.assertIn("SELECTLIST_LOAD_ERROR", uncaught[0])
                self.assertIn(text, uncaught[0])
                reports = json.dumps(site.admin("errors"), ensure_ascii=False)
                self.assertIn(text, reports)
                self.assertNotIn("/login", [r["path"] for r in site.requests()])


if __name__ == "__main__":
    unittest.main()
