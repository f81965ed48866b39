#!/usr/bin/env bash
# The test Release.PackageJob: scripts/check-release-job.sh, which runs the
# package job's steps on this machine as root. Like the job, they run
# apt-get update and apt-get install as root here (the job's first step, and
# scripts/setup.sh for whatever is missing), and they fetch the dependencies'
# sources from Debian's mirror. Skipped (exit code 77), with the reason, when
# the test command does not run as root or a package source of this machine
# does not answer.
set -euo pipefail

if [ "$(id -u)" != 0 ]; then
  echo "skipped: needs root, to give its clone to another user and to run apt-get as the job does"
  exit 77
fi
if ! unreachable=$(python3 "$(dirname "$0")/PackageMirrors.py"); then
  echo "skipped: the package mirror cannot be reached, and the job fetches Debian's sources from it:"
  echo "$unreachable"
  exit 77
fi
exec bash "$(dirname "$0")/../../scripts/check-release-job.sh"
