import gzip
import http.client
import json
import os
import socket
import tempfile
import time
import unittest

from sitetest import RunningSite, SiteCase

FILE = "/resource/ui/tr/language.dat"


class FaultRuleTest(SiteCase):
    def setUp(self):
        self.site.admin("rules", [])
        _, _, self.plain = self.site.get(FILE)

    def test_rule_fires_on_the_attempt_it_names(self):
        self.site.admin("rules", [{"path": "/resource/ui/*", "attempts": [2, 3], "status": 503}])
        statuses = [self.site.get(FILE)[0] for _ in range(4)]
        self.assertEqual(statuses, [200, 503, 503, 200])
        # Attempts count per path: another file starts at 1 again.
        self.assertEqual(self.site.get("/resource/ui/tr/nameslib.dat")[0], 200)
        self.assertEqual(self.site.get("/resource/ui/tr/nameslib.dat")[0], 503)
        # Rules count for pattern matches only.
        self.assertEqual(self.site.get("/client/surum.txt")[0], 200)

    def test_body_actions(self):
        cases = [
            ({"body": "kisa"}, 200, b"kisa"),
            ({"status": 404, "body": "yok"}, 404, b"yok"),
            ({"cut": 10}, 200, None),
            ({"gzip": True}, 200, None),
            ({"corrupt": [0, 10 ** 9]}, 200, None),
        ]
        for rule, status, body in cases:
            with self.subTest(rule=rule):
                self.site.admin("rules", [dict(rule, path=FILE)])
                got_status, headers, got = self.site.get(FILE)
                self.assertEqual(got_status, status)
                if "cut" in rule:
                    self.assertEqual(got, self.plain[:10])
                elif "corrupt" in rule:
                    self.assertEqual(len(got), len(self.plain))
                    self.assertEqual(got[0], self.plain[0] ^ 0xFF)
                    self.assertEqual(got[1:], self.plain[1:])
                elif "gzip" in rule:
                    self.assertEqual(headers["content-encoding"], "gzip")
                    self.assertEqual(gzip.decompress(got), self.plain)
                else:
                    self.assertEqual(got, body)

    def test_lying_content_length_and_reset(self):
        self.site.admin("rules", [{"path": FILE, "cut": 20, "content_length": "full"},
                                  {"path": "/client/surum.txt", "reset": True},
                                  {"path": "/client/config.xml", "reset_after": 5}])
        conn = self.site.connect()
        conn.request("GET", FILE)
        resp = conn.getresponse()
        self.assertEqual(int(resp.getheader("Content-Length")), len(self.plain))
        with self.assertRaises(http.client.IncompleteRead) as cut:
            resp.read()
        self.assertEqual(cut.exception.partial, self.plain[:20])
        conn.close()
        for path in ("/client/surum.txt", "/client/config.xml"):
            with self.subTest(path=path):
                conn = self.site.connect()
                with self.assertRaises((ConnectionError, http.client.HTTPException)):
                    conn.request("GET", path)
                    conn.getresponse().read()
                conn.close()

    def test_delay_and_method_filter(self):
        self.site.admin("rules", [{"path": "/login*", "method": "POST", "delay": 0.4}])
        start = time.monotonic()
        self.site.get("/loginselectlist", {"username": "demo"})
        self.assertLess(time.monotonic() - start, 0.3)
        start = time.monotonic()
        self.site.post("/login", {"p": "", "site": "vorna"})
        self.assertGreaterEqual(time.monotonic() - start, 0.4)

    def test_bad_rule_is_refused(self):
        status, _, body = self.site.request("POST", "/__admin/rules",
                                            body=json.dumps([{"path": "/x", "staus": 500}]))
        self.assertEqual(status, 400)
        self.assertIn(b"staus", body)


