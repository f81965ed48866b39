#!/usr/bin/env python3
"""The release workflow's Windows job runs the Windows try-it of
docs/testing.md as written: the same game line, the same settings file and
the same bad screenshot.

    TryItTest.py CHECKOUT
"""
import os
import re
import sys
import unittest

import yaml

CHECKOUT = sys.argv.pop(1)
TRY_FOLDER = "C:\\quillmere-try"


def read(*path):
    with open(os.path.join(CHECKOUT, *path), encoding="utf-8") as file:
        return file.read()


def quoted(text):
    return [match.group(1) if match.group(1) is not None else match.group(2)
            for match in re.finditer(r"'([^']*)'|\"([^\"]*)\"", text)]


class JobAndPage:
    def __init__(self):
        page = read("docs", "testing.md")
        self.page_game = re.search(r"^    C:\\quillmere-try\\StandInGame\.exe (.*)$", page, re.MULTILINE).group(1).split()
        printf = re.search(r"^    printf '(\[Settings\].*)' > /tmp/quillmere-try/quillmere\.ini$", page, re.MULTILINE)
        self.page_settings = [line.replace("Z:\\\\tmp\\\\quillmere-try", TRY_FOLDER).replace("\\\\", "\\")
                              for line in printf.group(1).split("\\n") if line]
        self.page_bad = re.search(r"`echo no picture> (C:\\quillmere-try\\System\\\S+)`", page).group(1)

        steps = yaml.safe_load(read(".github", "workflows", "release.yml"))["jobs"]["try-on-windows"]["steps"]
        script = "\n".join(step.get("run", "") for step in steps)
        here = lambda text: text.replace("$try", TRY_FOLDER)
        game = re.search(r"StandInGame\.exe\" -Wait -PassThru -ArgumentList @\((.*?)\)", script, re.DOTALL)
        self.job_game = [here(argument) for argument in quoted(game.group(1))]
        settings = re.search(r"Set-Content \"\$try\\quillmere\.ini\" -Encoding ascii -Value @\((.*?)\)", script,
                             re.DOTALL)
        self.job_settings = [here(line) for line in quoted(settings.group(1))]
        self.job_bad = here(re.search(r"Set-Content (\"\$try\\System\\[^\"]+\")", script).group(1).strip('"'))
        self.job_unzips = "Expand-Archive (Get-ChildItem download\\Quillmere-*-win32.zip)" in script


class TryIt(unittest.TestCase):
    def test_the_windows_job_plays_the_pages_game_with_its_settings_and_bad_screenshot(self):
        both = JobAndPage()
        self.assertEqual(both.job_game, both.page_game)
        self.assertIn("--png", both.page_game)
        self.assertEqual(both.job_settings, both.page_settings)
        self.assertIn(f"UT System Folder={TRY_FOLDER}\\System", both.page_settings)
        self.assertEqual(both.job_bad, both.page_bad)
        self.assertTrue(both.job_unzips, "the job does not try the zip's exe")


if __name__ == "__main__":
    unittest.main()
