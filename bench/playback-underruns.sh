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

die() {
    echo "playback-underruns: $*" >&2
    exit 2
}

[ -x "$exe" ] || die "no program at $exe (build it first, or name the build folder)"
for tool in Xvfb xdotool pulseaudio pactl perl; do
    command -v "$tool" >/dev/null || die "$tool is not installed (./setup.sh test installs it)"
done

tmp=$(mktemp -d /tmp/sylmor-underruns-XXXXXX)
run=$tmp/run
work=$tmp/work
mkdir -m 700 "$run"
mkdir "$work"
pids=()

cleanup() {
    local i p
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        p=${pids[i]}
        kill -TERM -- "-$p" 2>/dev/null || continue
        for _ in $(seq 30); do
            kill -0 "$p" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL -- "-$p" 2>/dev/null || true
    done
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

wait_for() {
    local limit=$1
    shift
    local end=$((SECONDS + limit))
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.05
    done
}

export HOME=$run XDG_RUNTIME_DIR=$run PULSE_RUNTIME_PATH=$run/pulse LANG=C.UTF-8 QT_QPA_PLATFORM=xcb
unset PULSE_SERVER PULSE_SINK DISPLAY

setsid pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --log-target=stderr \
    --log-level=debug \
    -L "module-null-sink sink_name=sylmor_load rate=44100 format=s16le channels=2" \
    -L module-native-protocol-unix </dev/null >/dev/null 2>"$tmp/pulseaudio.log" &
pids+=($!)
export PULSE_SERVER=unix:$run/pulse/native
wait_for 10 test -S "$run/pulse/native" || die "PulseAudio did not start: $(tail -5 "$tmp/pulseaudio.log")"

setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
    </dev/null >/dev/null 2>"$tmp/xvfb.log" 3>"$tmp/display" &
pids+=($!)
wait_for 10 grep -q '^[0-9][0-9]*$' "$tmp/display" || die "Xvfb did not start: $(tail -5 "$tmp/xvfb.log")"
export DISPLAY=:$(head -1 "$tmp/display")

perl -e '
    my @ranges = map { (100, 500, 0, 50) } 1 .. 8;
    my @gens = map { (120.0 + 47.3 * $_, 3.1 + $_, 40 + 5 * $_) } 0 .. 7;
    print pack("a8 V32 (d<d<v)8 C8 c8 V", "Sylmor1", @ranges, @gens,
               (1) x 8, (1, -1) x 4, 30);
' >"$work/default.syl"

(cd "$work" && exec setsid "$exe" </dev/null >/dev/null 2>"$tmp/sylmor.log") &
pid=$!
pids+=("$pid")
win=$(timeout 15 xdotool search --sync --onlyvisible --name '^Sylmor 1\.0$' | head -1) || true
[ -n "$win" ] || die "the window \"Sylmor 1.0\" did not appear: $(tail -5 "$tmp/sylmor.log")"
timeout 5 xdotool windowfocus --sync "$win" || die "could not give the window the focus"
timeout 5 xdotool key --clearmodifiers Return || die "could not press Enter"
wait_for 5 sh -c 'pactl list short sink-inputs | grep -q .' || die "no stream reached the sound server after Enter"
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
