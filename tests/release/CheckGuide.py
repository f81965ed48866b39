#!/usr/bin/env python3
"""Fails when the player's guide does not read as one.

    CheckGuide.py GUIDE VERSION

Its title is "Quillmere VERSION" (the build's version, so the guide in the
repository reads as the zip's copy does), underlined with "=" to its length,
and no line is longer than the guide's width.
"""
import sys

WIDTH = 75


def main():
    guide, version = sys.argv[1], sys.argv[2]
    with open(guide, encoding="utf-8-sig", newline="") as text:
        lines = text.read().splitlines()
    faults = []
    title = lines[0] if lines else ""
    if title != "Quillmere " + version:
        faults.append(f"the title is {title!r}, not 'Quillmere {version}'")
    if lines[1:2] != ["=" * len(title)]:
        faults.append(f"the title's underline is {lines[1:2]}, not {len(title)} '='")
    for number, line in enumerate(lines, 1):
        if len(line) > WIDTH:
            faults.append(f"line {number} has {len(line)} characters, more than {WIDTH}: {line[:40]}...")
    for fault in faults:
        print(f"{guide}: {fault}", file=sys.stderr)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
