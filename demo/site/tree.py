"""What the site publishes from its resource tree: MD5 names, version tables,
the cache list and its bundles. Everything is recomputed from the files, so a
file dropped into the tree is published on the next scan."""

import hashlib
import os
import threading
import time
import zlib
from xml.sax.saxutils import quoteattr

# Files whose first bytes are this are compressed code modules.
MODULE_SIGNATURE = b"CWS"
CORE_MODULE = "2.png"
DEFAULT_GROUP = "temel"


def md5_hex(data):
    return hashlib.md5(data).hexdigest()


def md5_name(data):
    """The eight hex digits 9 to 16 (counted from 1) of the file's MD5 digest."""
    return md5_hex(data)[8:16]


def md5_named_path(path, name):
    """"a/b/name.ext" with MD5 name m becomes "a/b/name_m.ext": "_" and m go
    before the last "." of the path, as the client forms the address."""
    dot = path.rfind(".")
    if dot < 0:
        return path + "_" + name
    return path[:dot] + "_" + name + path[dot:]


class Entry:
    __slots__ = ("path", "size", "md5", "name", "published", "mtime", "file")

    def __init__(self, path, file, data, mtime):
        self.path = path
        self.file = file
        self.size = len(data)
        self.md5 = md5_hex(data)
        self.name = self.md5[8:16]
        self.published = md5_named_path(path, self.name)
        self.mtime = mtime


class Bundle:
    def __init__(self, path, group, members):
        self.path = path
        self.group = group
        self.members = members      # list of (entry, offset)
        self.data = b""


