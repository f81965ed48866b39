#!/usr/bin/env bash
# Runs the release workflow's package job here, as the host would in its
# Debian 12 container: its run steps in order, as root, in a fresh clone of the
# checkout's HEAD (standing in for the checkout action) that belongs to another
# user, as the runner's workspace does, with a home of their own and the tag
# that names the version pushed, in a repository of a stand-in name. Then
# checks that the files its upload steps name are there and that the zip's exe
# opens that repository's page, packages a second fresh clone with
# scripts/package.sh alone, given the same page, and compares the two dist/
# folders byte for byte. Exit code 0 when they are identical.
source "$(dirname "$0")/common.sh"

if [ "$(id -u)" != 0 ]; then
  echo "check-release-job: run it as root, as the job's container runs its steps" >&2
  exit 1
fi
job=package
# Any uid but root's: the runner's user, who owns the workspace on the host.
runner_uid=12345
work=$(mktemp -d /tmp/qm-release.XXXXXX)
trap 'rm -rf "$work"' EXIT
commit=$(git -C "$root" rev-parse HEAD)
server_url=https://github.com
repository=quillmere-check/quillmere
page=$server_url/$repository

clone() {
  git clone -q --no-local "$root" "$1"
  git -C "$1" checkout -q "$commit"
}

# One line per step: "run<TAB>script as JSON", "upload<TAB>path" or
# "uses<TAB>action"; from the clone's own workflow.
steps_of() {
  python3 - "$1" "$job" <<'PY'
import json, sys, yaml
steps = yaml.safe_load(open(sys.argv[1]))["jobs"][sys.argv[2]]["steps"]
for step in steps:
    if "run" in step:
        print("run\t" + json.dumps(step["run"]))
    elif step["uses"].startswith("actions/upload-artifact@"):
        print("upload\t" + step["with"]["path"])
    else:
        print("uses\t" + step["uses"])
PY
}

job_clone=$work/job
clone "$job_clone"
chown -R "$runner_uid:$runner_uid" "$job_clone"
tag=v$(root=$job_clone project_version)
mkdir "$work/home"
start=$SECONDS
while IFS=$'\t' read -r kind value; do
  case $kind in
    run)
      script=$(python3 -c 'import json, sys; print(json.loads(sys.argv[1]))' "$value")
      echo "run: $script"
      (cd "$job_clone" && env -u QUILLMERE_BUILD -u SOURCE_DATE_EPOCH CI=true HOME="$work/home" \
        GITHUB_WORKSPACE="$job_clone" GITHUB_REF_TYPE=tag GITHUB_REF_NAME="$tag" GITHUB_OUTPUT="$work/outputs" \
        GITHUB_SERVER_URL="$server_url" GITHUB_REPOSITORY="$repository" \
        bash -e -o pipefail -c "$script") >>"$work/job.log" 2>&1 \
        || { tail -n 30 "$work/job.log" >&2; echo "check-release-job: the step failed: $script" >&2; exit 1; }
      ;;
    upload)
      [ -e "$job_clone/$value" ] || { echo "check-release-job: nothing to upload at $value" >&2; exit 1; }
      echo "upload: $value"
      ;;
    uses)
      echo "uses: $value (the fresh clone stands for it)"
      ;;
  esac
done < <(steps_of "$job_clone/.github/workflows/release.yml")
echo "the $job job's steps: $((SECONDS - start)) s"
grep -qx "version=${tag#v}" "$work/outputs" \
  || { echo "check-release-job: the job gives the release no version ${tag#v}" >&2; exit 1; }
python3 -c 'import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read("Quillmere.exe"))' \
  "$job_clone"/dist/Quillmere-*-win32.zip >"$work/Quillmere.exe"
cmake -DEXE="$work/Quillmere.exe" -DADDRESS="$page" -P "$job_clone/tests/resources/CheckWebAddress.cmake" \
  || { echo "check-release-job: the job's exe does not open the repository's page $page" >&2; exit 1; }

package_clone=$work/package
clone "$package_clone"
env -u QUILLMERE_BUILD -u SOURCE_DATE_EPOCH bash "$package_clone/scripts/package.sh" "$page" >"$work/package.log" 2>&1 \
  || { tail -n 30 "$work/package.log" >&2; echo "check-release-job: package.sh failed" >&2; exit 1; }

compare_dist_folders "$job_clone/dist" "$package_clone/dist"
