"""A new player's first start: character creation through scripted input, then the main
launch; the next start of the same account goes straight to the main launch."""
import json
import re
import os
import shutil
import subprocess
import tempfile
import unittest

from test_game import CityChecks
from test_shell import BINARY_DIR, CLIENT, Site

# The build's interface modules and art, laid over the generated content.
SITE_FILES = os.path.join(BINARY_DIR, "demo/site-files")

# Positions on the 1000 x 600 stage: the first head (head id 2), the right end of the
# name field, the confirm button. A name field is emptied with backspaces first.
FIRST_HEAD = (78, 402)
NAME_END = (926, 507)
CONFIRM = (799, 569)


# The creation screen is up once its confirm button is drawn; the run ends a second after
# the small map says the game server answered.
CREATION_SCREEN = "mainloadingii.register.ChooseView.ConfirmBtn"
IN_THE_CITY = "0 wait text bağlı ·\n+1 quit\n"


def walk(name):
    """Once the creation screen is drawn: the first head, the name, confirm."""
    t = 1
    steps = [f"0 wait style {CREATION_SCREEN}",
             f"+{t} click {FIRST_HEAD[0]} {FIRST_HEAD[1]}", f"+{t + 0.5} click {NAME_END[0]} {NAME_END[1]}"]
    steps += [f"+{t + 1 + i * 0.02:.2f} key 8" for i in range(16)]
    steps += [f"+{t + 2} type {name}", f"+{t + 2.5} click {CONFIRM[0]} {CONFIRM[1]}"]
    return "\n".join(steps) + "\n"


class NewPlayer(unittest.TestCase, CityChecks):
    def setUp(self):
        self.storage = tempfile.mkdtemp(prefix="vorna-new-player-")

    def tearDown(self):
        shutil.rmtree(self.storage, ignore_errors=True)

    def run_client(self, site, seconds, script=None):
        args = [CLIENT, "--headless", "--site", site.base, "--storage-dir", self.storage,
                "--run-for", str(seconds), "--screenshot-dir", os.path.join(self.storage, "shots")]
        if script is not None:
            path = os.path.join(self.storage, "walk.txt")
            with open(path, "w", encoding="utf-8") as f:
                f.write(script)
            args += ["--input-script", path]
        done = subprocess.run(args, capture_output=True, text=True, timeout=180)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertNotIn("still waiting", done.stderr)

    def requests(self, site, since=0):
        return json.loads(site.admin(f"/__admin/requests?since={since}"))

    def test_creation_registers_stores_progress_and_the_next_start_is_the_main_launch(self):
        site = Site("--auto-login", "yeni", "--site-files", SITE_FILES)
        try:
            self.run_client(site, 120, walk("Kartalgöz") + IN_THE_CITY)
            first = self.requests(site)
            start = first[0]["time"] if first else 0
            paths = [f'{r["time"] - start:6.1f} {r["method"]} {r["path"]}' for r in first
                     if not r["path"].startswith(("/resource/ses/", "/resource/ogeler/", "/resource/images/"))]

            with open(os.path.join(self.storage, "vorna-shell.log"), "rb") as f:
                log = f.read().decode("utf-8", "replace")

            def at(pred, what):
                found = [i for i, r in enumerate(first) if pred(r)]
                self.assertTrue(found, what + " missing from\n" + "\n".join(paths) + "\nlog:\n" + log[-4000:])
                return found[0]

            loads = [at(lambda r, p=p: p in r["path"], p) for p in
                     ("zip_dirty.txt", "proxy_dirty.txt", "/swf/mainloadingii", "/language", "/nameslib")]
            register = at(lambda r: r["path"] == "/visualizeregister", "visualizeregister")
            self.assertLess(max(loads), register)
            args = first[register]["args"]
            self.assertEqual({k: args[k] for k in ("client", "userid", "nickname", "jumpnovice", "camp", "sex",
                                                   "icon", "username", "site")},
                             {"client": "false", "userid": "2002", "nickname": "Kartalgöz", "jumpnovice": "0",
                              "camp": "1", "sex": "0", "icon": "4", "username": "yeni", "site": "vorna"})
            self.assertTrue(args["key"] and args["ran"])
            novice = at(lambda r: r["path"] == "/updateplayernovice", "updateplayernovice")
            self.assertGreater(novice, register)
            self.assertEqual(first[novice]["method"], "POST")
            self.assertEqual((first[novice]["form"]["op"], first[novice]["form"]["noviceprocess"]), ("1", "10000"))
            # The core module and the interface package, preloaded while the player chose.
            core = at(lambda r: re.search(r"/resource/2(_[0-9a-f]{8})?\.png$", r["path"]), "core module")
            package = at(lambda r: "xml/xml" in r["path"], "interface package")
            self.assertGreater(min(core, package), max(loads))
            self.assertEqual(len([r for r in first if r["path"] == "/visualizeregister"]), 1)
            # The new player reaches the game server and the city.
            hello = at(lambda r: r["method"] == "GAME" and r["path"] == "/game/hello", "game hello")
            self.assertGreater(hello, novice)
            self.assertEqual(first[hello]["args"]["userId"], "2002")
            self.assertCity(os.path.join(self.storage, "shots", "final.png"))
            self.assertNotIn("UNCAUGHT", log)

            # The account is active now: the next start reads its progress instead.
            seen = first[-1]["seq"]
            self.run_client(site, 60, IN_THE_CITY)
            second = [r for r in self.requests(site, seen) if r["path"] in
                      ("/updateplayernovice", "/visualizeregister") or "dirty" in r["path"]]
            self.assertTrue(second, "no launch after the second sign-in")
            self.assertEqual(second[0]["path"], "/updateplayernovice")
            self.assertEqual(second[0]["form"]["op"], "0")
            self.assertFalse([r for r in second if r["path"] == "/visualizeregister"])
        finally:
            site.stop()


if __name__ == "__main__":
    unittest.main()