class RecordTest(unittest.TestCase):
    def test_record_file_and_error_reports(self):
        tmp = tempfile.TemporaryDirectory()
        rules = os.path.join(tmp.name, "rules.json")
        with open(rules, "w") as f:
            json.dump({"rules": [{"path": "/client/surum.txt", "attempts": 1, "status": 500}],
                       "settings": {"surum": ["windows 9.9 {base}/indir/windows"]}}, f)
        site = RunningSite("--rules", rules)
        try:
            report = {"app": "air", "version": "0.1.0", "os": "Linux 6", "mobile": False,
                      "user": "", "error": "TypeError: Error #1009: boş"}
            status, _, _ = site.request("POST", "/client-error", body=json.dumps(report).encode(),
                                        headers={"Content-Type": "text/plain"})
            self.assertEqual(status, 200)
            self.assertEqual(site.admin("errors"), [report])
            self.assertEqual(site.get("/client/surum.txt", {"r": "1"})[0], 500)
            status, _, body = site.get("/client/surum.txt", {"r": "2"})
            self.assertEqual(body.decode(), "windows 9.9 %s/indir/windows\n" % site.base)
            site.post("/updateplayernovice", {"op": 0, "userid": 1001, "key": "k"})
            site.get("/logReuest", {"level": 5000, "text": "UserId:42  x", "ran": "1"})
            with open(site.record) as f:
                lines = [json.loads(line) for line in f]
            self.assertEqual(lines, site.admin("requests"))
            self.assertEqual([(r["method"], r["path"], r["status"]) for r in lines], [
                ("POST", "/client-error", 200), ("GET", "/client/surum.txt", 500),
                ("GET", "/client/surum.txt", 200), ("POST", "/updateplayernovice", 403),
                ("GET", "/logReuest", 200)])
            self.assertEqual(json.loads(lines[0]["body"]), report)
            self.assertEqual(lines[1]["attempt"], 1)
            self.assertEqual(lines[2]["args"], {"r": "2"})
            self.assertEqual(lines[3]["form"]["userid"], "1001")
            self.assertEqual(lines[4]["args"]["text"], "UserId:42  x")
            self.assertIn("Host", lines[0]["headers"])
            self.assertEqual(site.admin("logs")[0]["text"], "UserId:42  x")
            self.assertEqual(len(site.admin("requests?since=4")), 1)
        finally:
            site.close()
            tmp.cleanup()


class ServingTest(SiteCase):
    def test_keep_alive_serves_many_small_requests(self):
        conn = self.site.connect()
        paths = ["/client/surum.txt", "/resource/ui/tr/language.dat",
                 "/loginselectlist?username=demo", "/xml/proxy_dirty.txt"]
        start = time.monotonic()
        conn.request("GET", paths[0])
        conn.getresponse().read()
        sock = conn.sock
        for i in range(2000):
            conn.request("GET", paths[i % len(paths)])
            resp = conn.getresponse()
            resp.read()
            self.assertEqual(resp.status, 200)
        self.assertIs(conn.sock, sock, "one connection for every request")
        conn.close()
        # Far below what 40 ms stalls per answer would cost.
        self.assertLess(time.monotonic() - start, 30)

    def test_chunked_post_body_keeps_the_connection_in_step(self):
        conn = self.site.connect()
        report = {"app": "air", "user": "demo", "error": "parça parça"}
        conn.request("POST", "/client-error", body=iter([json.dumps(report).encode()[:9],
                                                         json.dumps(report).encode()[9:]]),
                     headers={"Content-Type": "text/plain", "Transfer-Encoding": "chunked"},
                     encode_chunked=True)
        self.assertEqual(conn.getresponse().read(), b"ok\n")
        conn.request("GET", "/client/surum.txt")
        self.assertEqual(conn.getresponse().status, 200)
        conn.close()
        self.assertIn(report, self.site.admin("errors"))

    def test_stops_on_sigterm_and_after_its_time_limit(self):
        site = RunningSite("--time-limit", "1")
        try:
            self.assertEqual(site.proc.wait(10), 0)
        finally:
            site.close()
        site = RunningSite()
        site.proc.terminate()
        self.assertEqual(site.proc.wait(10), 0)
        with self.assertRaises(OSError):
            socket.create_connection(("127.0.0.1", site.port), timeout=2)
        site.close()


if __name__ == "__main__":
    unittest.main()
