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
cat "$out"
exit $rc
