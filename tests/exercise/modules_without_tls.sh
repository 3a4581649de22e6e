#!/usr/bin/env bash
# Usage: modules_without_tls.sh MODULE...
# A module loaded at run time must keep no thread-local storage: there it is dynamic TLS, which the leak checker of the
# sanitized build now and then misreads at the process's exit and crashes on (under load, after every check passed).
set -euo pipefail
status=0
for module in "$@"; do
  if readelf -lW "$module" | grep -q '^ *TLS '; then
    echo "$module keeps thread-local storage:"
    readelf -sW "$module" | awk '$4 == "TLS" {print $8}' | c++filt
    status=1
  fi
done
exit $status
