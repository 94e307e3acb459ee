"""Generated content of the demo game site.

The content directory is what the site serves:

    resource/   the resource tree under "/resource/"; version tables, MD5 names
                and the cache list are computed from whatever it holds
    xml/        template files under "/xml/" (tempinfos.xml, word lists)
    site-key.pem  the RSA key pair of the site (private key, PEM)
    site.json   optional settings that override the site's defaults

`generate(dir, extra_files)` writes the demo files and then the extra ones,
so later work can add modules, packages and pictures without touching this file.
"""

import json
import os
import struct
import zlib

from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric import rsa

LANGUAGE = "tr"
KEY_FILE = "site-key.pem"
SETTINGS_FILE = "site.json"

from texts import dirty_text, language_text, names_text, proxy_text  # noqa: F401 (re-exported)


def zlib_text(text):
    return zlib.compress(text.encode("utf-8"), 9)


def ui_package(entries):
    """Interface definitions package: a zlib stream of (name, body) entries."""
    out = bytearray()
    for name, body in entries:
        raw_name = name.encode("utf-8")
        if isinstance(body, str):
            body = body.encode("utf-8")
        if len(raw_name) > 127:
            raise ValueError("entry name too long: " + name)
        out += struct.pack(">b", len(raw_name)) + raw_name
        out += struct.pack(">I", len(body)) + body
    return zlib.compress(bytes(out), 9)


