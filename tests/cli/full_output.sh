#!/usr/bin/env bash
# Help, version and reports written to a full disk (/dev/full) must fail with status 3 and
# the system's reason, never report success.
set -u
cli=$1
failed=0
for args in "--help" "--version" "extract --help" "restrict --help" "similarity --help" "extract"; do
  # shellcheck disable=SC2086
  err=$(echo ACGT | "$cli" $args 2>&1 >/dev/full)
  status=$?
  if [ "$status" != 3 ] || [ "$err" != "strandly-cli: cannot write the output: No space left on device" ]; then
    echo "FAIL '$args' > /dev/full: status $status, stderr: $err"
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "full output: all refused"
exit $failed
