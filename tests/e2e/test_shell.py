"""The vorna executable, headless, against the demo game site."""
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
import urllib.request

BINARY_DIR = os.environ.get("VORNA_BINARY_DIR", os.path.join(os.path.dirname(__file__), "../../build"))
SOURCE_DIR = os.environ.get("VORNA_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "../.."))
CLIENT = os.path.join(BINARY_DIR, "app/bin/vorna")
SITE = os.path.join(SOURCE_DIR, "demo/site/run")
# A loader module that counts its runs in a key/value store it never flushes itself.
COUNTING_INSTALL = os.path.join(BINARY_DIR, "e2e-install")
# The key the build signed its modules with, development or release: the installation
# directory trusts exactly that one.
TRUSTED_KEYS = os.path.join(BINARY_DIR, "app/share/vorna/trusted-keys")
BUILD_KEY = os.path.join(TRUSTED_KEYS, sorted(os.listdir(TRUSTED_KEYS))[0]) if os.path.isdir(TRUSTED_KEYS) else ""


def log_lines(storage):
    """The run's log lines without their times; none when there is no log yet."""
    path = os.path.join(storage, "vorna-shell.log")
    if not os.path.exists(path):
        return []
    with open(path, "rb") as f:
        return [line[9:] for line in f.read().decode("utf-8", "replace").split("\r\n") if line]


class Site:
    def __init__(self, *args):
        self.proc = subprocess.Popen([SITE, "--port", "0", "--time-limit", "120", *args],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.base = self.proc.stdout.readline().strip()

    def admin(self, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        with urllib.request.urlopen(self.base + path, data=data, timeout=10) as r:
            return r.read().decode()

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        self.proc.wait(timeout=10)


class ShellEndToEnd(unittest.TestCase):
    def setUp(self):
        self.storage = tempfile.mkdtemp(prefix="vorna-e2e-")

    def tearDown(self):
        shutil.rmtree(self.storage, ignore_errors=True)

    def run_client(self, site, *extra, until, after=0.5, seconds=60):
        """Ends `after` seconds after the log has a line holding `until`; `seconds` is a limit."""
        shots = os.path.join(self.storage, "shots")
        script = os.path.join(self.storage, "until.txt")
        with open(script, "w", encoding="utf-8") as f:
            f.write("0 wait log %s\n+%g quit\n" % (until, after))
        done = subprocess.run([CLIENT, "--headless", "--site", site.base, "--storage-dir", self.storage,
                               "--run-for", str(seconds), "--screenshot-dir", shots, "--input-script", script,
                               *extra],
                              capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertNotIn("still waiting", done.stderr)
        with open(os.path.join(self.storage, "vorna-shell.log"), "rb") as f:
            raw = f.read()
        self.assertTrue(raw.endswith(b"\r\n"))
        lines = [line[9:] for line in raw.decode("utf-8").split("\r\n") if line and not line.startswith("\t")]
        self.assertTrue(os.path.exists(os.path.join(shots, "final.png")))
        return lines

    def test_signs_in_and_hands_off_to_the_loader_module(self):
        site = Site("--auto-login", "demo")
        try:
            lines = self.run_client(site, until="Loading.vmod initialised")
        finally:
            site.stop()
        joined = "\n".join(lines)
        order = ["shell start, log=", "opening login page", "web locationChanging: " + site.base + "/giris.jsp",
                 "login ok, user=demo site=vorna", "Loading-air.vmod ", "stage parameters mirrored: true",
                 "Loading.vmod initialised"]
        at = -1
        for wanted in order:
            found = next((i for i, l in enumerate(lines) if l.startswith(wanted)), None)
            self.assertIsNotNone(found, wanted + " missing from\n" + joined)
            self.assertGreater(found, at, wanted + " out of order in\n" + joined)
            at = found
        self.assertNotIn("UNCAUGHT", joined)
        self.assertNotIn("key=", joined)  # no query, no sign-in key

    def test_an_unwritable_storage_is_said_once_and_the_run_goes_on(self):
        # A storage directory below a plain file: nothing can be made there.
        plain = os.path.join(self.storage, "plain")
        with open(plain, "w") as f:
            f.write("x")
        shots = os.path.join(self.storage, "shots")
        script = os.path.join(self.storage, "steps.txt")
        with open(script, "w") as f:
            f.write("3 tree stage\n")
        site = Site("--auto-login", "demo")
        try:
            done = subprocess.run([CLIENT, "--headless", "--site", site.base, "--storage-dir",
                                   os.path.join(plain, "storage"), "--run-for", "4", "--screenshot-dir", shots,
                                   "--input-script", script], capture_output=True, text=True, timeout=120)
        finally:
            site.stop()
        self.assertEqual(done.returncode, 0, done.stderr)
        said = [l for l in done.stderr.splitlines() if "cannot be written" in l]
        self.assertEqual(len(said), 1, done.stderr)
        self.assertFalse([l for l in done.stderr.splitlines() if "flushing store" in l or "as it closes" in l],
                         "every store complains again")
        with open(os.path.join(shots, "stage.json"), encoding="utf-8") as f:
            stage = json.load(f)
        notice = stage["children"][-1]
        self.assertEqual((notice["name"], notice["visible"]), ("storageNotice", True))
        self.assertIn("yazılamıyor", notice["children"][1]["text"])

    def test_newer_version_prompts_and_waits(self):
        site = Site("--auto-login", "demo")
        try:
            site.admin("/__admin/settings", {"surum": ["linux 99.0 https://dl.example/vorna.deb"]})
            # The prompt holds the start: nothing follows it in the next two seconds.
            lines = self.run_client(site, until="update prompt shown", after=2)
        finally:
            site.stop()
        self.assertIn("update prompt shown: 99.0", lines)
        self.assertNotIn("opening login page", lines)


class OrderlyExit(unittest.TestCase):
    """Each way a run ends keeps what it stored: a second run reads the first one's count."""

    def log_lines(self, storage):
        try:
            with open(os.path.join(storage, "vorna-shell.log"), "rb") as f:
                return [line[9:] for line in f.read().decode("utf-8").split("\r\n") if line]
        except FileNotFoundError:
            return []

    def run_counting(self, site, storage, way):
        shots = os.path.join(storage, "shots")
        seconds = {"run-for": 4, "fatal": 6}.get(way, 60)
        extra = []
        if way == "quit":
            # The input script's quit step, once the module has counted this run.
            script = os.path.join(storage, "quit.txt")
            with open(script, "w") as f:
                f.write("0 wait log exit test run\n+0.2 quit\n")
            extra = ["--input-script", script]
        proc = subprocess.Popen([CLIENT, "--headless", "--site", site.base, "--storage-dir", storage,
                                 "--install-dir", COUNTING_INSTALL, "--trusted-key", BUILD_KEY,
                                 "--run-for", str(seconds), "--screenshot-dir", shots, *extra],
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        try:
            if way not in ("run-for", "quit"):
                before = sum(l.startswith("exit test run ") for l in self.log_lines(storage))
                deadline = time.monotonic() + 30
                while sum(l.startswith("exit test run ") for l in self.log_lines(storage)) == before:
                    self.assertLess(time.monotonic(), deadline, "the counting module never ran")
                    time.sleep(0.1)
                if way == "fatal":
                    # The final picture cannot be written: the run ends with an error.
                    shutil.rmtree(shots)
                    open(shots, "w").close()
                else:
                    proc.send_signal(getattr(signal, way))
            _, err = proc.communicate(timeout=60)
        finally:
            if proc.poll() is None:
                proc.kill()
        return proc.returncode, err

    def test_every_way_out_keeps_the_store(self):
        site = Site("--auto-login", "demo")
        try:
            for way in ("run-for", "quit", "SIGTERM", "SIGINT", "fatal"):
                with self.subTest(way=way):
                    storage = tempfile.mkdtemp(prefix="vorna-exit-")
                    try:
                        status, err = self.run_counting(site, storage, way)
                        self.assertEqual(status, 1 if way == "fatal" else 0, err)
                        if way == "fatal":
                            self.assertIn("cannot write", err)
                        shutil.rmtree(os.path.join(storage, "shots"), ignore_errors=True)
                        if os.path.isfile(os.path.join(storage, "shots")):
                            os.remove(os.path.join(storage, "shots"))
                        status, err = self.run_counting(site, storage, "quit")
                        self.assertEqual(status, 0, err)
                        self.assertNotIn("still waiting", err)
                        counts = [l for l in self.log_lines(storage) if l.startswith("exit test run ")]
                        self.assertEqual(counts, ["exit test run 1", "exit test run 2"])
                    finally:
                        shutil.rmtree(storage, ignore_errors=True)
        finally:
            site.stop()


if __name__ == "__main__":
    unittest.main()
