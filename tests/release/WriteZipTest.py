#!/usr/bin/env python3
"""The zip's texts as Windows tools read them: scripts/write-zip.py run on
real files, then the zip read back.

    WriteZipTest.py CHECKOUT
"""
import codecs
import os
import subprocess
import sys
import tempfile
import unittest
import zipfile

CHECKOUT = sys.argv.pop(1)
BOM = codecs.BOM_UTF8
ASCII_TEXT = b"Permission is hereby granted\r\n"
UTF8_TEXT = "Copyright \u00a9 2009 D. R. Commander, Kamil Dudka, Tom\u00e1\u0161\r\n".encode()


class WriteZip(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.zip = os.path.join(self.folder.name, "out.zip")

    def tearDown(self):
        self.folder.cleanup()

    def write_zip(self, contents):
        args = []
        for name, data in contents.items():
            path = os.path.join(self.folder.name, name.replace("/", "_"))
            with open(path, "wb") as file:
                file.write(data)
            args.append(f"{name}={path}")
        return subprocess.run([sys.executable, os.path.join(CHECKOUT, "scripts", "write-zip.py"),
                               self.zip, "1700000000", *args], capture_output=True, text=True)

    def test_texts_outside_ascii_get_one_byte_order_mark(self):
        cases = {
            "LICENSE.txt": (ASCII_TEXT, ASCII_TEXT),
            "licenses/a/copyright.txt": (UTF8_TEXT, BOM + UTF8_TEXT),
            "licenses/b/marked.txt": (BOM + UTF8_TEXT, BOM + UTF8_TEXT),
            "Quillmere.exe": (b"MZ\x90\x00\xe9\xff", b"MZ\x90\x00\xe9\xff"),
        }
        result = self.write_zip({name: given for name, (given, _) in cases.items()})
        self.assertEqual(result.returncode, 0, result.stderr)
        with zipfile.ZipFile(self.zip) as archive:
            for name, (_, stored) in cases.items():
                self.assertEqual(archive.read(name), stored, name)

    def test_a_text_neither_ascii_nor_utf8_stops_it_without_a_zip(self):
        result = self.write_zip({"LICENSE.txt": ASCII_TEXT, "latin1.txt": "Tom\u00e1s\r\n".encode("latin-1")})
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("latin1.txt is neither ASCII nor UTF-8", result.stderr)
        self.assertFalse(os.path.exists(self.zip))


if __name__ == "__main__":
    unittest.main()