def png(width, height, pixel):
    """RGBA PNG; pixel(x, y) gives (r, g, b, a)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows += bytes(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


# Standard luminance Huffman tables (JPEG Annex K).
_DC_BITS = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]
_DC_VALS = list(range(12))
_AC_BITS = [0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D]
_AC_VALS = bytes.fromhex(
    "01020300041105122131410613516107227114328191a1082342b1c11552d1f02433627282"
    "090a161718191a25262728292a3435363738393a434445464748494a535455565758595a63"
    "6465666768696a737475767778797a838485868788898a92939495969798999aa2a3a4a5a6"
    "a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6"
    "e7e8e9eaf1f2f3f4f5f6f7f8f9fa")


def _huffman_codes(bits, vals):
    codes, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(bits[length - 1]):
            codes[vals[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


def jpeg(width, height, block_colour):
    """Baseline JPEG made of flat 8x8 blocks; block_colour(bx, by) gives (r, g, b).

    Only DC coefficients are coded, which is enough for a blocky picture and
    keeps the encoder small.
    """
    dc = _huffman_codes(_DC_BITS, _DC_VALS)
    ac = _huffman_codes(_AC_BITS, list(_AC_VALS))
    eob = ac[0x00]
    bw, bh = (width + 7) // 8, (height + 7) // 8
    out = bytearray()
    acc, nbits = 0, 0

    def put(code, length):
        nonlocal acc, nbits
        acc = (acc << length) | code
        nbits += length
        while nbits >= 8:
            nbits -= 8
            byte = (acc >> nbits) & 0xFF
            out.append(byte)
            if byte == 0xFF:
                out.append(0)
        acc &= (1 << nbits) - 1

    pred = [0, 0, 0]
    for by in range(bh):
        for bx in range(bw):
            r, g, b = block_colour(bx, by)
            ycc = (0.299 * r + 0.587 * g + 0.114 * b,
                   128 - 0.168736 * r - 0.331264 * g + 0.5 * b,
                   128 + 0.5 * r - 0.418688 * g - 0.081312 * b)
            for c in range(3):
                coef = int(round(ycc[c] - 128))  # DC of a flat block over quantiser 8
                diff = coef - pred[c]
                pred[c] = coef
                size = abs(diff).bit_length()
                put(*dc[size])
                if size:
                    put(diff if diff > 0 else diff + (1 << size) - 1, size)
                put(*eob)
    if nbits:
        put((1 << (8 - nbits)) - 1, 8 - nbits)

    def seg(marker, data):
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(data) + 2) + data

    quant = bytes([8] + [1] * 63)
    sof = struct.pack(">BHHB", 8, height, width, 3) + b"".join(
        bytes([i + 1, 0x11, 0]) for i in range(3))
    dht = (b"\x00" + bytes(_DC_BITS) + bytes(_DC_VALS)
           + b"\x10" + bytes(_AC_BITS) + _AC_VALS)
    sos = bytes([3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0])
    return (b"\xff\xd8" + seg(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
            + seg(0xDB, b"\x00" + quant) + seg(0xC0, sof) + seg(0xC4, dht)
            + seg(0xDA, sos) + bytes(out) + b"\xff\xd9")


def tempinfos_xml():
    items = "\n".join(
        f'  <Template TemplateID="{i}" Name="şablon {i}" Type="{i % 7}" Level="{1 + i % 60}" '
        f'Price="{100 * i}" Description="Demo eşya {i}"/>' for i in range(1, 41))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<Templates version="1">\n'
            + items + "\n</Templates>\n")


def _demo_files():
    L = LANGUAGE
    style = ('<?xml version="1.0" encoding="UTF-8"?>\n'
             '<style name="vorna.demo"><sets/><bitmaps/><customDisplay/><components/></style>\n')

    def gradient(x, y):
        return (x * 255 // 63, y * 255 // 63, 160, 255)

    def badge(x, y):
        inside = (x - 15.5) ** 2 + (y - 15.5) ** 2 < 15 ** 2
        return (0xF0, 0xD9, 0xA0, 255) if inside else (0, 0, 0, 0)

    def sky(bx, by):
        return (20 + bx * 6, 30 + by * 8, 90 + by * 10)

    def dusk(bx, by):
        # 1920 x 1080 is 240 x 135 blocks: a warm horizon over a dark sky.
        t = by / 134
        return (int(14 + 120 * t), int(8 + 60 * t), int(5 + 30 * (1 - t)))

    def gate(bx, by):
        arch = abs(bx - 40) < 12 and by > 20
        return (40, 70, 90) if arch else (10 + by, 12 + by, 20 + by)

    def grifon(x, y):
        # Eight 64 x 64 frames side by side; a wing dot circles in each.
        import math
        frame, fx = divmod(x, 64)
        a = frame * math.pi / 4
        cx, cy = 32 + 18 * math.cos(a), 32 + 18 * math.sin(a)
        if (fx - cx) ** 2 + (y - cy) ** 2 < 36:
            return (0xFF, 0xE2, 0xA0, 255)
        if (fx - 32) ** 2 + (y - 32) ** 2 < 100:
            return (0xB8, 0x87, 0x3A, 255)
        return (0, 0, 0, 0)

    return {
        f"resource/ui/{L}/language.dat": zlib_text(language_text()),
        f"resource/ui/{L}/nameslib.dat": zlib_text(names_text()),
        f"resource/ui/{L}/newbie.dat": zlib_text('<newbie version="1"/>\n'),
        f"resource/ui/{L}/xml/xml.png": ui_package([("vorna_demo.xml", style)]),
        f"resource/ui/{L}/newguildhelp.dat": zlib_text('<help version="1"/>\n'),
        "resource/background.jpg": jpeg(160, 96, sky),
        "resource/loading_bg_hd.jpg": jpeg(1920, 1080, dusk),
        "resource/loading_grifon.png": png(512, 64, grifon),
        "resource/vusk-intro/2d776cc5d8b1/gate.jpg": jpeg(640, 400, gate),
        "resource/vusk-intro/2d776cc5d8b1/logo.png": png(32, 32, badge),
        "resource/images/mapname/1.png": png(64, 64, gradient),
        "resource/images/icon/rozet.png": png(32, 32, badge),
        "resource/notlar/okubeni.txt": "Vorna demo kaynak ağacı.\n".encode("utf-8"),
        "xml/tempinfos.xml": tempinfos_xml().encode("utf-8"),
        "xml/version.xml": b'<?xml version="1.0" encoding="UTF-8"?>\n<version value="1.0.0"/>\n',
        "xml/zip_dirty.txt": zlib_text(dirty_text()),
        "xml/proxy_dirty.txt": proxy_text().encode("utf-8"),
    }


# Bulk content, so the device cache has enough to matter: item files in a bundle that
# also ships with the client, map pieces in the extra bundle and single files.
ITEM_FOLDERS, ITEMS_PER_FOLDER = 24, 100
MAP_PIECES = 40
SINGLE_FILES = 600
SHIPPED_PREFIX = "ogeler/"
SHIPPED_BUNDLE = "paket/ogeler.pak"


def _bulk(seed, size):
    import random
    return random.Random(seed).randbytes(size)


def bulk_files():
    """Paths below resource/ to bytes; the same on every run and every machine."""
    files = {}
    for folder in range(ITEM_FOLDERS):
        for item in range(ITEMS_PER_FOLDER):
            n = folder * ITEMS_PER_FOLDER + item
            files[f"ogeler/{folder:02d}/esya_{item:03d}.dat"] = _bulk(f"item{n}", 500 + (n * 7919) % 3500)
    for n in range(MAP_PIECES):
        files[f"images/bolge/parca_{n:02d}.dat"] = _bulk(f"map{n}", 40000 + (n * 104729) % 20000)
    for n in range(SINGLE_FILES):
        files[f"ses/efekt_{n:03d}.dat"] = _bulk(f"single{n}", 200 + (n * 613) % 2800)
    return files


def shipped_bundles():
    """Bundle path to bytes, as the site concatenates its members (in path order)."""
    members = sorted((p, d) for p, d in bulk_files().items() if p.startswith(SHIPPED_PREFIX))
    return {SHIPPED_BUNDLE: b"".join(d for _, d in members)}


def write_shipped(install_dir):
    """The installation directory's "onbellek/" + bundle path files."""
    for path, data in shipped_bundles().items():
        write_file(install_dir, "onbellek/" + path, data)


