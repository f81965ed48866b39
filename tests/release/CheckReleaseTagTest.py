#!/usr/bin/env python3
"""The release workflow's tag check: its step, read from the workflow and run
as the runner would in the checkout, with the tags a release could be pushed
with, and on the branch pushes and pull requests that build and try the
download without releasing it.

    CheckReleaseTagTest.py CHECKOUT VERSION
"""
import os
import subprocess
import sys
import tempfile
import unittest

import yaml

CHECKOUT, VERSION = sys.argv.pop(1), sys.argv.pop(1)


def workflow():
    with open(os.path.join(CHECKOUT, ".github", "workflows", "release.yml")) as file:
        return yaml.safe_load(file)


def package_steps():
    return workflow()["jobs"]["package"]["steps"]


class ReleaseTag(unittest.TestCase):
    def run_tag_step(self, tag, ref_type="tag"):
        step = next(step for step in package_steps() if step.get("id") == "tag")
        with tempfile.TemporaryDirectory() as folder:
            outputs = os.path.join(folder, "outputs")
            env = dict(os.environ, GITHUB_REF_NAME=tag, GITHUB_REF_TYPE=ref_type, GITHUB_OUTPUT=outputs)
            result = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", step["run"]], cwd=CHECKOUT, env=env,
                                    capture_output=True, text=True)
            given = ""
            if os.path.exists(outputs):
                with open(outputs) as file:
                    given = file.read()
        return result, given

    def test_comes_before_anything_is_built(self):
        runs = [step.get("run", "") for step in package_steps()]
        tag_step = next(i for i, step in enumerate(package_steps()) if step.get("id") == "tag")
        first_build = next(i for i, run in enumerate(runs) if "setup.sh" in run or "package.sh" in run)
        self.assertLess(tag_step, first_build)

    def test_the_versions_tag_passes_and_gives_the_version(self):
        result, given = self.run_tag_step("v" + VERSION)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(given, f"version={VERSION}\n")

    def test_any_other_tag_fails_and_gives_no_version(self):
        for tag in [VERSION, f"v{VERSION}.1", f"v{VERSION}-rc1", "v" + VERSION.rsplit(".", 1)[0], ""]:
            with self.subTest(tag=tag):
                result, given = self.run_tag_step(tag)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(f"does not name the version {VERSION}", result.stderr)
                self.assertEqual(given, "")

    def test_a_branch_or_pull_request_passes_and_gives_no_version(self):
        for ref_type, name in [("branch", "main"), ("branch", "42/merge"), ("branch", "v" + VERSION)]:
            with self.subTest(ref_type=ref_type, name=name):
                result, given = self.run_tag_step(name, ref_type)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn("not released", result.stdout)
                self.assertEqual(given, "")

    # The Windows job is every change's check and the release's gate; only a
    # tag publishes.
    def test_every_push_to_main_and_pull_request_is_tried_and_only_a_tag_released(self):
        # PyYAML reads the key "on" as True.
        events = workflow()[True]
        self.assertEqual(events["push"]["branches"], ["main"])
        self.assertIn("pull_request", events)
        jobs = workflow()["jobs"]
        self.assertEqual(jobs["try-on-windows"]["needs"], "package")
        self.assertNotIn("if", jobs["try-on-windows"])
        self.assertEqual(sorted(jobs["release"]["needs"]), ["package", "try-on-windows"])
        self.assertEqual(jobs["release"]["if"], "github.ref_type == 'tag'")


if __name__ == "__main__":
    unittest.main()
