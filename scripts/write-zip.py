#!/usr/bin/env python3
"""Writes a zip whose bytes depend only on the files' contents and names.

    write-zip.py ZIP EPOCH NAME=FILE...

Entries go in sorted order, each with the time EPOCH (seconds since 1970,
UTC; the commit's time), the mode 644 and the same compression, so that two
builds of one commit give the same zip. A text (a NAME ending in .txt) with
letters outside ASCII must be UTF-8 and gets a byte-order mark: without one,
the Notepad of Windows Vista and 7 reads it in the ANSI code page.
"""
import codecs
import sys
import time
import zipfile


def as_stored(name, data):
    if not name.endswith(".txt") or data.isascii():
        return data
    try:
        data.decode("utf-8")
    except UnicodeDecodeError as error:
        sys.exit(f"write-zip: {name} is neither ASCII nor UTF-8 ({error})")
    return data if data.startswith(codecs.BOM_UTF8) else codecs.BOM_UTF8 + data


def main():
    zip_path, epoch = sys.argv[1], int(sys.argv[2])
    entries = dict(arg.split("=", 1) for arg in sys.argv[3:])
    # A zip's times are local DOS times from 1980 on, in steps of two seconds.
    date_time = time.gmtime(max(epoch, 315532800))[:6]
    # Every entry is read first, so that a text refused leaves no zip behind.
    stored = {}
    for name in sorted(entries):
        with open(entries[name], "rb") as source:
            stored[name] = as_stored(name, source.read())
    with zipfile.ZipFile(zip_path, "w") as archive:
        for name, data in stored.items():
            info = zipfile.ZipInfo(name, date_time)
            info.create_system = 3
            info.external_attr = 0o100644 << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data, compresslevel=9)


if __name__ == "__main__":
    main()
