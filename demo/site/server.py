"""The demo game site: a loopback stand-in for the operator's web service."""

import base64
import copy
import email.utils
import gzip
import hashlib
import html
import http.server
import json
import os
import secrets
import socket
import struct
import threading
import time
import urllib.parse
import zlib
from xml.sax.saxutils import quoteattr

from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric import padding

import content
import faults
import tree

DEFAULT_SETTINGS = {
    "site_code": "vorna",
    "title": "Vorna Demo",
    "version": "1.0.0",
    "language": content.LANGUAGE,
    "server": {"address": "127.0.0.1", "port": 9300, "name": "Vorna-1"},
    # The site's own game server (gameserver.py) on a free loopback port replaces the
    # address and port of "server"; false keeps "server" as it is.
    "game_server": True,
    "logintype": "1",
    "p2": "",
    "rid": "",
    "filter_trim": True,
    "surum": [
        "windows 0.0.1 {base}/indir/windows",
        "mac 0.0.1 {base}/indir/mac",
        "android 0.0.1 {base}/indir/android",
        "ios 0.0.1 {base}/indir/ios",
        "linux 0.0.1 {base}/indir/linux",
    ],
    # The first `times` logins of a sign-in are answered with a queue place.
    "queue": {"times": 0, "place": 150, "wait": 60000, "count": 1200, "step": 60},
    # Account name (or "*") to the result code its login is refused with.
    "refuse": {},
    # {"type": 1, "message": "..."} refuses every character registration.
    "register_refuse": None,
    "accounts": {
        "demo": {"password": "demo", "userId": 1001, "nick": "Demokrat", "active": True,
                 "novice": 19000},
        "yeni": {"password": "yeni", "userId": 2002, "nick": None, "active": False,
                 "novice": 0},
        "pasif": {"password": "pasif", "userId": 3003, "nick": "Uykucu", "active": False,
                  "novice": 10000},
    },
    "code_extensions": [],
    "bundles": [
        # Shipped in the installation directory too (content.shipped_bundles).
        {"path": "paket/ogeler.pak", "prefix": "ogeler/"},
        {"path": "paket/temel.pak", "prefix": "ui/"},
        {"path": "paket/resimler.pak", "prefix": "images/", "group": "ek"},
    ],
    # Files the client asks for by their plain names (the intro's and the main loading
    # screen's pictures and chime): the cache list names them so, not by their MD5 names.
    "plain_listed": [
        "vusk-intro/2d776cc5d8b1/gate.jpg", "vusk-intro/2d776cc5d8b1/logo.png",
        "vusk-intro/2d776cc5d8b1/sting.mp3", "loading_bg_hd.jpg", "loading_grifon.png",
    ],
    # Gzip every answer under /resource/ for clients that accept it.
    "gzip": False,
    # False leaves the settings directly below the root, with no `config` element.
    "config_element": True,
    # Site codes of the NODEs (None: one NODE for the site code). A code given again
    # gets a zero RSA modulus, so a client that reads anything but the first NODE fails.
    "node_sites": None,
}

LOGIN_SUCCEED = "Login Succeed"
LOGIN_INVALIDATION = "Login Invalidation"
PARAMETER_P_DATA_ERROR = "Parameter P Data Error"
PARAMETER_SITE_DATA_ERROR = "Parameter Site Data Error"


