#!/usr/bin/env python3
"""Says, in one line each, which pinned Debian source packages the mirror
serves in a newer revision than the pin, so that the pin is moved on before
the pinned source leaves the mirror. Never fails.

    newer-sources.py NAME=VERSION...

The revisions are the ones apt's lists name (apt-cache showsrc); one counts
only once the mirror serves its .dsc: the security archive lists revisions
whose sources it does not serve yet.
"""
import subprocess
import sys
import urllib.error
import urllib.request

TIMEOUT_S = 5


def listed_versions(name):
    shown = subprocess.run(["apt-cache", "showsrc", "--only-source", name], capture_output=True, text=True)
    return [line.split(":", 1)[1].strip() for line in shown.stdout.splitlines() if line.startswith("Version:")]


def newer(version, than):
    return subprocess.run(["dpkg", "--compare-versions", version, "gt", than]).returncode == 0


def newest_first(versions):
    ordered = []
    for version in versions:
        at = next((i for i, other in enumerate(ordered) if newer(version, other)), len(ordered))
        ordered.insert(at, version)
    return ordered


def served(name, version):
    shown = subprocess.run(["apt-get", "source", "--print-uris", "-qq", f"{name}={version}"], capture_output=True,
                           text=True)
    # 'URI' file size hash
    dsc = next((line.split()[0].strip("'") for line in shown.stdout.splitlines() if ".dsc'" in line), None)
    if not dsc:
        return False
    try:
        urllib.request.urlopen(urllib.request.Request(dsc, method="HEAD"), timeout=TIMEOUT_S).close()
        return True
    except (urllib.error.URLError, OSError):
        return False


def main(pins):
    for pin in pins:
        name, version = pin.split("=", 1)
        candidates = newest_first({v for v in listed_versions(name) if newer(v, version)})
        found = next((v for v in candidates if served(name, v)), None)
        if found:
            print(f"build-deps: the mirror serves {name} {found}, newer than the pinned {version}: "
                  "move the pin on in scripts/build-deps.sh", file=sys.stderr)


if __name__ == "__main__":
    try:
        main(sys.argv[1:])
    except Exception as error:  # a notice only: the build goes on without it
        print(f"build-deps: no check for newer sources ({error})", file=sys.stderr)
