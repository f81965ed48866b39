#!/usr/bin/env bash
# Runs one Windows program under Wine for ctest.
# Wine may start a background service (explorer, rpcss, ...) on behalf of the
# program, and that service inherits the program's stdout. Writing to a file
# instead of ctest's pipe keeps such a service from holding the pipe open,
# which would make ctest wait for it until the test times out.
out=$(mktemp)
trap 'rm -f "$out"' EXIT
wine "$@" >"$out" 2>&1 </dev/null
rc=$?
# Wine 8.0's own loader now and then dies of SIGSEGV while a process ends
# (seen after a test had printed its PASSED line), on a busy machine. A crash
# of the program itself is caught by Wine and ends with another code, so only
# this one earns a second run.
if [ "$rc" -eq 139 ]; then
  cat "$out"
  echo "wine-run: the Wine loader died of SIGSEGV (exit 139); running once more"
  wine "$@" >"$out" 2>&1 </dev/null
  rc=$?
fi
cat "$out"
exit $rc
