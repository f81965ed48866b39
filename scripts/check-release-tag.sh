#!/usr/bin/env bash
# The release workflow's check before it builds. On a tag push
# ($GITHUB_REF_TYPE tag) the tag ($GITHUB_REF_NAME) must be v and the version
# in project(Quillmere VERSION ...) of CMakeLists.txt, the one the build
# stamps into the exe and the zip's name; then it writes version=<version> to
# $GITHUB_OUTPUT for the release's title. Exit code 1 for any other tag. On a
# push to a branch or a pull request nothing is released: it says so and
# writes no version.
source "$(dirname "$0")/common.sh"

version=$(project_version)
if [ "${GITHUB_REF_TYPE:-}" != tag ]; then
  echo "not a tag but ${GITHUB_REF_TYPE:-no ref type} ${GITHUB_REF_NAME:-}: the download is built and tried, not released"
  exit 0
fi
tag=${GITHUB_REF_NAME:-}
if [ "$tag" != "v$version" ]; then
  echo "check-release-tag: the tag '$tag' does not name the version $version of CMakeLists.txt: tag the release v$version, or change the version" >&2
  exit 1
fi
echo "version=$version" >>"${GITHUB_OUTPUT:?check-release-tag: GITHUB_OUTPUT names no file}"
echo "the tag $tag names the version $version"
