#!/usr/bin/env python3
"""Every language text number the program reads exists in every section of lang.ini.

Usage: check-lang-numbers.py [SOURCE_ROOT]

The numbers are found in the sources under src/: a text read by number (`text(N)` as a member or a helper of that name,
`readLanguageText(..., N)`) and a row of a window's text table (`{N, "Target", ...}` in
src/lang/texttables.cpp). Exit status 0 when every section of data/lang.ini has each of them,
1 with the missing numbers per section otherwise.
"""
import pathlib
import re
import sys

READ = re.compile(r"(?:\btext|readLanguageText\s*\([^;]*?,)\s*\(?\s*(\d+)\s*\)")
TABLE_ROW = re.compile(r"\{\s*(\d+)\s*,\s*\"")


def numbers_in_code(root):
    found = {}
    for path in sorted((root / "src").rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        patterns = [READ] + ([TABLE_ROW] if path.name == "texttables.cpp" else [])
        for pattern in patterns:
            for match in pattern.finditer(text):
                found.setdefault(int(match.group(1)), str(path.relative_to(root)))
    return found


def sections(path):
    result = {}
    current = None
    for line in path.read_bytes().decode("cp1250").splitlines():
        line = line.strip()
        section = re.fullmatch(r"\[(.*)\]", line)
        if section:
            current = result.setdefault(section.group(1), set())
        elif current is not None and not line.startswith((";", "#")):
            key = re.match(r"(\d+)\s*[=:]", line)
            if key:
                current.add(int(key.group(1)))
    return result


def main(root):
    used = numbers_in_code(root)
    if not used:
        print("no language text numbers found under src/", file=sys.stderr)
        return 1
    failed = False
    for name, keys in sections(root / "data" / "lang.ini").items():
        missing = sorted(set(used) - keys)
        if missing:
            failed = True
            print(f"[{name}] lacks " + ", ".join(f"{n} ({used[n]})" for n in missing),
                  file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()))
