import base64
import hashlib
import os
import random
import urllib.parse
import xml.etree.ElementTree as ET

from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric import padding, rsa

from sitetest import RunningSite, SiteCase, b64_int


def escape_name(name):
    safe = set(b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789@*_+-./")
    return "".join(chr(b) if b in safe else "%%%02X" % b for b in name.encode("utf-8"))


class Client:
    """The loader's side of select list, login and later requests."""

    def __init__(self, site, account, password=None):
        self.site = site
        self.account = account
        node = next(n for n in site.config().iter("NODE") if n.get("site") == "vorna")
        rsakey = node.find("RSAKey")
        self.public = rsa.RSAPublicNumbers(
            b64_int(rsakey.get("publicExponent")) & 0xFFFFFFFF,
            b64_int(rsakey.get("PublicKeyModulus"))).public_key()
        self.start = site.sign_in(account, password)
        self.temp_password = str(random.randrange(10_000_000))
        self.key = hashlib.md5(self.temp_password.encode()).hexdigest()
        self.user_id = 0

    def select_list(self):
        status, _, body = self.site.get("/loginselectlist", {
            "username": self.account, "site": self.start["site"], "rnd": "1"})
        assert status == 200
        items = list(ET.fromstring(body).iter("Item"))
        if items:
            self.user_id = int(items[0].get("ID"))
        return items

    def p(self, sign_in_key=None):
        text = "|".join([escape_name(self.account), sign_in_key or self.start["key"],
                         self.temp_password, str(self.user_id)]).encode("utf-8")
        k = self.public.key_size // 8
        blocks = [self.public.encrypt(text[i:i + k - 11], padding.PKCS1v15())
                  for i in range(0, len(text), k - 11)]
        return base64.b64encode(b"".join(blocks)).decode()

    def login(self, sign_in_key=None, handler="login"):
        status, _, body = self.site.post("/" + handler, {
            "p": self.p(sign_in_key), "site": self.start["site"], "p2": "", "custom": "",
            "loginType": self.start["logintype"], "client": "false", "rnd": "0.25"})
        assert status == 200
        return ET.fromstring(body).attrib

    def novice(self, op, value=0, key=None):
        return self.site.post("/updateplayernovice", {
            "op": op, "userid": self.user_id, "noviceprocess": value,
            "key": key or self.key, "rnd": "3"})


class LoginTest(SiteCase):
    def test_published_key_matches_the_content_directory_key(self):
        with open(os.path.join(self.site.content, "site-key.pem"), "rb") as f:
            private = serialization.load_pem_private_key(f.read(), password=None)
        rsakey = next(self.site.config().iter("RSAKey"))
        modulus_raw = base64.b64decode(rsakey.get("PublicKeyModulus"))
        self.assertEqual(b64_int(rsakey.get("PublicKeyModulus")), private.public_key().public_numbers().n)
        self.assertEqual(b64_int(rsakey.get("publicExponent")), private.public_key().public_numbers().e)
        self.assertEqual(modulus_raw[0], 0, "top bit set: a leading zero byte is expected")

    def test_config_carries_every_setting_the_loader_reads(self):
        config = self.site.config()
        for tag in ("VERSION", "REQUEST_PATH", "TEMPLATE_PATH", "ResourcePath",
                    "Backup_ResourcePath", "LANGUAGE"):
            self.assertTrue(config.find(tag).get("value"), tag)
        self.assertTrue(config.find("REQUEST_PATH").get("value").endswith("/"))
        sock = next(config.iter("SocktPath"))
        self.assertIsNotNone(sock.get("SocketPort"))
        node = next(config.iter("NODE"))
        self.assertEqual(next(node.iter("SWITCHS")).get("FILTER_TRIM"), "true")
        self.assertTrue(node.find("SITE").get("value").startswith(self.site.base))
        self.assertTrue(node.find("CLIENT_LOGIN_NAME").get("value"))

    def test_existing_player_logs_in_and_reads_its_tutorial_progress(self):
        c = Client(self.site, "demo")
        items = c.select_list()
        self.assertEqual(items[0].get("Active"), "true")
        self.assertEqual(c.start["logintype"], "1")
        r = c.login()
        self.assertEqual((r["value"], r["message"], r["userId"]), ("true", "Login Succeed", "1001"))
        for attr in ("Address", "Port", "CurrentServerName"):
            self.assertTrue(r.get(attr), attr)
        status, _, body = c.novice(0)
        self.assertEqual((status, body), (200, b"19000"))
        self.assertEqual(c.novice(0, key="0" * 32)[0], 403)

    def test_wrong_or_foreign_sign_in_key_is_refused(self):
        c = Client(self.site, "demo")
        c.select_list()
        other = self.site.sign_in("yeni")["key"]
        for key in ("0123456789abcdef0123456789abcdef", other):
            with self.subTest(key=key):
                r = c.login(sign_in_key=key)
                self.assertEqual((r["value"], r["userId"], r["message"]),
                                 ("false", "0", "Login Invalidation"))

    def test_each_sign_in_gets_a_fresh_key_and_older_keys_stay_valid(self):
        c = Client(self.site, "demo")
        first = c.start["key"]
        second = self.site.sign_in("demo")["key"]
        self.assertNotEqual(first, second)
        self.assertEqual(c.login(sign_in_key=first)["value"], "true")

    def test_garbage_p_and_wrong_site(self):
        status, _, body = self.site.post("/login", {"p": "bm90IHJzYQ==", "site": "vorna"})
        self.assertEqual(ET.fromstring(body).get("message"), "Parameter P Data Error")
        c = Client(self.site, "demo")
        status, _, body = self.site.post("/login", {"p": c.p(), "site": "baska"})
        self.assertEqual(ET.fromstring(body).get("message"), "Parameter Site Data Error")

    def test_new_player_registers_a_character(self):
        c = Client(self.site, "yeni")
        self.assertEqual(c.select_list(), [])
        r = c.login()
        self.assertEqual(r["value"], "true")
        c.user_id = int(r["userId"])
        reg = lambda nick, key=None: ET.fromstring(self.site.get("/visualizeregister", {
            "client": "false", "userid": c.user_id, "nickname": nick, "jumpnovice": 1,
            "camp": 1, "sex": 0, "icon": 6, "username": "yeni", "site": "vorna",
            "key": key or c.key, "ran": "7"})[2]).attrib
        for nick, key in (("Demokrat", None), ("superadmin", None), ("Yolcu", "f" * 32)):
            with self.subTest(nick=nick):
                self.assertEqual(reg(nick, key)["value"], "false")
        ok = reg("Yolcu")
        self.assertEqual((ok["value"], ok.get("type", "0")), ("true", "0"))
        self.assertEqual(c.novice(1, 10000)[2], b"10000")
        self.assertEqual(c.novice(0)[2], b"10000")
        self.assertEqual(c.select_list()[0].get("Active"), "true")

    def test_inactive_entry_and_multi_block_credentials(self):
        # A long account name makes the credentials longer than one RSA block.
        name = "çok uzun bir hesap adı + " * 4
        self.site.admin("settings", {"accounts": dict(self.site.admin("settings")["accounts"], **{
            name: {"password": "x", "userId": 4004, "nick": "Uzun", "active": False, "novice": 0}})})
        c = Client(self.site, name, "x")
        self.assertEqual(c.select_list()[0].get("Active"), "false")
        self.assertGreater(len(base64.b64decode(c.p())), c.public.key_size // 8)
        r = c.login(handler="login2")
        self.assertEqual((r["value"], r["userId"]), ("true", "4004"))


class QueueAndRefusalTest(SiteCase):
    def test_queue_answers_then_success(self):
        self.site.admin("settings", {"queue": {"times": 2, "place": 150, "wait": 59999,
                                               "count": 800, "step": 100}})
        c = Client(self.site, "demo")
        c.select_list()
        answers = [c.login()["message"] for _ in range(3)]
        self.assertEqual(answers, ["150|59999|800", "50|59999|800", "Login Succeed"])
        # A new sign-in queues again.
        self.assertEqual(Client(self.site, "demo").login()["message"], "150|59999|800")
        self.site.admin("settings", {"queue": {"times": 0}})

    def test_configured_refusals_by_result_code(self):
        for code in ("User IS Forbid", "Login Enter Is Close", "Ip Is Forbid "):
            with self.subTest(code=code):
                self.site.admin("settings", {"refuse": {"demo": code}})
                r = Client(self.site, "demo").login()
                self.assertEqual((r["message"], r["userId"], r["value"]), (code, "0", "false"))
        self.site.admin("settings", {"refuse": {"*": "Login Max"}})
        self.assertEqual(Client(self.site, "yeni").login()["message"], "Login Max")
        self.site.admin("settings", {"refuse": {}})
        self.assertEqual(Client(self.site, "demo").login()["value"], "true")


class ConfigShapeTest(SiteCase):
    def fetch(self, settings):
        self.site.admin("settings", settings)
        status, _, body = self.site.get("/client/config.xml", {"rnd": "0.5"})
        self.assertEqual(status, 200)
        return ET.fromstring(body)

    def tearDown(self):
        self.site.admin("settings", {"config_element": True, "node_sites": None})

    def test_without_config_element_the_settings_sit_below_the_root(self):
        root = self.fetch({"config_element": False})
        self.assertEqual([e for e in root.iter("config")], [])
        self.assertTrue(root.find("REQUEST_PATH").get("value").endswith("/"))
        self.assertEqual(len(root.findall("NODES/NODE")), 1)

    def test_node_sites_and_a_repeated_code_with_a_zero_modulus(self):
        root = self.fetch({"node_sites": ["elsewhere"]})
        self.assertEqual([n.get("site") for n in root.iter("NODE")], ["elsewhere"])
        root = self.fetch({"node_sites": ["vorna", "vorna"]})
        first, second = root.iter("NODE")
        self.assertGreater(b64_int(first.find("RSAKey").get("PublicKeyModulus")), 1 << 1000)
        self.assertEqual(b64_int(second.find("RSAKey").get("PublicKeyModulus")), 0)

    def test_the_record_holds_the_login_answer(self):
        Client(self.site, "demo").login()
        entry = [r for r in self.site.admin("requests") if r["path"] == "/login"][-1]
        self.assertEqual(entry["answer"]["message"], "Login Succeed")
        self.assertIn("p", entry["form"])


class LoginPageTest(SiteCase):
    def test_form_and_bad_password(self):
        status, _, body = self.site.get("/giris.jsp", {"v": "0.1.0", "p": "windows"})
        self.assertEqual(status, 200)
        self.assertIn(b"<form", body)
        status, _, body = self.site.post("/giris.jsp", {"hesap": "demo", "sifre": "yanlis"})
        self.assertEqual(status, 200)
        self.assertIn("hatalı".encode(), body)
        # The account name comes back for the next try, escaped.
        self.assertIn(b'name="hesap" placeholder="Hesap ad\xc4\xb1" value="demo"', body)
        _, _, body = self.site.post("/giris.jsp", {"hesap": '"><script>x</script>', "sifre": ""})
        self.assertIn(b'value="&quot;&gt;&lt;script&gt;x&lt;/script&gt;"', body)
        self.assertNotIn(b"<script>", body)
        status, _, body = self.site.get("/test/giris.jsp")
        self.assertEqual(status, 200)

    def test_auto_login_redirects_at_once_with_configured_values(self):
        site = RunningSite("--auto-login", "yeni")
        try:
            site.admin("settings", {"p2": "kanal7", "rid": "r-55"})
            keys = set()
            for _ in range(2):
                status, headers, _ = site.get("/giris.jsp", {"v": "1", "p": "android"})
                self.assertEqual(status, 302)
                query = dict(urllib.parse.parse_qsl(headers["location"].split("/client/game.jsp?", 1)[1]))
                self.assertEqual({k: query[k] for k in ("user", "site", "logintype", "p2", "rid")},
                                 {"user": "yeni", "site": "vorna", "logintype": "1",
                                  "p2": "kanal7", "rid": "r-55"})
                keys.add(query["key"])
            self.assertEqual(len(keys), 2)
        finally:
            site.close()