def int_b64(n):
    """Base64 of a big-endian integer, with a leading zero byte when its top
    bit is set (as signed big-integer encoders write it)."""
    raw = n.to_bytes((n.bit_length() + 8) // 8, "big")
    return base64.b64encode(raw).decode("ascii")


def unescape_name(text):
    return urllib.parse.unquote_to_bytes(text).decode("utf-8")


class Site:
    def __init__(self, content_dir, record_file=None, auto_login=None, settings=None):
        self.content_dir = content_dir
        self.settings = copy.deepcopy(DEFAULT_SETTINGS)
        own = os.path.join(content_dir, content.SETTINGS_FILE)
        if os.path.exists(own):
            with open(own, encoding="utf-8") as f:
                self.settings.update(json.load(f))
        if settings:
            self.settings.update(settings)
        self.auto_login = auto_login
        self.key = content.ensure_key(content_dir)
        self.tree = tree.Tree(os.path.join(content_dir, "resource"), self.settings)
        self.rules = faults.Rules()
        self.lock = threading.Lock()
        self.records = []
        self.errors = []
        self.logs = []
        self.sign_in_keys = {}     # account -> set of keys handed out by the login page
        self.sessions = {}         # account -> {"tempPassword", "key"}
        self.queue_seen = {}       # (account, sign-in key) -> queue answers given
        self.record_file = open(record_file, "a", encoding="utf-8") if record_file else None

    # -- settings ------------------------------------------------------------
    def update_settings(self, changes):
        with self.lock:
            self.settings.update(changes)
            self.tree.settings = self.settings
            self.tree._derived = None

    def account(self, name):
        return self.settings["accounts"].get(name)

    def account_by_id(self, user_id):
        for name, acc in self.settings["accounts"].items():
            if str(acc["userId"]) == str(user_id):
                return name, acc
        return None, None

    # -- record --------------------------------------------------------------
    def record(self, entry):
        with self.lock:
            entry["seq"] = len(self.records) + 1
            self.records.append(entry)
            if self.record_file:
                self.record_file.write(json.dumps(entry, ensure_ascii=False) + "\n")
                self.record_file.flush()

    # -- sign-in -------------------------------------------------------------
    def issue_key(self, account):
        key = secrets.token_hex(16)
        with self.lock:
            self.sign_in_keys.setdefault(account, set()).add(key)
        return key

    def game_address(self, base, account):
        s = self.settings
        params = [("user", account), ("key", self.issue_key(account)),
                  ("site", s["site_code"]), ("logintype", s["logintype"])]
        if s.get("p2"):
            params.append(("p2", s["p2"]))
        if s.get("rid"):
            params.append(("rid", s["rid"]))
        return base + "/client/game.jsp?" + urllib.parse.urlencode(params)

    def decrypt_credentials(self, p):
        raw = base64.b64decode(p.replace(" ", "+"), validate=True)
        k = (self.key.key_size + 7) // 8
        if not raw or len(raw) % k:
            raise ValueError("p is not a whole number of blocks")
        plain = b"".join(self.key.decrypt(raw[i:i + k], padding.PKCS1v15())
                         for i in range(0, len(raw), k))
        fields = plain.decode("utf-8").split("|")
        if len(fields) < 4:
            raise ValueError("credentials need four fields")
        return unescape_name(fields[0]), fields[1], fields[2], fields[3]

    def login(self, form):
        """Returns the attributes of the login answer."""
        s = self.settings
        try:
            name, sign_in_key, temp_password, _user_id = self.decrypt_credentials(form.get("p", ""))
        except Exception:
            return {"value": "false", "userId": "0", "message": PARAMETER_P_DATA_ERROR}
        if form.get("site", "") != s["site_code"]:
            return {"value": "false", "userId": "0", "message": PARAMETER_SITE_DATA_ERROR}
        acc = self.account(name)
        with self.lock:
            keys = self.sign_in_keys.get(name, set())
        if acc is None or sign_in_key not in keys:
            return {"value": "false", "userId": "0", "message": LOGIN_INVALIDATION}
        refused = s["refuse"].get(name, s["refuse"].get("*"))
        if refused is not None:
            return {"value": "false", "userId": "0", "message": refused}
        q = s["queue"]
        with self.lock:
            seen = self.queue_seen.get((name, sign_in_key), 0)
            if seen < int(q.get("times", 0)):
                self.queue_seen[(name, sign_in_key)] = seen + 1
                place = max(1, int(q.get("place", 1)) - seen * int(q.get("step", 0)))
                return {"value": "false", "userId": "0",
                        "message": f"{place}|{q.get('wait', -2)}|{q.get('count', 0)}"}
            self.sessions[name] = {"tempPassword": temp_password,
                                   "key": hashlib.md5(temp_password.encode("latin-1")).hexdigest()}
        srv = s["server"]
        return {"value": "true", "message": LOGIN_SUCCEED, "userId": str(acc["userId"]),
                "Address": srv["address"], "Port": str(srv["port"]),
                "CurrentServerName": srv["name"]}

    def session_ok(self, name, key):
        with self.lock:
            sess = self.sessions.get(name)
        return sess is not None and key and sess["key"] == key

    def forbidden_in_names(self, nick):
        path = os.path.join(self.content_dir, "xml", "zip_dirty.txt")
        try:
            with open(path, "rb") as f:
                lines = zlib.decompress(f.read()).decode("utf-8").lower().split("\n")
        except Exception:
            return False
        low = nick.lower()
        chars = lines[0] if lines else ""
        words = [w for w in (lines[1].split("|") if len(lines) > 1 else []) if w]
        return any(c in chars for c in low) or any(w in low for w in words)

    def register(self, args):
        s = self.settings
        name = args.get("username", "")
        nick = args.get("nickname", "")
        acc = self.account(name)
        if acc is None or not self.session_ok(name, args.get("key")):
            return {"value": "false", "type": "1", "message": "Oturum geçersiz, yeniden giriş yapın"}
        if s.get("register_refuse"):
            r = s["register_refuse"]
            return {"value": "false", "type": str(r.get("type", 1)), "message": r.get("message", "")}
        if not nick.strip():
            return {"value": "false", "type": "1", "message": "Ad boş olamaz"}
        if self.forbidden_in_names(nick):
            return {"value": "false", "type": "1", "message": "Bu ad kullanılamaz"}
        with self.lock:
            for other, a in s["accounts"].items():
                if other != name and (a.get("nick") or "").lower() == nick.lower():
                    return {"value": "false", "type": "1", "message": "Bu ad zaten kullanılıyor"}
            acc["nick"] = nick
            acc["active"] = True
            acc["sex"] = args.get("sex")
            acc["icon"] = args.get("icon")
            acc["jumpnovice"] = args.get("jumpnovice")
        return {"value": "true", "type": "0", "message": ""}

    # -- documents -----------------------------------------------------------
    def config_xml(self, base):
        s = self.settings
        pub = self.key.public_key().public_numbers()
        srv = s["server"]
        v = lambda tag, value: f"    <{tag} value={quoteattr(value)}/>"
        inner = [
            v("VERSION", s["version"]),
            v("REQUEST_PATH", base + "/"),
            v("TEMPLATE_PATH", base + "/xml/"),
            v("ResourcePath", base + "/resource/"),
            v("Backup_ResourcePath", base + "/resource/"),
            v("LANGUAGE", s["language"]),
            v("UPLOAD_PATH", base + "/upload/"),
            f"    <SocktPath value={quoteattr(srv['address'])} SocketPort=\"{srv['port']}\"/>",
            "    <NODES>",
        ]
        seen = set()
        for code in s["node_sites"] if s.get("node_sites") is not None else [s["site_code"]]:
            again = code in seen
            seen.add(code)
            modulus = "AAAA" if again else int_b64(pub.n)
            inner += [
                f"      <NODE site={quoteattr(code)}>",
                f"        <CLIENT_LOGIN_NAME value={quoteattr(s['title'] + (' 2' if again else ''))}/>",
                f"        <SITE value={quoteattr(base + '/')}/>",
                f"        <RSAKey PublicKeyModulus=\"{modulus}\" publicExponent=\"{int_b64(pub.e)}\"/>",
                f"        <SWITCHS FILTER_TRIM=\"{'true' if s['filter_trim'] else 'false'}\"/>",
                "      </NODE>",
            ]
        inner.append("    </NODES>")
        if s.get("config_element", True):
            body = ["  <config>"] + inner + ["  </config>"]
        else:
            body = [line[2:] for line in inner]
        lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<site>"] + body + ["</site>"]
        return "\n".join(lines) + "\n"

    def select_list(self, name):
        acc = self.account(name)
        if acc is None or not acc.get("nick"):
            return '<?xml version="1.0" encoding="UTF-8"?>\n<Result/>\n'
        return ('<?xml version="1.0" encoding="UTF-8"?>\n<Result>\n'
                f'  <Item ID="{acc["userId"]}" NickName={quoteattr(acc["nick"])} '
                f'Active="{"true" if acc.get("active") else "false"}" '
                f'Site={quoteattr(self.settings["site_code"])}/>\n</Result>\n')

    def tempinfos(self):
        path = os.path.join(self.content_dir, "xml", "tempinfos.xml")
        with open(path, "rb") as f:
            body = f.read()
        data = struct.pack(">i", len(body)) + body
        return data, '"' + hashlib.md5(data).hexdigest() + '"'


LOGIN_PAGE = """<!DOCTYPE html>
<html lang="tr"><head><meta charset="utf-8"><title>{title} - Giriş</title>
<style>body{{background:#120d08;color:#f0d9a0;font-family:sans-serif;text-align:center;padding-top:80px}}
input{{margin:6px;padding:6px;font-size:16px}} .hata{{color:#ff6b5b}}
button{{margin:8px;padding:7px 28px;font-size:16px;font-weight:bold;color:#3a1e08;border:1px solid #fff0b0;
border-radius:16px;background:linear-gradient(#e8c470,#9a6a20);cursor:pointer}}</style></head>
<body><h1>{title}</h1>{error}
<form method="post" action="{chan}/giris.jsp">
<input type="hidden" name="v" value="{v}"><input type="hidden" name="p" value="{p}">
<div><input name="hesap" placeholder="Hesap adı" value="{hesap}" autofocus></div>
<div><input name="sifre" type="password" placeholder="Şifre"></div>
<div><button type="submit">Giriş</button></div></form>
<p>Demo hesapları: demo / demo, yeni / yeni, pasif / pasif</p></body></html>
"""


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "VornaDemoSite/1.0"
    sys_version = ""

    def setup(self):
        super().setup()
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def log_message(self, fmt, *args):
        if self.server.verbose:
            super().log_message(fmt, *args)

    @property
    def site(self):
        return self.server.site

    def base(self):
        host = self.headers.get("Host")
        return "http://" + host if host else self.server.base

    # -- request parsing -----------------------------------------------------
    def parse(self):
        url = urllib.parse.urlsplit(self.path)
        self.req_path = url.path
        self.req_query = url.query
        self.query = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        if "chunked" in (self.headers.get("Transfer-Encoding") or "").lower():
            self.body = self.read_chunked()
        else:
            length = int(self.headers.get("Content-Length") or 0)
            self.body = self.rfile.read(length) if length > 0 else b""
        self.form = {}
        ctype = (self.headers.get("Content-Type") or "").split(";")[0].strip().lower()
        if ctype == "application/x-www-form-urlencoded" and self.body:
            self.form = dict(urllib.parse.parse_qsl(self.body.decode("utf-8", "replace"),
                                                    keep_blank_values=True))
        self.args = dict(self.query)
        self.args.update(self.form)

    def read_chunked(self):
        parts = []
        while True:
            size = int(self.rfile.readline().split(b";")[0].strip() or b"0", 16)
            if size == 0:
                while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                    pass
                return b"".join(parts)
            parts.append(self.rfile.read(size))
            self.rfile.readline()

    def do_GET(self):
        self.dispatch()

    def do_POST(self):
        self.dispatch()

    def do_HEAD(self):
        self.dispatch()

    def dispatch(self):
        self.received = time.time()
        self.parse()
        self.answer = None
        if self.req_path.startswith("/__admin/"):
            return self.admin()
        self.fault, self.attempt = self.site.rules.pick(self.command, self.req_path)
        try:
            self.route()
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True
        except Exception as exc:  # an answer even for our own bugs
            self.respond(500, ("site error: %r\n" % exc).encode())

    # -- response ------------------------------------------------------------
    def respond(self, status, body=b"", ctype="text/plain; charset=utf-8", headers=None):
        if isinstance(body, str):
            body = body.encode("utf-8")
        headers = dict(headers or {})
        f = self.fault or {}
        if f.get("delay"):
            time.sleep(float(f["delay"]))
        if "status" in f:
            status = int(f["status"])
            if "body" not in f:
                body = f"{status} demo fault\n".encode()
        if "body" in f:
            body = f["body"].encode("utf-8")
        if "corrupt" in f:
            body = faults.corrupt(body, f["corrupt"])
        accepts_gzip = "gzip" in (self.headers.get("Accept-Encoding") or "")
        if f.get("gzip") or (self.site.settings.get("gzip") and accepts_gzip
                             and self.req_path.startswith("/resource/") and status == 200):
            body = gzip.compress(body)
            headers["Content-Encoding"] = "gzip"
        full = len(body)
        if "cut" in f:
            body = body[:int(f["cut"])]
        length = len(body)
        if "content_length" in f:
            length = full if f["content_length"] == "full" else int(f["content_length"])
        headers.update(f.get("headers", {}))
        lying = length != len(body)

        entry = {
            "time": time.time(), "received": getattr(self, "received", None),
            "method": self.command, "path": self.req_path,
            "query": self.req_query, "args": self.query, "form": self.form,
            "headers": dict(self.headers.items()), "status": status,
            "attempt": self.attempt, "fault": self.fault, "bytes": len(body),
        }
        if self.body and not self.form:
            entry["body"] = self.body[:4000].decode("utf-8", "replace")
        if getattr(self, "answer", None) is not None:
            entry["answer"] = self.answer
        if f.get("reset"):
            entry["status"] = None
            self.site.record(entry)
            return self.reset()
        self.site.record(entry)

        reason = self.responses.get(status, ("",))[0]
        out = [f"HTTP/1.1 {status} {reason}", f"Server: {self.server_version}",
               f"Date: {email.utils.formatdate(usegmt=True)}"]
        if status != 304:
            out.append(f"Content-Type: {ctype}")
            out.append(f"Content-Length: {length}")
        for k, v in headers.items():
            out.append(f"{k}: {v}")
        if lying or self.close_connection or "reset_after" in f:
            self.close_connection = True
            out.append("Connection: close")
        else:
            out.append("Connection: keep-alive")
        head = ("\r\n".join(out) + "\r\n\r\n").encode("latin-1")
        if self.command == "HEAD" or status == 304:
            body = b""
        if "reset_after" in f:
            self.wfile.write(head + body[:int(f["reset_after"])])
            return self.reset()
        self.wfile.write(head + body)

    def reset(self):
        self.close_connection = True
        try:
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.rfile.close()
            self.connection.close()
        except OSError:
            pass

    def respond_xml(self, text, status=200):
        self.respond(status, text, "text/xml; charset=utf-8")

    def respond_json(self, obj, status=200):
        self.respond(status, json.dumps(obj, ensure_ascii=False, indent=1),
                     "application/json; charset=utf-8")

    def not_found(self):
        self.respond(404, "not found: " + self.req_path + "\n")

    # -- routes --------------------------------------------------------------
    def route(self):
        p = self.req_path
        chan = ""
        if p.startswith("/test/"):
            chan, p = "/test", p[5:]
            if p not in ("/giris.jsp", "/client/config.xml"):
                return self.not_found()
        simple = {
            "/giris.jsp": lambda: self.login_page(chan),
            "/client/game.jsp": self.game_page,
            "/client/surum.txt": self.surum,
            "/client-error": self.client_error,
            "/client/config.xml": lambda: self.respond_xml(self.site.config_xml(self.base())),
            "/client/harita-listesi.txt": lambda: self.respond(200, self.site.tree.cache_list()),
            "/client/code_md5.dat": lambda: self.respond(
                200, self.site.tree.version_table_bytes("code"), "application/octet-stream"),
            "/client/res_md5.dat": lambda: self.respond(
                200, self.site.tree.version_table_bytes("res"), "application/octet-stream"),
            "/xml/tempinfos.xml": self.tempinfos,
            "/loginselectlist": lambda: self.respond_xml(
                self.site.select_list(self.args.get("username", ""))),
            "/login": self.login,
            "/login2": self.login,
            "/updateplayernovice": self.novice,
            "/visualizeregister": self.visualize_register,
            "/logReuest": self.log_request_entry,
        }
        if p in simple:
            return simple[p]()
        if p.startswith("/resource/"):
            return self.resource(p[len("/resource/"):])
        if p.startswith("/xml/"):
            return self.template_file(p[len("/xml/"):])
        if p.startswith("/indir/"):
            return self.respond(200, f"<html><body><h1>{html.escape(p[7:])} indirme</h1>"
                                     "</body></html>", "text/html; charset=utf-8")
        if p in ("/", "/index.html"):
            return self.respond(200, "<html><body><a href=\"/giris.jsp\">Giriş</a></body></html>",
                                "text/html; charset=utf-8")
        self.not_found()

    def login_page(self, chan):
        site = self.site
        if self.command == "GET" and site.auto_login:
            return self.redirect(site.game_address(self.base(), site.auto_login))
        error = ""
        tried = ""
        if self.command == "POST":
            name = self.form.get("hesap", "")
            acc = site.account(name)
            if acc is not None and acc["password"] == self.form.get("sifre"):
                return self.redirect(site.game_address(self.base(), name))
            error = '<p class="hata">Hesap adı veya şifre hatalı</p>'
            # The player retypes only the password.
            tried = html.escape(name, quote=True)
        page = LOGIN_PAGE.format(title=html.escape(site.settings["title"]), error=error, chan=chan, hesap=tried,
                                 v=html.escape(self.args.get("v", ""), quote=True),
                                 p=html.escape(self.args.get("p", ""), quote=True))
        self.respond(200, page, "text/html; charset=utf-8")

    def redirect(self, location):
        self.respond(302, "", "text/plain", {"Location": location})

    def game_page(self):
        user = html.escape(self.query.get("user", ""))
        self.respond(200, f"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Oyun</title>"
                          f"</head><body><p>Oyun yükleniyor: {user}</p></body></html>",
                     "text/html; charset=utf-8")

    def surum(self):
        base = self.base()
        lines = [line.replace("{base}", base) for line in self.site.settings["surum"]]
        self.respond(200, "\n".join(lines) + "\n")

    def client_error(self):
        if self.command != "POST":
            return self.respond(405, "POST only\n")
        try:
            report = json.loads(self.body.decode("utf-8"))
        except Exception:
            report = {"invalid": self.body[:1500].decode("utf-8", "replace")}
        with self.site.lock:
            self.site.errors.append(report)
        self.respond(200, "ok\n")

    def tempinfos(self):
        data, etag = self.site.tempinfos()
        tags = [t.strip() for t in (self.headers.get("If-None-Match") or "").split(",")]
        if etag in tags or etag.strip('"') in tags or "*" in tags:
            return self.respond(304, b"", headers={"ETag": etag})
        self.respond(200, data, "text/xml; charset=utf-8", {"ETag": etag})

    def template_file(self, rel):
        if ".." in rel.split("/"):
            return self.not_found()
        path = os.path.join(self.site.content_dir, "xml", *rel.split("/"))
        if not os.path.isfile(path):
            return self.not_found()
        with open(path, "rb") as f:
            self.respond(200, f.read(), "application/octet-stream")

    def resource(self, rel):
        data = None if ".." in rel.split("/") else self.site.tree.lookup(rel)
        if data is None:
            return self.not_found()
        self.respond(200, data, "application/octet-stream")

    def login(self):
        if self.command != "POST":
            return self.respond(405, "POST only\n")
        attrs = self.site.login(self.args)
        self.answer = attrs
        body = "<Result " + " ".join(f"{k}={quoteattr(v)}" for k, v in attrs.items()) + "/>\n"
        self.respond_xml(body)

    def novice(self):
        name, acc = self.site.account_by_id(self.args.get("userid", ""))
        if acc is None or not self.site.session_ok(name, self.args.get("key")):
            return self.respond(403, "key refused\n")
        if self.args.get("op", "0") == "1":
            try:
                acc["novice"] = int(self.args.get("noviceprocess", "0"))
            except ValueError:
                return self.respond(400, "bad noviceprocess\n")
        self.respond(200, str(acc["novice"]))

    def visualize_register(self):
        attrs = self.site.register(self.args)
        body = "<Result " + " ".join(f"{k}={quoteattr(v)}" for k, v in attrs.items()) + "/>\n"
        self.respond_xml(body)

    def log_request_entry(self):
        with self.site.lock:
            self.site.logs.append({"level": self.args.get("level"), "text": self.args.get("text")})
        self.respond(200, "ok\n")

    # -- admin ---------------------------------------------------------------
    def admin(self):
        site = self.site
        self.fault, self.attempt = None, None
        p = self.req_path
        try:
            doc = json.loads(self.body.decode("utf-8")) if self.body else None
            if p == "/__admin/rules":
                if self.command == "POST":
                    docs, settings = faults.parse_rules_document(doc if doc is not None else [])
                    if self.query.get("append") == "1":
                        site.rules.add(docs)
                    else:
                        site.rules.replace(docs)
                    if settings:
                        site.update_settings(settings)
                return self._admin_json(site.rules.docs())
            if p == "/__admin/settings":
                if self.command == "POST":
                    site.update_settings(doc or {})
                return self._admin_json(site.settings)
            if p == "/__admin/requests":
                since = int(self.query.get("since", "0"))
                with site.lock:
                    return self._admin_json([r for r in site.records if r["seq"] > since])
            if p == "/__admin/errors":
                with site.lock:
                    return self._admin_json(list(site.errors))
            if p == "/__admin/info":
                return self._admin_json({"base": self.server.base, "content": site.content_dir})
            if p == "/__admin/logs":
                with site.lock:
                    return self._admin_json(list(site.logs))
        except (ValueError, TypeError, KeyError) as exc:
            return self._admin_json({"error": str(exc)}, 400)
        self._admin_json({"error": "unknown admin address"}, 404)

    def _admin_json(self, obj, status=200):
        body = json.dumps(obj, ensure_ascii=False).encode("utf-8")
        head = (f"HTTP/1.1 {status} {self.responses.get(status, ('',))[0]}\r\n"
                f"Content-Type: application/json; charset=utf-8\r\n"
                f"Content-Length: {len(body)}\r\nConnection: keep-alive\r\n\r\n")
        self.wfile.write(head.encode("latin-1") + body)


class SiteServer(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 128

    def __init__(self, port, site, verbose=False):
        super().__init__(("127.0.0.1", port), Handler)
        self.site = site
        self.verbose = verbose
        self.base = f"http://127.0.0.1:{self.server_address[1]}"
