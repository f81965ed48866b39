#!/usr/bin/env python3
"""Prints each package source of this machine's apt that does not answer, and
exits with 1 when there is one.

    PackageMirrors.py

Any answer over HTTP counts, an error status too: the source is reachable.
Reads the sources from /etc/apt, and apt's own proxy when it has one.
"""
import glob
import re
import subprocess
import sys
import urllib.error
import urllib.request

TIMEOUT_S = 20


def source_uris():
    uris = []
    for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
        try:
            lines = open(path).read().splitlines()
        except FileNotFoundError:
            continue
        for line in lines:
            # deb [options] URI suite components
            match = re.match(r"\s*deb(-src)?\s+(\[[^\]]*\]\s+)?(\S+)", line)
            if match:
                uris.append(match.group(3))
    for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
        for stanza in re.split(r"\n\s*\n", open(path).read()):
            if re.search(r"^Enabled:\s*no\s*$", stanza, re.MULTILINE | re.IGNORECASE):
                continue
            match = re.search(r"^URIs:\s*(.*)$", stanza, re.MULTILINE)
            if match:
                uris.extend(match.group(1).split())
    unique = []
    for uri in uris:
        if uri.startswith(("http://", "https://")) and uri not in unique:
            unique.append(uri)
    return unique


def apt_proxy():
    shown = subprocess.run(["apt-config", "shell", "proxy", "Acquire::http::Proxy"], capture_output=True, text=True)
    match = re.match(r"proxy='(.*)'", shown.stdout.strip())
    return match.group(1) if match else None


def main():
    proxy = apt_proxy()
    handlers = [urllib.request.ProxyHandler({"http": proxy, "https": proxy})] if proxy else []
    opener = urllib.request.build_opener(*handlers)
    unreachable = 0
    for uri in source_uris():
        try:
            opener.open(urllib.request.Request(uri, method="HEAD"), timeout=TIMEOUT_S).close()
        except urllib.error.HTTPError:
            pass
        except (urllib.error.URLError, OSError) as error:
            reason = getattr(error, "reason", error)
            print(f"{uri} ({reason})")
            unreachable += 1
    sys.exit(1 if unreachable else 0)


if __name__ == "__main__":
    main()
