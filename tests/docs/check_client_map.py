#!/usr/bin/env python3
"""The client's map names only windows that exist, where it says they are,
and every window class of the client is on it."""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1])
client = root / "client"
text = (client / "README.md").read_text(encoding="utf-8")
section = text.split("## Windows", 1)[1].split("\n## ", 1)[0]
rows = re.findall(r"^\| `(\w+)` \| [^|]+ \| `([\w/.]+)` \|$", section, re.M)
failures = []
if not rows:
    failures.append("the map lists no windows")
for name, source in rows:
    path = client / source
    if not path.is_file():
        failures.append(f"{name}: {source} does not exist")
        continue
    header = path.with_suffix(".h")
    if not header.is_file() or not re.search(rf"^class {name}\b[^;]*$", header.read_text(encoding="utf-8"), re.M):
        failures.append(f"{name}: no such class in {header.relative_to(root)}")
named = {name for name, _ in rows}
for header in sorted(client.rglob("*.h")):
    for name in re.findall(r"^class (TFrm\w*)\b[^;]*$", header.read_text(encoding="utf-8"), re.M):
        if name not in named:
            failures.append(f"{name} ({header.relative_to(root)}) is missing from the map")
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
