"""Every dead end of the road says so on the stage: the shell's when the login page does not
come (with a button that asks for it again), the loader's when a read of the site or the
login fails for good."""
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import display_tree  # noqa: E402
import test_shell  # noqa: E402

CLIENT = test_shell.CLIENT
SITE = test_shell.SITE
SITE_FILES = os.path.join(test_shell.BINARY_DIR, "demo/site-files")


def free_port():
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


class DeadEnds(unittest.TestCase):
    def setUp(self):
        self.storage = tempfile.mkdtemp(prefix="vorna-dead-end-")
        self.shots = os.path.join(self.storage, "shots")

    def tearDown(self):
        shutil.rmtree(self.storage, ignore_errors=True)

    def site(self, *args, rules=None):
        extra = list(args)
        if rules is not None:
            path = os.path.join(self.storage, "rules.json")
            with open(path, "w") as f:
                json.dump(rules, f)
            extra += ["--rules", path]
        proc = subprocess.Popen([SITE, "--time-limit", "120", "--auto-login", "demo", "--site-files", SITE_FILES,
                                 *extra], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        base = proc.stdout.readline().strip()

        def stop():
            proc.terminate()
            proc.wait(timeout=10)
            proc.stdout.close()
        self.addCleanup(stop)
        return base

    def client(self, base, script, seconds=30):
        path = os.path.join(self.storage, "script.txt")
        with open(path, "w") as f:
            f.write(script)
        return subprocess.Popen([CLIENT, "--headless", "--site", base, "--storage-dir", self.storage,
                                 "--run-for", str(seconds), "--screenshot-dir", self.shots, "--input-script", path],
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)

    def log(self):
        with open(os.path.join(self.storage, "vorna-shell.log"), "rb") as f:
            return [line[9:] for line in f.read().decode("utf-8").split("\r\n") if line]

    def notice(self, name):
        tree = display_tree.read(os.path.join(self.shots, name + ".json"))
        text = tree.named("noticeText")
        self.assertTrue(text.drawn())
        self.assertTrue(tree.named("noticeButton").drawn())
        return text.text.replace("\r", "\n")

    def test_site_down_at_start_is_told_and_the_button_tries_again(self):
        port = free_port()
        base = "http://127.0.0.1:%d" % port
        proc = self.client(base, "0 wait name noticeButton\n+0 tree down\n+0 shot down\n"
                                 "+0 wait text Tekrar dene\n+3 click 500 334\n"
                                 "+0 wait log Loading.vmod initialised\n+0 quit\n")
        deadline = time.time() + 15
        while time.time() < deadline and not os.path.exists(os.path.join(self.shots, "down.json")):
            time.sleep(0.1)
        self.assertTrue(os.path.exists(os.path.join(self.shots, "down.json")), "no notice within 15 s")
        self.site("--port", str(port))
        _, err = proc.communicate(timeout=60)
        self.assertEqual(proc.returncode, 0, err[-2000:])
        self.assertEqual(self.notice("down"), "Oyun sitesine ulaşılamadı.\nSite bağlantıyı reddetti; sunucu kapalı olabilir.")
        log = self.log()
        self.assertIn("login page: trying again", log)
        self.assertTrue(any(l.startswith("login ok, user=demo") for l in log), log)

    def test_a_login_page_with_an_error_status_is_not_shown_as_the_page(self):
        base = self.site("--port", "0", rules={"rules": [{"path": "/giris.jsp", "status": 404}]})
        proc = self.client(base, "0 wait name noticeButton\n+0 tree shown\n+0 quit\n", seconds=15)
        _, err = proc.communicate(timeout=60)
        self.assertEqual(proc.returncode, 0, err[-2000:])
        self.assertEqual(self.notice("shown"), "Giriş sayfası açılamadı: site bir hata bildirdi (HTTP 404).")

    def test_the_loaders_dead_ends_come_after_the_retries_the_login_is_not_repeated(self):
        cases = [
            ({"path": "/client/config.xml", "status": 500}, "/client/config.xml", 3,
             "Oyun ayarları yüklenemedi.\nSite bir hata bildirdi (HTTP 500)."),
            ({"path": "/loginselectlist", "status": 502}, "/loginselectlist", 3,
             "Karakter listesi yüklenemedi.\nSite bir hata bildirdi (HTTP 502)."),
            ({"path": "/login", "method": "POST", "status": 503}, "/login", 1,
             "Giriş sunucusuna ulaşılamadı.\nSite bir hata bildirdi (HTTP 503)."),
            ({"path": "/updateplayernovice", "status": 500}, "/updateplayernovice", 3,
             "Oyun ilerlemeniz okunamadı.\nSite bir hata bildirdi (HTTP 500)."),
        ]
        for rule, path, asked, text in cases:
            with self.subTest(path=path):
                shutil.rmtree(self.storage)
                os.mkdir(self.storage)
                record = os.path.join(self.storage, "record.jsonl")
                base = self.site("--port", "0", "--record", record, rules={"rules": [rule]})
                started = time.time()
                proc = self.client(base, "0 wait name noticeButton\n+0 tree dead\n+0 shot dead\n+2 quit\n",
                                   seconds=25)
                _, err = proc.communicate(timeout=60)
                self.assertEqual(proc.returncode, 0, err[-2000:])
                self.assertEqual(self.notice("dead"), text)
                self.assertLess(os.path.getmtime(os.path.join(self.shots, "dead.json")) - started, 15)
                with open(record, encoding="utf-8") as f:
                    requests = [json.loads(line) for line in f if line.strip()]
                self.assertEqual(sum(r["path"] == path for r in requests), asked)
                # The request that finally failed is named once in the log, with its cause and tries.
                failed = [l for l in self.log() if l.startswith("request failed: " + base + path + " (")]
                self.assertEqual(len(failed), 1, self.log())
                self.assertTrue(failed[0].endswith(" after %d attempt%s" % (asked, "s" if asked > 1 else "")), failed)


if __name__ == "__main__":
    unittest.main()
