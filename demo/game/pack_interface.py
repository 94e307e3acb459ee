#!/usr/bin/python3
"""Packs component sets into the game's interface definitions package.

    pack_interface.py OUTPUT SET.xml [SET.xml ...]

Each set becomes one entry named after its file; the format is the demo site's own
(content.ui_package), so the package is written by code that is not the client's.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "site"))

import content  # noqa: E402


def main():
    out, sets = sys.argv[1], sys.argv[2:]
    entries = []
    for path in sets:
        with open(path, "rb") as f:
            entries.append((os.path.basename(path), f.read()))
    os.makedirs(os.path.dirname(out), exist_ok=True)
    tmp = out + ".yeni"
    with open(tmp, "wb") as f:
        f.write(content.ui_package(entries))
    os.replace(tmp, out)


if __name__ == "__main__":
    main()
