"""The road heals itself: a damaged device copy of the core module and a core module the
site refuses for a while both end in the city, in the same run."""
import glob
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import test_game  # noqa: E402
from test_shell import log_lines  # noqa: E402

CLIENT = test_game.CLIENT


class SelfHealingRoad(unittest.TestCase, test_game.CityChecks):
    def setUp(self):
        self.storage = tempfile.mkdtemp(prefix="vorna-heal-e2e-")

    def tearDown(self):
        shutil.rmtree(self.storage, ignore_errors=True)

    def site(self, rules=None):
        extra = []
        if rules is not None:
            path = os.path.join(self.storage, "rules.json")
            with open(path, "w") as f:
                json.dump({"rules": rules}, f)
            extra = ["--rules", path]
        site = test_game.Site(*extra)
        self.addCleanup(site.stop)
        return site

    def core_requests(self, site):
        return [r for r in site.requests() if r["path"].startswith("/resource/2_") and r["path"].endswith(".png")]

    def test_flipped_device_copies_of_the_core_module_are_dropped_and_fetched_again(self):
        site = self.site()
        # A first run fills the device cache with the core module.
        warm = subprocess.Popen([CLIENT, "--headless", "--site", site.base, "--storage-dir", self.storage,
                                 "--run-for", "90"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Both the pre-downloaded and the persistent copy, as a few runs leave them; a busy
        # machine may give the persistent pump no idle moment, and one copy will do.
        deadline = time.time() + 60
        copies = []
        while time.time() < deadline and warm.poll() is None:
            copies = glob.glob(os.path.join(self.storage, "harita", "2_*.png")) + \
                glob.glob(os.path.join(self.storage, "harita", "kalici", "2_*.png"))
            if len(copies) == 2:
                break
            time.sleep(0.5)
        warm.send_signal(signal.SIGTERM)
        self.assertEqual(warm.wait(timeout=30), 0)
        self.assertGreaterEqual(len(copies), 1, copies)
        for path in copies:
            with open(path, "r+b") as f:
                f.seek(os.path.getsize(path) // 2)
                byte = f.read(1)
                f.seek(-1, os.SEEK_CUR)
                f.write(bytes([byte[0] ^ 0x01]))
        before = len(self.core_requests(site))
        # The cache's address hook comes a moment after the hand-off; a slow configuration
        # makes sure the core module is asked of it rather than of the site directly.
        site.admin("/__admin/rules?append=1", [{"path": "/client/config.xml", "delay": 0.5}])
        done, log, final = test_game.run_client(site, self.storage, seconds=14)
        self.assertEqual(done.returncode, 0, done.stderr[-2000:])
        joined = "\n".join(log)
        # Caught by its first-read hash, or, where the hash holds, by the module's signature.
        dropped = [l for l in log if l.startswith(("VuskPack: bad bundle copy dropped: 2_",
                                                   "VuskPack: bad device copy dropped: 2_",
                                                   "VuskPack: refused code module dropped from the device: 2_"))]
        self.assertTrue(dropped, joined)
        self.assertNotIn("Oyun yüklenemedi", joined)
        # Fetched again from the site in the same run, and stored only when it is sound.
        self.assertGreater(len(self.core_requests(site)), before)
        self.assertCity(final)

    def test_a_core_module_refused_six_times_reaches_the_city(self):
        site = self.site([{"path": "/resource/2_*.png", "attempts": [1, 2, 3, 4, 5, 6], "status": 404}])
        done, log, final = test_game.run_client(site, self.storage, seconds=22)
        self.assertEqual(done.returncode, 0, done.stderr[-2000:])
        statuses = [r["status"] for r in self.core_requests(site)]
        self.assertEqual(statuses[:6], [404] * 6, statuses)
        self.assertIn(200, statuses)
        self.assertNotIn("Oyun yüklenemedi", "\n".join(log))
        # The load that gave up is named in the log with its status and tries.
        self.assertTrue(any(l.startswith("load failed: " + site.base + "/resource/2_") and
                            l.endswith(" (HTTP 404) after 4 attempts") for l in log), log)
        self.assertCity(final)

    def test_the_storage_directory_is_private(self):
        site = self.site()
        storage = os.path.join(self.storage, "new", "store")
        done, log, final = test_game.run_client(site, storage, seconds=3)
        self.assertEqual(done.returncode, 0, done.stderr[-2000:])
        for folder in (storage, os.path.join(storage, "harita")):
            self.assertEqual(os.stat(folder).st_mode & 0o777, 0o700, folder)
        for name in ("vorna-shell.log", "harita/index.txt"):
            self.assertEqual(os.stat(os.path.join(storage, name)).st_mode & 0o777, 0o600, name)


if __name__ == "__main__":
    unittest.main()
