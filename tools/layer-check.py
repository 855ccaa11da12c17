#!/usr/bin/env python3
"""Fails when a source file includes a header of a folder above its own.

The folders, lowest first, are the layers the build links in the same order; a folder may
include its own headers and those of the folders below it. The link check of each library
(cmake/LayerChecks.cmake) misses a header used without a call into its folder, so this
reads the include lines themselves. The tests, benchmarks and fuzzers stand above every
layer: nothing of the program includes them.

    tools/layer-check.py [SOURCE_ROOT]
"""

import pathlib
import re
import sys

LAYERS = [
    "workbook/reader",
    "platform",
    "wave",
    "audio",
    "check",
    "workbook",
    "recording",
    "ui",
    "app",
]
ABOVE_ALL = ["tests", "bench", "fuzz"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path):
    """The layer a repository path belongs to: its longest matching folder, or None."""
    folders = [f for f in LAYERS + ABOVE_ALL if path == f or path.startswith(f + "/")]
    return max(folders, key=len, default=None)


def rank(folder):
    return LAYERS.index(folder) if folder in LAYERS else len(LAYERS)


def upward_includes(root):
    for folder in LAYERS:
        for source in sorted((root / folder).glob("*")):
            if source.suffix not in (".h", ".cpp") or not source.is_file():
                continue
            for number, line in enumerate(source.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.match(line)
                target = folder_of(match.group(1)) if match else None
                if target is not None and rank(target) > rank(folder):
                    yield f"{source.relative_to(root)}:{number}: {folder}/ includes {match.group(1)}"


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    faults = list(upward_includes(root))
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"{len(faults)} includes of a higher folder; the layers, lowest first: "
              + ", ".join(LAYERS), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
