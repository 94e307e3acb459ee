"""A warm start against the demo site fetches none of the files the device holds: the
road's files, the start-up pictures and chime, and the template file in full; and reads
that do not depend on each other go out together."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import test_game  # noqa: E402

CITY = "zeltu: first city frame"
# What a cold start fetches and a warm one must take from the device.
ROAD_FILES = ["/resource/2_", "/resource/ui/tr/swf/mainloading_", "/resource/background_",
              "/resource/ui/tr/xml/xml_", "/resource/ui/tr/language_", "/resource/ui/tr/nameslib_",
              "/resource/images/mapname/1_", "/resource/images/icon/rozet_"]
START_UP_FILES = ["/resource/vusk-intro/2d776cc5d8b1/gate.jpg", "/resource/vusk-intro/2d776cc5d8b1/logo.png",
                  "/resource/vusk-intro/2d776cc5d8b1/sting.mp3", "/resource/loading_bg_hd.jpg",
                  "/resource/loading_grifon.png"]


class WarmStart(unittest.TestCase):
    def setUp(self):
        self.storage = tempfile.mkdtemp(prefix="vorna-warm-e2e-")
        self.site = test_game.Site()

    def tearDown(self):
        self.site.stop()
        shutil.rmtree(self.storage, ignore_errors=True)

    def run_to_the_city(self):
        """Runs the client until it shows the city, then ends it the orderly way."""
        proc = subprocess.Popen([test_game.CLIENT, "--headless", "--site", self.site.base, "--storage-dir",
                                 self.storage, "--run-for", "60"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                env=dict(os.environ, VORNA_DEBUGGER="1"))
        city = threading.Event()

        def read():
            for line in proc.stderr:
                if CITY in line:
                    city.set()

        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        try:
            reached = city.wait(60)
        finally:
            if proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
            proc.wait(timeout=30)
            reader.join(timeout=5)
            proc.stderr.close()
        self.assertTrue(reached, "the city never showed")

    def test_second_start_takes_every_file_from_the_device(self):
        # A little latency, as on any real link: the cache list (asked for at the hand-off)
        # then comes before the loader's first file, after three round trips of its own.
        # A slow configuration keeps that order on a loaded machine too, where the site
        # may take its time over the list.
        self.site.admin("/__admin/rules", [{"path": "/client/config.xml", "delay": 0.8},
                                           {"path": "*", "delay": 0.03}])
        self.run_to_the_city()
        cold = self.site.requests()
        fetched = [r["path"] for r in cold if r.get("status") == 200]
        for prefix in ROAD_FILES + START_UP_FILES:
            self.assertTrue(any(p.startswith(prefix) for p in fetched), prefix + " not fetched by the cold start")
        self.run_to_the_city()
        warm = self.site.requests()[len(cold):]
        files = [r["path"] for r in warm if r["path"].startswith("/resource/")]
        self.assertEqual(files, [], "fetched again on the warm start")
        templates = [r["status"] for r in warm if r["path"] == "/xml/tempinfos.xml"]
        self.assertEqual(templates, [304], "the template file is revalidated, never fetched in full")

    def test_reads_that_do_not_wait_for_each_other_go_out_together(self):
        # Slow tables: the tutorial progress and the resource table must not wait for them.
        self.site.admin("/__admin/rules", [{"path": "/client/*_md5.dat", "delay": 0.4}])
        self.run_to_the_city()
        record = self.site.requests()
        first = {}
        for r in record:
            first.setdefault(r["path"], r)
        tables = [first["/client/code_md5.dat"], first["/client/res_md5.dat"]]
        answered = min(t["time"] for t in tables)
        for path in ("/client/res_md5.dat", "/updateplayernovice"):
            self.assertLess(first[path]["received"], answered, path + " waited for another answer")


if __name__ == "__main__":
    unittest.main()
