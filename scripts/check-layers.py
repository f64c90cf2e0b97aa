#!/usr/bin/env python3
"""Checks that every #include in src/ and sim/ points down the layers.

usage: check-layers.py [ROOT]   (ROOT: the source tree, default: this script's tree)

Each line of LAYERS is one layer, highest first. A file may include headers of its own
folder and of folders on lower lines, never of a folder on its own line or above it, so the
folders on one line do not know each other. A file's folder is the longest name in LAYERS
that its path starts with (src/console/logic/x.cpp is in console/logic, not console). The
Qt-free folders also may not include a Qt header. Exit status 1 lists every offending line.
"""

import pathlib
import re
import sys

LAYERS = """
app cli sim
console
tools
console/logic tools/core
archive
devicelink datafile lang platform/qt
platform
"""

QT_FREE = {"cli", "sim", "tools/core", "console/logic", "archive", "devicelink", "datafile",
           "lang", "platform"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r"^Q[A-Za-z]*(/|$)")


def layer_ranks():
    ranks = {}
    lines = [line.split() for line in LAYERS.strip().splitlines()]
    for rank, folders in enumerate(reversed(lines)):
        for folder in folders:
            ranks[folder] = rank
    return ranks


def folder_of(path, ranks):
    """The longest folder name in ranks that path (a/b/c.h) starts with, or None."""
    parts = path.split("/")
    for n in range(len(parts) - 1, 0, -1):
        name = "/".join(parts[:n])
        if name in ranks:
            return name
    return None


def sources(root):
    for top in ("src", "sim"):
        base = root / top
        for path in sorted(base.rglob("*")):
            if path.suffix in (".h", ".cpp") and path.is_file():
                relative = path.relative_to(root).as_posix()
                # src/console/x.cpp is in console; sim/x.cpp is in sim.
                yield path, relative[len("src/"):] if top == "src" else relative


def check(root):
    ranks = layer_ranks()
    faults = []
    for path, name in sources(root):
        folder = folder_of(name, ranks)
        if folder is None:
            faults.append(f"{path.relative_to(root)}: its folder is not in the layer list "
                          f"of scripts/check-layers.py")
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(text.splitlines(), start=1):
            match = INCLUDE.match(line)
            if not match:
                continue
            bracket, header = match.groups()
            where = f"{path.relative_to(root)}:{number}"
            if bracket == "<":
                if folder in QT_FREE and QT_HEADER.match(header):
                    faults.append(f"{where}: {folder} is Qt-free but includes <{header}>")
                continue
            target = folder_of(header, ranks)
            if target is None:
                if "/" in header:
                    faults.append(f'{where}: "{header}" is in no folder of the layer list')
                continue
            if target != folder and ranks[target] >= ranks[folder]:
                side = "above" if ranks[target] > ranks[folder] else "beside"
                faults.append(f'{where}: {folder} includes "{header}" from {target}, '
                              f"which is {side} it")
    return faults


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    faults = check(root.resolve())
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"{len(faults)} include(s) against the layers (order in scripts/check-layers.py)",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
