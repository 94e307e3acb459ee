import hashlib
import os
import struct
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET
import zlib

from sitetest import RunningSite

# The generator is the one piece of the site that tests call directly: it is
# the documented way for later work to add files.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import content  # noqa: E402
import server  # noqa: E402

MODULE = b"CWS\x0a" + struct.pack("<I", 9) + zlib.compress(b"demo code")


def md5_named(path, name):
    """"_" and the MD5 name go before the last "." of the path."""
    stem, dot, ext = path.rpartition(".")
    return stem + "_" + name + dot + ext if dot else path + "_" + name


def version_entries(body):
    """Entries of a version table: Item elements inside version elements only."""
    root = ET.fromstring(zlib.decompress(zlib.decompress(body)))
    entries = {}
    for version in root.iter("version"):
        for item in version.iter("Item"):
            entries[item.get("name").replace("\\", "/")] = (item.get("md5"), int(item.get("size")))
    return entries


def parse_cache_list(text):
    bundles, files = [], {}
    for line in text.split("\n"):
        line = line.rstrip("\r")
        if not line or line.startswith("#"):
            continue
        f = line.split("\t")
        if f[0] == "P" and len(f) >= 3:
            bundles.append((f[1], int(f[2]), f[3] if len(f) > 3 else "temel"))
        elif len(f) >= 3:
            where = (int(f[3]), int(f[4])) if len(f) >= 5 else None
            files[f[0].lower()] = (int(f[1]), f[2], where)
    return bundles, files


class PublishedTreeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cdir = os.path.join(cls.tmp.name, "content")
        content.generate(cdir, extra_files={
            "resource/ui/tr/swf/mainloading.mod": MODULE,
            "resource/2.png": MODULE,
        })
        cls.site = RunningSite(content=cdir)

    @classmethod
    def tearDownClass(cls):
        cls.site.close()
        cls.tmp.cleanup()

    def tables(self):
        out = {}
        for name in ("code_md5.dat", "res_md5.dat"):
            status, _, body = self.site.get("/client/" + name, {"rnd": "123"})
            self.assertEqual(status, 200)
            out[name] = version_entries(body)
        return out

    def test_version_tables_name_the_served_files(self):
        tables = self.tables()
        self.assertEqual(set(tables["code_md5.dat"]), {"2.png", "ui/tr/swf/mainloading.mod"})
        self.assertIn("ui/tr/language.dat", tables["res_md5.dat"])
        self.assertFalse(set(tables["code_md5.dat"]) & set(tables["res_md5.dat"]))
        for table in tables.values():
            for name, (m, size) in table.items():
                with self.subTest(name=name):
                    status, _, plain = self.site.get("/resource/" + name)
                    self.assertEqual(status, 200)
                    digest = hashlib.md5(plain).hexdigest()
                    self.assertEqual((m, size), (digest[8:16], len(plain)))
                    status, _, named = self.site.get("/resource/" + md5_named(name, m))
                    self.assertEqual((status, named), (200, plain))
                    status, _, _ = self.site.get("/resource/" + md5_named(name, "00000000"))
                    self.assertEqual(status, 404)

    def test_check_entries_are_decoys(self):
        status, _, body = self.site.get("/client/res_md5.dat")
        root = ET.fromstring(zlib.decompress(zlib.decompress(body)))
        decoys = [i for c in root.iter("check") for i in c.iter("Item")]
        self.assertTrue(decoys)
        real = version_entries(body)
        for item in decoys:
            self.assertNotEqual(real.get(item.get("name"), (None,))[0], item.get("md5"))

    def test_cache_list_digests_and_bundle_offsets_match_served_bytes(self):
        status, _, body = self.site.get("/client/harita-listesi.txt", {"r": "5"})
        self.assertEqual(status, 200)
        bundles, files = parse_cache_list(body.decode("utf-8"))
        self.assertEqual([g for _, _, g in bundles], ["temel", "temel", "ek"])
        served = {}
        for path, size, _ in bundles:
            status, _, data = self.site.get("/resource/" + path)
            self.assertEqual((status, len(data)), (200, size))
            served[len(served)] = data
        # The bundle the build ships is the one the site serves.
        for path, data in content.shipped_bundles().items():
            number = [p for p, _, _ in bundles].index(path)
            self.assertEqual(hashlib.md5(data).hexdigest(), hashlib.md5(served[number]).hexdigest())
        self.assertGreater(len(files), 3000)
        in_bundles = 0
        plain = set(server.DEFAULT_SETTINGS["plain_listed"])
        # The ones the client asks for by plain name are listed so.
        self.assertLessEqual({"loading_bg_hd.jpg", "vusk-intro/2d776cc5d8b1/gate.jpg"}, set(files))
        for path, (size, digest, where) in files.items():
            with self.subTest(path=path):
                stem = path.rsplit(".", 1)[0]
                if path not in plain:
                    self.assertEqual(stem[-8:], digest[8:16], "listed under its MD5 name")
                status, _, data = self.site.get("/resource/" + path)
                self.assertEqual(hashlib.md5(data).hexdigest(), digest)
                self.assertEqual(len(data), size)
                if where:
                    in_bundles += 1
                    number, offset = where
                    stretch = served[number][offset:offset + size]
                    self.assertEqual(hashlib.md5(stretch).hexdigest(), digest)
        self.assertGreater(in_bundles, 2)
        self.assertIn("2_" + hashlib.md5(MODULE).hexdigest()[8:16] + ".png", files)

    def test_dropped_file_is_published_after_a_rescan(self):
        data = b"late arrival\n"
        path = os.path.join(self.site.content, "resource", "sonra", "gec.txt")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            if "sonra/gec.txt" in self.tables()["res_md5.dat"]:
                break
            time.sleep(0.2)
        self.assertEqual(self.tables()["res_md5.dat"]["sonra/gec.txt"],
                         (hashlib.md5(data).hexdigest()[8:16], len(data)))
        _, _, body = self.site.get("/client/harita-listesi.txt")
        self.assertIn("sonra/gec_" + hashlib.md5(data).hexdigest()[8:16] + ".txt", body.decode())

    def test_text_resources_decode_in_their_formats(self):
        def inflate(path):
            status, _, body = self.site.get(path)
            self.assertEqual(status, 200)
            return zlib.decompress(body).decode("utf-8")

        lang = inflate("/resource/ui/tr/language.dat")
        keys = {line.split(":", 1)[0] for line in lang.split("\n")
                if ":" in line and not line.startswith("#")}
        self.assertIn("noviceII.node.AddUserNameFrame.describt05", keys)
        names = [l for l in inflate("/resource/ui/tr/nameslib.dat").lower().split("\n")
                 if not l.startswith("#")]
        self.assertGreaterEqual(len(names[0].split(",")), 2)
        dirty = inflate("/xml/zip_dirty.txt").split("\n")
        self.assertTrue(dirty[0] and "|" in dirty[1] and "|" in dirty[2])
        status, _, proxy = self.site.get("/xml/proxy_dirty.txt")
        self.assertIn(b"|", proxy)
        status, _, package = self.site.get("/resource/ui/tr/xml/xml.png")
        raw, pos, entries = zlib.decompress(package), 0, []
        while pos < len(raw):
            n = struct.unpack(">b", raw[pos:pos + 1])[0]
            (m,) = struct.unpack(">I", raw[pos + 1 + n:pos + 5 + n])
            entries.append(ET.fromstring(raw[pos + 5 + n:pos + 5 + n + m]))
            pos += 5 + n + m
        self.assertEqual(pos, len(raw))
        self.assertTrue(entries and all(e.get("name") for e in entries))

    def test_text_resources_read_like_the_real_ones(self):
        def inflate(path):
            return zlib.decompress(self.site.get(path)[2]).decode("utf-8")

        entries = {}
        for line in inflate("/resource/ui/tr/language.dat").split("\n"):
            if ":" in line and not line.startswith("#"):
                key, text = line.split(":", 1)
                entries[key] = text
        for key in ("zeltu.manager.FilterWordManager.Current", "chat.datas.getChatChannelName.TEAM",
                    "manager.ExternalInterfaceManager.newsTitle", "setting.SettingFrame.title",
                    "noviceII.view.AddUserNameFrame.checkNickErrorEvent2"):
            self.assertTrue(entries.get(key), key)
        self.assertEqual(entries["setting.SettingFrame.title"].lower(), "ayarlar")
        self.assertGreater(len(entries), 80)
        lists = [line.split(",") for line in inflate("/resource/ui/tr/nameslib.dat").split("\n")
                 if line and not line.startswith("#")]
        self.assertEqual(len(lists), 3)
        self.assertGreater(sum(len(set(names)) for names in lists), 300)
        self.assertTrue(all(n and "," not in n for names in lists for n in names))
        chars, name_words, chat_words = inflate("/xml/zip_dirty.txt").split("\n")[:3]
        self.assertIn("<", chars)
        self.assertTrue({"admin", "yönetici"} <= set(name_words.split("|")))
        self.assertTrue({"idiot", "kötü"} <= set(chat_words.split("|")))

    def test_pictures_are_well_formed(self):
        status, _, body = self.site.get("/client/res_md5.dat")
        names = version_entries(body)
        pngs = [n for n in names if n.endswith(".png") and not n.endswith("xml.png")]
        jpgs = [n for n in names if n.endswith(".jpg")]
        self.assertIn("loading_grifon.png", pngs)
        self.assertIn("loading_bg_hd.jpg", jpgs)
        for name in pngs:
            with self.subTest(name=name):
                data = self.site.get("/resource/" + name)[2]
                self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
                pos, idat, chunks = 8, b"", {}
                while pos < len(data):
                    (n,) = struct.unpack(">I", data[pos:pos + 4])
                    kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
                    (crc,) = struct.unpack(">I", data[pos + 8 + n:pos + 12 + n])
                    self.assertEqual(crc, zlib.crc32(kind + body))
                    chunks[kind] = body
                    idat += body if kind == b"IDAT" else b""
                    pos += 12 + n
                w, h, depth, colour = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
                self.assertEqual((depth, colour), (8, 6))
                self.assertEqual(len(zlib.decompress(idat)), h * (1 + 4 * w))
                self.assertIn(b"IEND", chunks)
        for name in jpgs:
            with self.subTest(name=name):
                data = self.site.get("/resource/" + name)[2]
                self.assertEqual((data[:2], data[-2:]), (b"\xff\xd8", b"\xff\xd9"))
                sof = data.index(b"\xff\xc0")
                h, w = struct.unpack(">HH", data[sof + 5:sof + 9])
                self.assertGreater(w * h, 0)
                if name == "loading_bg_hd.jpg":
                    self.assertEqual((w, h), (1920, 1080))


class TempinfosTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = RunningSite()

    @classmethod
    def tearDownClass(cls):
        cls.site.close()

    def test_size_prefix_etag_and_not_modified(self):
        status, headers, body = self.site.get("/xml/tempinfos.xml")
        self.assertEqual(status, 200)
        (n,) = struct.unpack(">i", body[:4])
        self.assertEqual(n, len(body) - 4)
        self.assertGreaterEqual(len(body), 1024)
        ET.fromstring(body[4:])
        etag = headers["etag"]
        status, headers, again = self.site.get("/xml/tempinfos.xml",
                                               headers={"If-None-Match": etag})
        self.assertEqual((status, again, headers["etag"]), (304, b"", etag))
        status, _, again = self.site.get("/xml/tempinfos.xml",
                                         headers={"If-None-Match": '"eski"'})
        self.assertEqual((status, again), (200, body))
        # The connection survives a 304 and serves the next answer.
        self.assertEqual(self.site.get("/client/surum.txt")[0], 200)


if __name__ == "__main__":
    unittest.main()


class SiteFilesOverlay(unittest.TestCase):
    def test_build_files_replace_generated_ones_and_add_new_ones(self):
        with tempfile.TemporaryDirectory() as files:
            os.makedirs(os.path.join(files, "resource", "ui"))
            with open(os.path.join(files, "resource", "background.jpg"), "wb") as f:
                f.write(b"drawn by the build")
            with open(os.path.join(files, "resource", "ui", "mainloading.vmod"), "wb") as f:
                f.write(b"module")
            site = RunningSite("--site-files", files)
            try:
                for path, data in (("/resource/background.jpg", b"drawn by the build"),
                                   ("/resource/ui/mainloading.vmod", b"module")):
                    status, _, body = site.get(path)
                    self.assertEqual((status, body), (200, data), path)
            finally:
                site.close()
