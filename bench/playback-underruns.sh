#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Ten minutes of playback with every core busy: the sound server must report
# no underrun of the program's stream.
#
#   bench/playback-underruns.sh [BUILD_DIR] [SECONDS]   (defaults: build, 600)
#
# Runs BUILD_DIR/app/sylmor with eight generators on a private Xvfb and a
# private PulseAudio with a null sink, one busy loop per core beside it, and
# counts the server's "underrun" reports for the program's stream (its log at
# debug level). Exits 1 on any. Needs Xvfb, xdotool, pulseaudio, pactl and
# perl (`./setup.sh test` installs them).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-600}
exe=$(realpath -m "$build/app/sylmor")

bench=playback-underruns
. "$root/bench/session.sh"
for tool in Xvfb xdotool pulseaudio pactl perl; do
    command -v "$tool" >/dev/null || die "$tool is not installed (./setup.sh test installs it)"
done

start_pulseaudio sylmor_load --log-level=debug
start_xvfb
write_programme
start_sylmor
press_play
sleep 2
# Reports from the opening (the stream starting on an idle sink) do not count.
from=$(wc -l <"$tmp/pulseaudio.log")

cores=$(nproc)
for _ in $(seq "$cores"); do
    setsid sh -c 'while :; do :; done' </dev/null >/dev/null 2>&1 &
    pids+=($!)
done
echo "playing for $seconds s beside $cores busy loops"
sleep "$seconds"
kill -0 "$pid" 2>/dev/null || die "sylmor ended: $(tail -5 "$tmp/sylmor.log")"
pactl list short sink-inputs | grep -q . || die "the stream ended"

underruns=$(tail -n +"$((from + 1))" "$tmp/pulseaudio.log" | grep -ci "underrun of 'playback'" || true)
echo "underruns reported by the server in $seconds s: $underruns (target 0)"
[ "$underruns" -eq 0 ]
