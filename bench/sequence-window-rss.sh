#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The window's memory with a sequence of a million steps loaded (named on the
# command line, read as "Wczytaj sekwencję..." reads it), against the window
# without one. Qt's offscreen platform; no sound is played.
#
#   bench/sequence-window-rss.sh [build folder]
set -eu
build=${1:-build}
[ -x "$build/app/sylmor" ] || { echo "no $build/app/sylmor; build first" >&2; exit 1; }
program=$(cd "$build/app" && pwd)/sylmor
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build"/packaging/programmes/*.syl "$work"/
# Half-minute steps over five programmes, every second one a glide: 21 MB.
awk 'BEGIN {
    split("alpha beta gamma delta theta", p, " ")
    print "# a million half-minute steps"
    for (s = 0; s < 1000000; ++s) {
        line = "0:30 " p[s % 5 + 1] ".syl"
        if (s % 2 == 1)
            line = line " -> " p[(s + 2) % 5 + 1] ".syl"
        print line
    }
}' >"$work/million.sylseq"

# Resident and peak sizes in MB once the window has settled.
measure() {
    (cd "$work" && QT_QPA_PLATFORM=offscreen exec "$program" "$@") >/dev/null 2>&1 &
    pid=$!
    sleep "${SETTLE:-4}"
    rss=$(awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' /proc/$pid/status)
    hwm=$(awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' /proc/$pid/status)
    kill $pid
    wait $pid 2>/dev/null || true
    echo "$rss $hwm"
}

set -- $(measure)
echo "window without a sequence:   resident $1 MB, peak $2 MB"
set -- $(measure million.sylseq)
echo "window with a million steps: resident $1 MB, peak $2 MB ($(wc -c <"$work/million.sylseq") bytes of text)"
