#!/usr/bin/env python3
"""Writes a zip whose bytes depend only on the files' contents and names.

    write-zip.py ZIP EPOCH NAME=FILE...

Entries go in sorted order, each with the time EPOCH (seconds since 1970,
UTC; the commit's time), the mode 644 and the same compression, so that two
builds of one commit give the same zip.
"""
import sys
import time
import zipfile


def main():
    zip_path, epoch = sys.argv[1], int(sys.argv[2])
    entries = dict(arg.split("=", 1) for arg in sys.argv[3:])
    # A zip's times are local DOS times from 1980 on, in steps of two seconds.
    date_time = time.gmtime(max(epoch, 315532800))[:6]
    with zipfile.ZipFile(zip_path, "w") as archive:
        for name in sorted(entries):
            info = zipfile.ZipInfo(name, date_time)
            info.create_system = 3
            info.external_attr = 0o100644 << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(entries[name], "rb") as source:
                archive.writestr(info, source.read(), compresslevel=9)


if __name__ == "__main__":
    main()
