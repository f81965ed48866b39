#!/usr/bin/env bash
# The release workflow's check before it builds: the pushed tag
# ($GITHUB_REF_NAME) must be v and the version in project(Quillmere VERSION
# ...) of CMakeLists.txt, the one the build stamps into the exe and the zip's
# name. Then writes version=<version> to $GITHUB_OUTPUT for the release's
# title. Exit code 1 for any other tag.
source "$(dirname "$0")/common.sh"

version=$(project_version)
tag=${GITHUB_REF_NAME:-}
if [ "$tag" != "v$version" ]; then
  echo "check-release-tag: the tag '$tag' does not name the version $version of CMakeLists.txt: tag the release v$version, or change the version" >&2
  exit 1
fi
echo "version=$version" >>"${GITHUB_OUTPUT:?check-release-tag: GITHUB_OUTPUT names no file}"
echo "the tag $tag names the version $version"
