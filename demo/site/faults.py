"""Fault rules: per path pattern and attempt number, change what a request gets.

A rule is a JSON object; see README.md for the fields. Attempts are counted per
rule and per request path (query left out), starting at 1.
"""

import fnmatch
import re
import threading

ACTION_KEYS = ("status", "delay", "body", "cut", "content_length", "reset",
               "reset_after", "gzip", "headers", "corrupt")


class Rule:
    def __init__(self, doc):
        if not isinstance(doc, dict):
            raise ValueError("a rule is a JSON object")
        if "path" not in doc and "regex" not in doc:
            raise ValueError("a rule needs \"path\" or \"regex\"")
        unknown = set(doc) - set(ACTION_KEYS) - {"path", "regex", "method", "attempts", "per", "note"}
        if unknown:
            raise ValueError("unknown rule fields: " + ", ".join(sorted(unknown)))
        self.doc = dict(doc)
        self.pattern = doc.get("path")
        self.regex = re.compile(doc["regex"]) if "regex" in doc else None
        self.method = doc.get("method")
        attempts = doc.get("attempts")
        if isinstance(attempts, int):
            attempts = [attempts]
        self.attempts = set(attempts) if attempts is not None else None
        self.per = doc.get("per", "path")
        if self.per not in ("path", "rule"):
            raise ValueError("\"per\" is \"path\" or \"rule\"")
        self.counts = {}

    def matches(self, method, path):
        if self.method and self.method.upper() != method.upper():
            return False
        if self.regex is not None:
            return self.regex.search(path) is not None
        return fnmatch.fnmatchcase(path, self.pattern)

    def actions(self):
        return {k: self.doc[k] for k in ACTION_KEYS if k in self.doc}


class Rules:
    def __init__(self):
        self._lock = threading.Lock()
        self._rules = []

    def replace(self, docs):
        rules = [Rule(s) for s in docs]
        with self._lock:
            self._rules = rules

    def add(self, docs):
        rules = [Rule(s) for s in docs]
        with self._lock:
            self._rules.extend(rules)

    def docs(self):
        with self._lock:
            return [r.doc for r in self._rules]

    def pick(self, method, path):
        """Counts this request against every matching rule; returns
        (actions, attempt) of the first rule that fires, or (None, attempt)."""
        fired, first_attempt = None, None
        with self._lock:
            for rule in self._rules:
                if not rule.matches(method, path):
                    continue
                key = path if rule.per == "path" else ""
                n = rule.counts.get(key, 0) + 1
                rule.counts[key] = n
                if first_attempt is None:
                    first_attempt = n
                if fired is None and (rule.attempts is None or n in rule.attempts):
                    fired = (rule.actions(), n)
        if fired:
            return fired
        return None, first_attempt


def corrupt(body, offsets):
    """The body with the byte at each offset (a number or a list) inverted; offsets
    past the end are left out, so the length never changes."""
    if isinstance(offsets, int):
        offsets = [offsets]
    data = bytearray(body)
    for off in offsets:
        if 0 <= int(off) < len(data):
            data[int(off)] ^= 0xFF
    return bytes(data)


def parse_rules_document(doc):
    """A rules file is a list of rules or {"rules": [...], "settings": {...}}."""
    if isinstance(doc, list):
        return doc, {}
    if isinstance(doc, dict):
        return doc.get("rules", []), doc.get("settings", {})
    raise ValueError("rules document must be a list or an object")
