#!/usr/bin/env bash
# Runs the tests of the builds that test.sh made once more as an unprivileged account with no locale set, as a
# developer's fresh account runs them: the account only reads and runs the build, it builds nothing. Run as root
# after test.sh (CI does); the account is made when missing. Where a folder on the way to the checkout is closed to
# other accounts (root's home, say), the run happens in a mount namespace of its own, where that folder gives way to
# one that holds nothing but the path to the checkout, and the checkout is mounted there read-only at its own path,
# which the builds name. Only a checkout whose own files are closed to others ends the script without a run.
# Usage: scripts/test_as_account.sh [ctest arguments]. IM_TEST_ACCOUNT names the account (imtest).
set -euo pipefail
cd "$(dirname "$0")/.."
checkout=$(pwd -P)
account=${IM_TEST_ACCOUNT:-imtest}

if [ "$(id -u)" -ne 0 ]; then
  echo "scripts/test_as_account.sh runs as root: it acts as the account $account" >&2
  exit 1
fi

as_account() { runuser -u "$account" -- "$@"; }

# The folder nearest to / on the way to the checkout (the checkout left out) that the account may not enter.
first_blocked() {
  local folder blocked=""
  folder=$(dirname "$checkout")
  while :; do
    as_account test -x "$folder" || blocked=$folder
    [ "$folder" = / ] && break
    folder=$(dirname "$folder")
  done
  echo "$blocked"
}

# Inside the namespace (the script runs itself there): the blocked folder is covered by an empty one that others
# may enter, the path down to the checkout made in it, and the checkout, reached through a name kept before it was
# covered, mounted read-only at its own path. The mounts end with the namespace's last process.
if [ -n "${IM_TEST_ACCOUNT_NAMESPACE:-}" ]; then
  kept=${IM_TEST_ACCOUNT_NAMESPACE%%|*}
  blocked=${IM_TEST_ACCOUNT_NAMESPACE#*|}
  unset IM_TEST_ACCOUNT_NAMESPACE
  mount --bind "$checkout" "$kept"
  mount -t tmpfs -o mode=0755,size=1m imtest-path "$blocked"
  (umask 022 && mkdir -p "$checkout")
  mount --bind -o ro "$kept" "$checkout"
  cd "$checkout"
else
  if ! getent passwd "$account" >/dev/null; then
    useradd --system --user-group --create-home --shell /usr/sbin/nologin "$account"
  fi
  home=$(getent passwd "$account" | cut -d: -f6)
  if [ ! -d "$home" ]; then
    install -d -o "$account" -g "$(id -gn "$account")" -m 700 "$home"
  fi
  # CTest lists each binary's test cases into the build folder when the binary is newer than its list: the account
  # could not write them there, so they are brought up to date here first.
  for build in build/test build/tsan; do
    ctest --test-dir "$build" -N >/dev/null
  done
  blocked=$(first_blocked)
  if [ -n "$blocked" ]; then
    echo "Other accounts may not enter $blocked: the checkout is mounted for $account in a namespace of its own."
    kept=$(mktemp -d /run/imtest-checkout.XXXXXX)
    trap 'rmdir "$kept"' EXIT
    status=0
    IM_TEST_ACCOUNT_NAMESPACE="$kept|$blocked" unshare --mount --propagation private -- \
      "$checkout/scripts/test_as_account.sh" "$@" || status=$?
    exit $status
  fi
fi

blocked=$(first_blocked)
if [ -n "$blocked" ]; then
  echo "The run as $account cannot be made: it still may not enter $blocked, on the way to the checkout." >&2
  exit 1
fi
unreadable=.
if as_account test -r . -a -x .; then
  unreadable=$(as_account find . -path ./.git -prune -o \( ! -readable -o -type d ! -executable \) -print -quit \
    2>/dev/null || true)
fi
if [ -n "$unreadable" ]; then
  echo "The run as $account is skipped: the account cannot read $checkout/${unreadable#./} in the checkout."
  exit 0
fi

home=$(getent passwd "$account" | cut -d: -f6)
echo "The tests once more as $account, with no locale set:"
exec runuser -u "$account" -- env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$home" USER="$account" \
  LOGNAME="$account" SHELL=/bin/bash scripts/run_tests.sh "$@"
