"""Starts a demo site as a subprocess and talks to it over HTTP.

Decoding here uses only Python's own zlib, hashlib, XML and the RSA of
python3-cryptography, never the site's modules.
"""

import base64
import http.client
import json
import os
import subprocess
import tempfile
import unittest
import urllib.parse
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
RUN = os.path.join(os.path.dirname(HERE), "run")
PYTHON = "/usr/bin/python3"


class RunningSite:
    def __init__(self, *args, content=None):
        self.tmp = tempfile.TemporaryDirectory(prefix="vorna-site-test-")
        self.content = content or os.path.join(self.tmp.name, "content")
        self.record = os.path.join(self.tmp.name, "record.jsonl")
        cmd = [PYTHON, RUN, "--port", "0", "--content", self.content, "--record", self.record,
               "--time-limit", "300", *args]
        self.proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, text=True)
        self.base = self.proc.stdout.readline().strip()
        if not self.base.startswith("http://127.0.0.1:"):
            self.close()
            raise RuntimeError("site did not start: %r" % self.base)
        self.port = int(self.base.rsplit(":", 1)[1])
        self.conn = self.connect()

    def connect(self):
        return http.client.HTTPConnection("127.0.0.1", self.port, timeout=20)

    def close(self):
        if hasattr(self, "conn"):
            self.conn.close()
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        self.proc.stdout.close()
        self.tmp.cleanup()

    def request(self, method, path, params=None, form=None, headers=None, body=None, conn=None):
        """Returns (status, headers as a lowercase dict, body bytes)."""
        conn = conn or self.conn
        if params:
            path += "?" + urllib.parse.urlencode(params)
        headers = dict(headers or {})
        if form is not None:
            body = urllib.parse.urlencode(form)
            headers["Content-Type"] = "application/x-www-form-urlencoded"
        try:
            conn.request(method, path, body=body, headers=headers)
            resp = conn.getresponse()
        except (http.client.RemoteDisconnected, BrokenPipeError, ConnectionResetError):
            conn.close()
            conn.request(method, path, body=body, headers=headers)
            resp = conn.getresponse()
        data = resp.read()
        return resp.status, {k.lower(): v for k, v in resp.getheaders()}, data

    def get(self, path, params=None, **kw):
        return self.request("GET", path, params=params, **kw)

    def post(self, path, form=None, **kw):
        return self.request("POST", path, form=form, **kw)

    def admin(self, path, doc=None):
        if doc is None:
            status, _, body = self.get("/__admin/" + path)
        else:
            status, _, body = self.request("POST", "/__admin/" + path, body=json.dumps(doc),
                                           headers={"Content-Type": "application/json"})
        if status != 200:
            raise AssertionError("admin %s: %s %s" % (path, status, body))
        return json.loads(body)

    # -- client-side helpers, written from the formats alone -----------------
    def config(self):
        status, _, body = self.get("/client/config.xml", {"rnd": "0.5"})
        assert status == 200
        root = ET.fromstring(body)
        return next(e for e in root.iter("config") if e is not root)

    def sign_in(self, account, password=None):
        """Signs in on the login page; returns the game page query."""
        status, headers, _ = self.post("/giris.jsp", {"hesap": account,
                                                      "sifre": password or account})
        assert status == 302, status
        loc = headers["location"]
        marker = "/client/game.jsp?"
        assert loc.startswith(self.base + marker), loc
        return dict(urllib.parse.parse_qsl(loc.split(marker, 1)[1]))


class SiteCase(unittest.TestCase):
    site_args = ()

    @classmethod
    def setUpClass(cls):
        cls.site = RunningSite(*cls.site_args)

    @classmethod
    def tearDownClass(cls):
        cls.site.close()


def b64_int(text):
    return int.from_bytes(base64.b64decode(text), "big")
