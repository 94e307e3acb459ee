"""The device cache of the vorna executable against the demo game site: two windows on one
storage directory, a kill in the middle of a bundle, the verify command."""
import hashlib
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from test_shell import CLIENT, Site, log_lines

INDEX_LINE = re.compile(r"^[^\t]+\t[0-9a-f]{32}$")
SIZE_LINE = re.compile(r"^[^\t]+\t[0-9]+$")


def index(path, torn_tail_ok=False):
    """The last line of each key wins; every line must be whole, except that after a kill
    the last one may lack its line feed (the cache skips such a line)."""
    out = {}
    if not os.path.exists(path):
        return out
    with open(path, "rb") as f:
        text = f.read().decode("utf-8", errors="replace")
    if torn_tail_ok:
        text = text[:text.rfind("\n") + 1]
    assert text == "" or text.endswith("\n"), "torn last line in " + path
    for line in text.splitlines():
        key, _, value = line.partition("\t")
        out[key] = value
    return out


class DeviceCache(unittest.TestCase):
    def setUp(self):
        self.storage = tempfile.mkdtemp(prefix="vorna-cache-e2e-")

    def tearDown(self):
        shutil.rmtree(self.storage, ignore_errors=True)

    def client(self, site, seconds, *extra, env=None):
        return subprocess.Popen([CLIENT, "--headless", "--site", site.base, "--storage-dir", self.storage,
                                 "--run-for", str(seconds), *extra],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                env=dict(os.environ, **(env or {})))

    def verify(self):
        done = subprocess.run([CLIENT, "--verify-cache", "--storage-dir", self.storage],
                              capture_output=True, text=True, timeout=120)
        return done.returncode, done.stdout

    def assert_copies_match_their_index(self, after_kill=False):
        harita = os.path.join(self.storage, "harita")
        for name in ("index.txt", "dogrulanan.txt"):
            with open(os.path.join(harita, name), errors="replace") as f:
                lines = f.read().split("\n")
            # A kill during an append may leave the last line without its line feed; the
            # cache skips it, and the next append starts on a line of its own.
            if lines[-1] and not after_kill:
                self.fail("torn last line in " + name)
            for line in lines[:-1]:
                self.assertRegex(line, INDEX_LINE, name)
        have = index(os.path.join(harita, "index.txt"), torn_tail_ok=after_kill)
        for path, md5 in have.items():
            with open(os.path.join(harita, path), "rb") as f:
                self.assertEqual(hashlib.md5(f.read()).hexdigest(), md5, path)
        return have

    def test_two_windows_download_once_and_share_the_copies(self):
        site = Site("--auto-login", "demo")
        try:
            first = self.client(site, 25)
            second = self.client(site, 25)
            self.assertEqual(first.wait(timeout=120), 0)
            self.assertEqual(second.wait(timeout=120), 0)
        finally:
            site.stop()
        lines = log_lines(self.storage)
        joined = "\n".join(lines)
        self.assertEqual(sum("another window is downloading" in l for l in lines), 1, joined)
        self.assertEqual(sum("VuskPack: shipped bundles to unpack: 1, from the network: 2" in l for l in lines), 1,
                         joined)
        have = self.assert_copies_match_their_index()
        self.assertGreater(len(have), 3000)
        status, out = self.verify()
        self.assertEqual(status, 0, out)
        self.assertIn(", removed 0,", out)

    def test_kill_in_the_middle_of_a_bundle_serves_nothing_corrupt(self):
        site = Site("--auto-login", "demo")
        try:
            proc = self.client(site, 30)
            deadline = time.time() + 30
            while time.time() < deadline and not any("shipped bundles to unpack" in l for l in log_lines(self.storage)):
                time.sleep(0.02)
            # The shipped bundle takes a few hundred milliseconds to unpack.
            time.sleep(0.1)
            proc.send_signal(signal.SIGKILL)
            proc.wait(timeout=10)
            self.assert_copies_match_their_index(after_kill=True)
            self.assertTrue(os.path.exists(os.path.join(self.storage, "harita", "lock.txt")))
            # The killed window's lock died with it: the next start at once completes the cache.
            again = self.client(site, 60)
            deadline = time.time() + 60
            while time.time() < deadline and again.poll() is None and not any(
                    "pre-download finished" in l for l in log_lines(self.storage)):
                time.sleep(0.2)
            again.send_signal(signal.SIGTERM)
            self.assertEqual(again.wait(timeout=30), 0)
        finally:
            site.stop()
        lines = log_lines(self.storage)
        self.assertNotIn("VuskPack: another window is downloading; using what is already on the device", lines)
        self.assertTrue(any("VuskPack: pre-download finished" in l for l in lines), "\n".join(lines))
        # An orderly end leaves no lock behind.
        self.assertFalse(os.path.exists(os.path.join(self.storage, "harita", "lock.txt")))
        self.assert_copies_match_their_index(after_kill=True)
        status, out = self.verify()
        self.assertEqual(status, 0, out)
        self.assertNotIn("does not match", out)

    def test_phone_on_mobile_data_leaves_the_extra_bundle(self):
        site = Site("--auto-login", "demo")
        try:
            proc = self.client(site, 3, "--platform", "android", env={"VORNA_NETWORK_INTERFACES": "rmnet0,wlan0:down"})
            self.assertEqual(proc.wait(timeout=60), 0)
        finally:
            site.stop()
        joined = "\n".join(log_lines(self.storage))
        self.assertRegex(joined, r"VuskPack: list: \d+ files; 2 bundles \+ \d+ single files to download; "
                                 r"1 extra bundles left for Wi-Fi")

    def test_verify_command_removes_and_records(self):
        harita = os.path.join(self.storage, "harita")
        kalici = os.path.join(harita, "kalici")

        def put(rel, data):
            path = os.path.join(self.storage, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)

        def named(stem, data, ext=".png"):
            return stem + "_" + hashlib.md5(data).hexdigest()[8:16] + ext

        good, bad = b"good copy", b"broken copy"
        put("harita/ui/good.png", good)
        put("harita/ui/bad.png", bad)
        put("harita/index.txt", ("ui/good.png\t%s\nui/bad.png\t%s\n" % (hashlib.md5(good).hexdigest(),
                                                                        hashlib.md5(b"meant").hexdigest())).encode())
        kept, liar, orphan = named("ui/k", b"kept"), named("ui/liar", b"truth"), named("ui/orphan", b"orphan")
        put("harita/kalici/" + kept, b"kept")
        put("harita/kalici/" + liar, b"a lie")
        put("harita/kalici/" + orphan, b"orphan")
        put("harita/kalici/index.txt", ("%s\t4\n%s\t5\n" % (kept, liar)).encode())
        put("harita/ui/half.png.yaz999999999", b"half")
        # A pre-downloaded copy whose index line was lost, and one that is not what its name says.
        lost = named("ui/lost", b"lost")
        put("harita/" + lost, b"lost")
        put("harita/" + named("ui/wrong", b"meant"), b"other")
        status, out = self.verify()
        self.assertEqual(status, 0, out)
        self.assertIn("checked 7, good 2, repaired 2, removed 4, bytes ", out)
        self.assertEqual(index(os.path.join(harita, "index.txt"))[lost], hashlib.md5(b"lost").hexdigest())
        self.assertFalse(os.path.exists(os.path.join(harita, "ui/bad.png")))
        self.assertFalse(os.path.exists(os.path.join(kalici, liar)))
        self.assertFalse(os.path.exists(os.path.join(harita, "ui/half.png.yaz999999999")))
        self.assertEqual(index(os.path.join(kalici, "index.txt"))[orphan], "6")
        self.assertEqual(index(os.path.join(harita, "dogrulanan.txt")), {"ui/good.png": hashlib.md5(good).hexdigest(),
                                                                         lost: hashlib.md5(b"lost").hexdigest()})
        # A second pass finds everything in order.
        status, out = self.verify()
        self.assertEqual(status, 0, out)
        self.assertIn("checked 4, good 4, repaired 0, removed 0, bytes ", out)
        # A mistyped directory is an error, and checking it does not create it.
        absent = os.path.join(self.storage, "no-such-dir")
        done = subprocess.run([CLIENT, "--verify-cache", "--storage-dir", absent], capture_output=True, text=True,
                              timeout=120)
        self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
        self.assertIn("no storage directory", done.stderr)
        self.assertFalse(os.path.exists(absent))