def ensure_key(content_dir, bits=1024):
    path = os.path.join(content_dir, KEY_FILE)
    if os.path.exists(path):
        with open(path, "rb") as f:
            return serialization.load_pem_private_key(f.read(), password=None)
    key = rsa.generate_private_key(public_exponent=65537, key_size=bits)
    pem = key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                            serialization.NoEncryption())
    os.makedirs(content_dir, exist_ok=True)
    with open(path, "wb") as f:
        f.write(pem)
    return key


def write_file(content_dir, rel, data):
    if isinstance(data, str):
        data = data.encode("utf-8")
    path = os.path.join(content_dir, *rel.split("/"))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".yeni"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def generate(content_dir, extra_files=None, settings=None):
    """Writes the demo content into content_dir, then extra_files.

    extra_files maps paths relative to the content directory ("resource/2.png",
    "xml/other.xml") to bytes or text; settings, when given, is written as site.json.
    """
    os.makedirs(content_dir, exist_ok=True)
    ensure_key(content_dir)
    for rel, data in _demo_files().items():
        write_file(content_dir, rel, data)
    for rel, data in bulk_files().items():
        write_file(content_dir, "resource/" + rel, data)
    for rel, data in (extra_files or {}).items():
        write_file(content_dir, rel, data)
    if settings is not None:
        write_file(content_dir, SETTINGS_FILE, json.dumps(settings, ensure_ascii=False, indent=2))
    return content_dir


def overlay(content_dir, files_dir):
    """Copies every file below files_dir to the same place in content_dir, replacing
    what is there. A missing files_dir is no error: the build may not have made it yet."""
    if not os.path.isdir(files_dir):
        return
    for top, _dirs, names in os.walk(files_dir):
        for name in names:
            src = os.path.join(top, name)
            rel = os.path.relpath(src, files_dir).replace(os.sep, "/")
            with open(src, "rb") as f:
                write_file(content_dir, rel, f.read())


if __name__ == "__main__":
    import sys
    if len(sys.argv) > 2 and sys.argv[1] == "--shipped":
        write_shipped(sys.argv[2])
    else:
        print(generate(sys.argv[1] if len(sys.argv) > 1 else "content"))
