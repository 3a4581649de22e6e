#!/usr/bin/env bash
# Usage: modules_resolve.sh PROGRAM MODULE...
# A module loaded by the program may use only what the program exports or what the module's own libraries define:
# anything else fails only when a pupil first needs the module.
set -euo pipefail
program=$1
shift
status=0
for module in "$@"; do
  provided=$(mktemp)
  {
    nm -D --defined-only "$program"
    ldd "$module" | awk '/=> \// {print $3}' | xargs -r nm -D --defined-only
  } | awk '{print $NF}' | sed 's/@.*//' | sort -u >"$provided"
  missing=$(nm -D --undefined-only "$module" | awk '$1 == "U" {print $2}' | sed 's/@.*//' | sort -u |
    comm -23 - "$provided")
  rm -f "$provided"
  if [ -n "$missing" ]; then
    echo "$module needs what $program does not give:"
    echo "$missing" | c++filt
    status=1
  fi
done
exit $status
