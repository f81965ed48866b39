#!/usr/bin/env python3
"""The notice of a newer source revision than a pin (scripts/newer-sources.py),
with apt's lists and the mirror played by stand-ins: apt-cache and apt-get
on the PATH, and a web server of the test's own.

    NewerSourcesTest.py CHECKOUT
"""
import http.server
import os
import subprocess
import sys
import tempfile
import threading
import time
import unittest

CHECKOUT = sys.argv.pop(1)
SCRIPT = os.path.join(CHECKOUT, "scripts", "newer-sources.py")

# The lists name what LISTED holds; apt-get gives a .dsc under MIRROR.
APT_CACHE = """#!/bin/sh
for version in $LISTED; do printf 'Package: %s\\nVersion: %s\\n\\n' "$3" "$version"; done
"""
APT_GET = """#!/bin/sh
name=${4%%=*}; version=${4#*=}
printf "'%s/%s_%s.dsc' %s_%s.dsc 2302 SHA256:00\\n" "$MIRROR" "$name" "$version" "$name" "$version"
"""


class Mirror(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class NewerSources(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.served = os.path.join(cls.folder.name, "served")
        os.mkdir(cls.served)
        bin_folder = os.path.join(cls.folder.name, "bin")
        os.mkdir(bin_folder)
        for name, text in [("apt-cache", APT_CACHE), ("apt-get", APT_GET)]:
            path = os.path.join(bin_folder, name)
            with open(path, "w") as file:
                file.write(text)
            os.chmod(path, 0o755)
        cls.path = bin_folder + os.pathsep + os.environ["PATH"]
        handler = lambda *args: Mirror(*args, directory=cls.served)
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.mirror = f"http://127.0.0.1:{cls.server.server_port}"

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.folder.cleanup()

    def notices(self, pin, listed, served, mirror=None):
        for name in os.listdir(self.served):
            os.remove(os.path.join(self.served, name))
        package = pin.split("=")[0]
        for version in served:
            open(os.path.join(self.served, f"{package}_{version}.dsc"), "w").close()
        env = dict(os.environ, PATH=self.path, LISTED=" ".join(listed), MIRROR=mirror or self.mirror)
        result = subprocess.run([sys.executable, SCRIPT, pin], env=env, capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, "")
        return result.stderr.splitlines()

    def test_a_newer_revision_is_named_once_the_mirror_serves_it(self):
        pin = "libpng1.6=1.6.39-2+deb12u5"
        notice = ("build-deps: the mirror serves libpng1.6 {}, newer than the pinned 1.6.39-2+deb12u5: "
                  "move the pin on in scripts/build-deps.sh")
        cases = [
            # listed, served, notices
            (["1.6.39-2+deb12u5", "1.6.39-2+deb12u6"], ["1.6.39-2+deb12u6"], [notice.format("1.6.39-2+deb12u6")]),
            (["1.6.39-2+deb12u5", "1.6.39-2+deb12u6"], [], []),
            (["1.6.39-2+deb12u7", "1.6.39-2+deb12u5", "1.6.39-2+deb12u6"], ["1.6.39-2+deb12u6"],
             [notice.format("1.6.39-2+deb12u6")]),
            (["1.6.39-2+deb12u6", "1.6.39-2+deb12u10"], ["1.6.39-2+deb12u6", "1.6.39-2+deb12u10"],
             [notice.format("1.6.39-2+deb12u10")]),
            (["1.6.39-2+deb12u4", "1.6.39-2+deb12u5"], ["1.6.39-2+deb12u4", "1.6.39-2+deb12u5"], []),
            ([], [], []),
        ]
        for listed, served, expected in cases:
            with self.subTest(listed=listed, served=served):
                self.assertEqual(self.notices(pin, listed, served), expected)

    def test_an_epoch_counts(self):
        self.assertEqual(len(self.notices("zlib=1:1.2.13.dfsg-1", ["1.3-1"], ["1.3-1"])), 0)
        self.assertEqual(len(self.notices("zlib=1:1.2.13.dfsg-1", ["1:1.2.13.dfsg-1+deb12u1"],
                                          ["1:1.2.13.dfsg-1+deb12u1"])), 1)

    def test_a_mirror_that_does_not_answer_gives_no_notice_and_no_failure(self):
        with socket_that_never_answers() as address:
            start = time.monotonic()
            self.assertEqual(self.notices("zlib=1:1.2.13.dfsg-1", ["1:1.2.13.dfsg-1+deb12u1"], [], address), [])
            self.assertLess(time.monotonic() - start, 30)


class socket_that_never_answers:
    def __enter__(self):
        import socket
        self.socket = socket.socket()
        self.socket.bind(("127.0.0.1", 0))
        self.socket.listen(0)
        return f"http://127.0.0.1:{self.socket.getsockname()[1]}"

    def __exit__(self, *args):
        self.socket.close()


if __name__ == "__main__":
    unittest.main()
