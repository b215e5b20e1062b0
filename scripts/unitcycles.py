#!/usr/bin/env python3
"""Checks the layering of src/: no two units of the graph engine call each other (a unit calls another
when it uses a function or a class that the other's header declares; plain data structs and a header
without a source of its own do not count), and no analysis area includes another area's files (the
parts they share live in analyses/common). Prints each fault; exit status 1 when there is any.
--all also checks the other folders (the main window and its menu dispatch reach each other by
design, through the one mainForm accessor)."""
import os
import re
import sys

args = [a for a in sys.argv[1:] if a != "--all"]
checked = None if "--all" in sys.argv else {"graph"}
root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
include = re.compile(r'#include "([^"]+)"')
function = re.compile(r"^(?:inline |static |constexpr |template <[^>]*> )*[A-Za-z_][\w:<>,\s\*&]*?[\s\*&]([a-z_]\w*)\(", re.M)
klass = re.compile(r"^class ([A-Za-z_]\w*)\b[^;]*$", re.M)
comment = re.compile(r"//[^\n]*")


def read(path):
    with open(path, encoding="utf-8") as f:
        return comment.sub("", f.read())


def declared(header):
    text = read(header)
    names = set(function.findall(text)) | set(klass.findall(text))
    return {n for n in names if n not in ("operator", "if", "for", "while", "return", "switch")}


faults = []
for folder in sorted(os.listdir(root)):
    d = os.path.join(root, folder)
    if not os.path.isdir(d) or folder == "analyses" or (checked and folder not in checked):
        continue
    stems = {os.path.splitext(n)[0] for n in os.listdir(d) if n.endswith(".cpp")}
    stems = {s for s in stems if os.path.exists(os.path.join(d, s + ".h"))}
    text = {s: read(os.path.join(d, s + ".cpp")) + read(os.path.join(d, s + ".h")) for s in stems}
    names = {s: declared(os.path.join(d, s + ".h")) for s in stems}

    def calls(a, b):
        if f'"{folder}/{b}.h"' not in text[a]:
            return False
        return any(re.search(r"\b" + re.escape(n) + r"\b\s*[(<:]|\b" + re.escape(n) + r"\s*\*?\s*\w+\s*[=;(]|new " + re.escape(n), text[a]) for n in names[b])

    for a in sorted(stems):
        for b in sorted(stems):
            if a < b and calls(a, b) and calls(b, a):
                faults.append(f"src/{folder}: {a} and {b} call each other")

adir = os.path.join(root, "analyses")
for area in sorted(os.listdir(adir)):
    for dirpath, _, files in os.walk(os.path.join(adir, area)):
        for name in files:
            for h in include.findall(read(os.path.join(dirpath, name))):
                parts = h.split("/")
                if parts[0] == "analyses" and parts[1] not in (area, "common"):
                    faults.append(f"src/analyses/{area}/{name} includes {h}")

for f in faults:
    print(f)
sys.exit(1 if faults else 0)
