"""The whole road against the demo site with the built game: sign-in, login, loading
screens, the core module and interface package, the host's start-up and the city."""
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import png_pixels  # noqa: E402
import test_shell  # noqa: E402

CLIENT = test_shell.CLIENT
SITE_FILES = os.path.join(test_shell.BINARY_DIR, "demo/site-files")


class Site(test_shell.Site):
    """The demo site with the build's files, the demo account signed in and a record."""

    def __init__(self, *args):
        self.tmp = tempfile.mkdtemp(prefix="vorna-game-site-")
        self.record = os.path.join(self.tmp, "record.jsonl")
        super().__init__("--auto-login", "demo", "--site-files", SITE_FILES, "--record", self.record, *args)

    def requests(self):
        with open(self.record, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]

    def stop(self):
        super().stop()
        self.proc.stdout.close()
        shutil.rmtree(self.tmp, ignore_errors=True)


def run_client(site, storage, *extra, seconds=6, until=None, env_extra=None, headless=True):
    """With `until` (a text the stage shows), the run ends a second after it is drawn and
    `seconds` is only a limit."""
    shots = os.path.join(storage, "shots")
    env = dict(os.environ, VORNA_DEBUGGER="1")
    env.update(env_extra or {})
    cmd = [CLIENT, "--site", site.base, "--storage-dir", storage, "--run-for", str(seconds),
           "--screenshot-dir", shots, *extra]
    if until is not None:
        os.makedirs(storage, exist_ok=True)
        script = os.path.join(storage, "until.txt")
        with open(script, "w", encoding="utf-8") as f:
            f.write("0 wait text %s\n+1 quit\n" % until)
        cmd += ["--input-script", script]
    if headless:
        cmd.insert(1, "--headless")
    done = subprocess.run(cmd, capture_output=True, text=True, timeout=120, env=env)
    with open(os.path.join(storage, "vorna-shell.log"), "rb") as f:
        log = [line[9:] for line in f.read().decode("utf-8").split("\r\n") if line]
    return done, log, os.path.join(shots, "final.png")


def looks_gold(px):
    r, g, b = px
    return r > 150 and g > 110 and b < 140 and r > b + 60


class CityChecks:
    """Pixels that only the city with its bars has, on a 1000 x 600 stage."""

    def assertCity(self, png):
        image = png_pixels.read_png(png)
        self.assertEqual(image[:2], (1000, 600))
        at = lambda x, y: png_pixels.pixel(image, x, y)
        # The small map's parchment in the top right corner.
        r, g, b = at(850, 50)
        self.assertTrue(r > 170 and g > 140 and b > 80 and r > b, ("small map", at(850, 50)))
        # Gold rims: the main tool bar's top edge, the chat and the queue panels.
        for name, xs, y in (("tool bar", range(600, 620), range(538, 545)),
                            ("chat", range(100, 120), range(396, 404)),
                            ("queue", range(100, 120), range(4, 12))):
            self.assertTrue(any(looks_gold(at(x, yy)) for x in xs for yy in y), name + " rim missing")
        # The scene's name plate at the top centre, over the dusk sky.
        self.assertTrue(any(looks_gold(at(x, y)) for x in range(440, 560) for y in range(22, 42)), "scene plate")


class GameRoad(unittest.TestCase, CityChecks):
    def setUp(self):
        self.storage = tempfile.mkdtemp(prefix="vorna-game-e2e-")

    def tearDown(self):
        shutil.rmtree(self.storage, ignore_errors=True)

    def test_headless_road_ends_in_the_connected_city(self):
        site = Site()
        try:
            # The small map's status says the game server answered ("bağlı · Vorna-1").
            done, log, final = run_client(site, self.storage, seconds=90, until="bağlı ·")
            requests = site.requests()
        finally:
            site.stop()
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertNotIn("still waiting", done.stderr)
        self.assertNotIn("UNCAUGHT", "\n".join(log))

        # The request order of the road, first occurrence of each.
        def first(pred, what):
            for i, r in enumerate(requests):
                if pred(r):
                    return i
            self.fail(what + " never requested:\n" + "\n".join(r["method"] + " " + r["path"] for r in requests))

        order = [
            first(lambda r: r["path"] == "/client/config.xml", "config"),
            first(lambda r: r["path"] == "/login", "login"),
            first(lambda r: r["path"] == "/client/code_md5.dat", "code table"),
            first(lambda r: r["path"].startswith("/resource/2_") and r["path"].endswith(".png"), "core module"),
            first(lambda r: r["path"].startswith("/resource/ui/tr/xml/xml"), "interface package"),
            first(lambda r: r["method"] == "GAME" and r["path"] == "/game/hello", "game hello"),
        ]
        self.assertEqual(order, sorted(order), [requests[i]["path"] for i in order])
        # The tutorial progress goes out with the version tables, after the login.
        novice = first(lambda r: r["path"] == "/updateplayernovice", "tutorial progress")
        self.assertTrue(order[1] < novice < order[3], [r["path"] for r in requests[:order[3] + 1]])
        hello = requests[order[-1]]
        self.assertEqual((hello["args"]["userId"], hello["status"]), ("1001", 200))
        self.assertTrue(any(r["path"] == "/game/ping" for r in requests), "no ping after the welcome")
        self.assertGreater(first(lambda r: r["path"] == "/xml/zip_dirty.txt", "word list"), order[4],
                           "the host's own loads come after the package")

        # The moment the core is set up, after the launch has started the host.
        err = done.stderr.splitlines()
        launched = next((i for i, l in enumerate(err) if l.startswith("startup: Main game launched")), None)
        ready = next((i for i, l in enumerate(err) if l.startswith("zeltu: coreSetupLoadComplete after ")), None)
        self.assertIsNotNone(launched, done.stderr)
        self.assertIsNotNone(ready, done.stderr)
        self.assertGreater(ready, launched)
        self.assertCity(final)

    def test_a_missing_game_server_still_gives_the_city(self):
        # The login names a port nobody listens on.
        probe = socket.socket()
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
        probe.close()
        rules = os.path.join(self.storage, "rules.json")
        with open(rules, "w") as f:
            json.dump({"rules": [], "settings": {"game_server": False,
                                                 "server": {"address": "127.0.0.1", "port": port, "name": "Yok"}}}, f)
        site = Site("--rules", rules)
        try:
            done, log, final = run_client(site, os.path.join(self.storage, "run"), seconds=90,
                                          until="bağlantı yok")
            requests = site.requests()
        finally:
            site.stop()
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertNotIn("still waiting", done.stderr)
        self.assertNotIn("UNCAUGHT", "\n".join(log))
        self.assertFalse([r for r in requests if r["method"] == "GAME"])
        self.assertCity(final)


if __name__ == "__main__":
    unittest.main()
