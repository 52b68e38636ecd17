#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test binary's permission cases as nobody when the suite runs as root,
# who may write any file and for whom those cases skip. Not as root, the
# ordinary run has checked them already as the user it runs as, and this test
# skips (exit 77) saying so.
#
#   run-unprivileged.sh TESTS_BINARY GTEST_FILTER [VARIABLE=PROGRAM]
#
# A program the tests start (VARIABLE=PROGRAM) is copied beside the tests and
# named to them in VARIABLE, since nobody may not reach the build folder.
set -eu
binary=$1
filter=$2
helper=${3:-}

if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: running as $(id -un), not root; the ordinary run has checked $filter as this user"
    exit 77
fi
user=nobody
group=$(id -gn "$user")

# A copy nobody can run and a temporary folder nobody owns, wherever the
# build lies and whatever its modes.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cp "$binary" "$work/tests"
chmod 755 "$work/tests"
mkdir "$work/tmp"
chown "$user:$group" "$work/tmp"
set --
if [ -n "$helper" ]; then
    cp "${helper#*=}" "$work/helper"
    chmod 755 "$work/helper"
    set -- "${helper%%=*}=$work/helper"
fi

status=0
(cd "$work" && env TMPDIR="$work/tmp" "$@" setpriv --reuid="$user" --regid="$group" \
    --clear-groups -- ./tests --gtest_filter="$filter" --gtest_color=no) >"$work/out.txt" 2>&1 ||
    status=$?
cat "$work/out.txt"

if [ "$status" -ne 0 ]; then
    echo "FAILED: the permission cases as $user (exit $status)"
    exit 1
fi
if grep -q '^\[  SKIPPED \]' "$work/out.txt"; then
    echo "FAILED: a permission case skipped as $user"
    exit 1
fi
passed=$(sed -n 's/^\[  PASSED  \] \([0-9][0-9]*\) test.*/\1/p' "$work/out.txt")
if [ "${passed:-0}" -eq 0 ]; then
    echo "FAILED: no permission case ran as $user"
    exit 1
fi
echo "the permission cases ran as $user: $passed passed"