class Tree:
    """Index of the resource tree, rescanned at most once per `ttl` seconds."""

    def __init__(self, root, settings, ttl=1.0):
        self.root = root
        self.settings = settings
        self.ttl = ttl
        self._lock = threading.Lock()
        self._scanned = 0.0
        self._entries = {}
        self._signature = None
        self._derived = None
        # Packed version tables of the current snapshot: building and packing a table of
        # thousands of entries twice at every start costs the site tens of milliseconds.
        self._packed_tables = {}

    # -- scanning ------------------------------------------------------------
    def _scan(self):
        now = time.monotonic()
        if self._derived is not None and now - self._scanned < self.ttl:
            return self._derived
        found = {}
        for folder, dirs, files in os.walk(self.root):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(".yeni"):
                    continue
                full = os.path.join(folder, name)
                rel = os.path.relpath(full, self.root).replace(os.sep, "/")
                try:
                    st = os.stat(full)
                except OSError:
                    continue
                found[rel] = (full, st.st_mtime_ns, st.st_size)
        signature = tuple(sorted((k, v[1], v[2]) for k, v in found.items()))
        if signature != self._signature or self._derived is None:
            entries = {}
            for rel, (full, mtime, size) in found.items():
                old = self._entries.get(rel)
                if old is not None and old.mtime == mtime and old.size == size:
                    entries[rel] = old
                    continue
                try:
                    with open(full, "rb") as f:
                        data = f.read()
                except OSError:
                    continue
                entries[rel] = Entry(rel, full, data, mtime)
            self._entries = entries
            self._signature = signature
            self._derived = self._derive(entries)
        self._scanned = now
        return self._derived

    def snapshot(self):
        with self._lock:
            return self._scan()

    # -- derived views -------------------------------------------------------
    def _is_code(self, entry):
        exts = [e.lower() for e in self.settings.get("code_extensions", [])]
        if entry.path.lower() == CORE_MODULE or any(entry.path.lower().endswith(e) for e in exts):
            return True
        try:
            with open(entry.file, "rb") as f:
                return f.read(3) == MODULE_SIGNATURE
        except OSError:
            return False

    def _derive(self, entries):
        published = {}
        for e in entries.values():
            published[e.path.lower()] = (e, False)
        for e in entries.values():
            published.setdefault(e.published.lower(), (e, True))
        code = [e for e in entries.values() if self._is_code(e)]
        code_paths = {e.path for e in code}
        res = [e for e in entries.values() if e.path not in code_paths]
        bundles = self._plan_bundles(sorted(entries.values(), key=lambda e: e.path))
        for b in bundles:
            published.setdefault(b.path.lower(), (b, False))
        return {
            "entries": entries,
            "published": published,
            "code": sorted(code, key=lambda e: e.path),
            "res": sorted(res, key=lambda e: e.path),
            "bundles": bundles,
        }

    def _plan_bundles(self, entries):
        plan = self.settings.get("bundles", [])
        bundles, taken = [], set()
        for spec in plan:
            prefix = spec.get("prefix", "").lower()
            members, offset = [], 0
            for e in entries:
                if e.path in taken or not e.path.lower().startswith(prefix):
                    continue
                members.append((e, offset))
                offset += e.size
                taken.add(e.path)
            if not members:
                continue
            b = Bundle(spec["path"], spec.get("group", DEFAULT_GROUP), members)
            parts = []
            for e, _ in members:
                with open(e.file, "rb") as f:
                    parts.append(f.read())
            b.data = b"".join(parts)
            bundles.append(b)
        return bundles

    # -- published documents -------------------------------------------------
    def lookup(self, rel):
        """The bytes published under a path below "/resource/", or None."""
        snap = self.snapshot()
        hit = snap["published"].get(rel.lower())
        if hit is None:
            return None
        item, _ = hit
        if isinstance(item, Bundle):
            return item.data
        try:
            with open(item.file, "rb") as f:
                return f.read()
        except OSError:
            return None

    def version_table(self, which):
        """Version table XML: `version` entries and decoy `check` entries."""
        return self._version_table_of(self.snapshot(), which)

    def _version_table_of(self, snap, which):
        entries = snap[which]
        backslash = which == "code"
        lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<files>", "  <version>"]
        for e in entries:
            name = e.path.replace("/", "\\") if backslash else e.path
            lines.append(f"    <Item name={quoteattr(name)} md5={quoteattr(e.name)} size=\"{e.size}\"/>")
        lines.append("  </version>")
        # Old integrity list: clients take nothing from it.
        lines.append("  <check>")
        for e in entries[:3]:
            lines.append(f"    <Item name={quoteattr(e.path)} md5=\"00000000\" size=\"1\"/>")
        lines.append("    <Item name=\"eski/silinen.dat\" md5=\"deadbeef\" size=\"7\"/>")
        lines.append("  </check>")
        lines.append("</files>")
        return "\n".join(lines) + "\n"

    def version_table_bytes(self, which):
        snap = self.snapshot()
        with self._lock:
            packed = self._packed_tables.get(which)
            if packed is not None and packed[0] is snap:
                return packed[1]
        data = zlib.compress(zlib.compress(self._version_table_of(snap, which).encode("utf-8"), 9), 9)
        with self._lock:
            self._packed_tables[which] = (snap, data)
        return data

    def cache_list(self):
        snap = self.snapshot()
        plain_setting = tuple(self.settings.get("plain_listed", []))
        # Made once per scan: clients ask for it at every start, racing their own logins.
        with self._lock:
            made = self._packed_tables.get("cache list")
            if made is not None and made[0] is snap and made[1] == plain_setting:
                return made[2]
        text = self._cache_list_of(snap)
        with self._lock:
            self._packed_tables["cache list"] = (snap, plain_setting, text)
        return text

    def _cache_list_of(self, snap):
        lines = ["# vorna demo cache list: bundles, then files",
                 "# path\tsize\tmd5[\tbundle\toffset]", ""]
        where = {}
        for i, b in enumerate(snap["bundles"]):
            fields = ["P", b.path, str(len(b.data))]
            if b.group != DEFAULT_GROUP:
                fields.append(b.group)
            lines.append("\t".join(fields))
            for e, off in b.members:
                where[e.path] = (i, off)
        plain = {p.lower() for p in self.settings.get("plain_listed", [])}
        for e in sorted(snap["entries"].values(), key=lambda e: e.path):
            name = e.path if e.path.lower() in plain else e.published
            fields = [name.lower(), str(e.size), e.md5]
            if e.path in where:
                i, off = where[e.path]
                fields += [str(i), str(off)]
            lines.append("\t".join(fields))
        return "\n".join(lines) + "\n"
