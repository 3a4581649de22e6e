#!/usr/bin/env bash
# Runs the tests of the builds that test.sh made once more as an unprivileged account with no locale set, as a
# developer's fresh account runs them: the account only reads and runs the build, it builds nothing. Run as root
# after test.sh (CI does); the account is made when missing. Where the account cannot read the checkout (a private
# home folder above it, say), it says so and ends well without running anything.
# Usage: scripts/test_as_account.sh [ctest arguments]. IM_TEST_ACCOUNT names the account (imtest).
set -euo pipefail
cd "$(dirname "$0")/.."
account=${IM_TEST_ACCOUNT:-imtest}

if [ "$(id -u)" -ne 0 ]; then
  echo "scripts/test_as_account.sh runs as root: it acts as the account $account" >&2
  exit 1
fi
if ! getent passwd "$account" >/dev/null; then
  useradd --system --user-group --create-home --shell /usr/sbin/nologin "$account"
fi
home=$(getent passwd "$account" | cut -d: -f6)
if [ ! -d "$home" ]; then
  install -d -o "$account" -g "$(id -gn "$account")" -m 700 "$home"
fi

as_account() { runuser -u "$account" -- "$@"; }

# Every folder from / down to the checkout must let the account through.
folder=$PWD
blocked=""
while :; do
  as_account test -x "$folder" || blocked=$folder
  [ "$folder" = / ] && break
  folder=$(dirname "$folder")
done
if [ -n "$blocked" ]; then
  echo "The run as $account is skipped: other accounts may not enter $blocked, on the way to the checkout $PWD."
  exit 0
fi
unreadable=$(as_account find . -path ./.git -prune -o \( ! -readable -o -type d ! -executable \) -print -quit 2>/dev/null ||
  true)
if [ -n "$unreadable" ]; then
  echo "The run as $account is skipped: the account cannot read $PWD/${unreadable#./} in the checkout."
  exit 0
fi

# CTest lists each binary's test cases into the build folder when the binary is newer than its list: the account
# could not write them there, so they are brought up to date here first.
for build in build/test build/tsan; do
  ctest --test-dir "$build" -N >/dev/null
done

echo "The tests once more as $account, with no locale set:"
exec runuser -u "$account" -- env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$home" USER="$account" \
  LOGNAME="$account" SHELL=/bin/bash scripts/run_tests.sh "$@"
