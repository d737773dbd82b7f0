#!/usr/bin/env python3
"""Lists every case CTest knows and fails where a name shows a test's parameter as the bytes of
an object ("# GetParam() = 4-byte object <00-00 00-00>"): GoogleTest prints so a parameter it
has no printer for, and the discovery puts that printing into the case's name. Such a parameter
gets a PrintTo that prints its name, as the suite's other parameters have.

usage: names_hold_no_bytes.py BUILD_DIR"""
import json
import re
import subprocess
import sys

build = sys.argv[1]
listing = subprocess.run(["ctest", "--test-dir", build, "-N", "--show-only=json-v1"],
                         check=True, capture_output=True, text=True).stdout
shown = re.compile(r"\d+-byte object <")
names = [t["name"] for t in json.loads(listing)["tests"]]
raw = sorted(name for name in names if shown.search(name))
print(f"{len(names)} cases listed, {len(raw)} with a parameter shown as bytes")
for name in raw:
    print(f"  {name}: give its parameter a PrintTo")
sys.exit(1 if raw else 0)
