#!/usr/bin/env bash
# CPU time the desktop program takes while it plays; the target is under 1 %
# of one core.
#
#   bench/playback-cpu.sh [BUILD_DIR]        (default BUILD_DIR: build)
#
# Runs BUILD_DIR/app/sylmor on a private Xvfb with a private PulseAudio null
# sink, all eight generators on, presses Enter, lets it settle, and reads the
# program's user+system time from /proc/PID/stat over a 15 s window. Exits 1
# when the target is missed. Needs Xvfb, xdotool, pulseaudio, pactl and perl
# (`./setup.sh test` installs them).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
exe=$(realpath -m "$build/app/sylmor")
settle=3
window=15

die() {
    echo "playback-cpu: $*" >&2
    exit 2
}

[ -x "$exe" ] || die "no program at $exe (build it first, or name the build folder)"
for tool in Xvfb xdotool pulseaudio pactl perl; do
    command -v "$tool" >/dev/null || die "$tool is not installed (./setup.sh test installs it)"
done

tmp=$(mktemp -d /tmp/sylmor-cpu-XXXXXX)
run=$tmp/run
work=$tmp/work
mkdir -m 700 "$run"
mkdir "$work"
pids=()

# Every child leads a process group of its own, so whatever it starts goes
# down with it.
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

# Waits up to $1 seconds for the command after it to succeed.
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
    -L "module-null-sink sink_name=sylmor_cpu rate=44100 format=s16le channels=2" \
    -L module-native-protocol-unix </dev/null >/dev/null 2>"$tmp/pulseaudio.log" &
pids+=($!)
export PULSE_SERVER=unix:$run/pulse/native
wait_for 10 timeout 2 pactl info || die "PulseAudio did not start: $(tail -5 "$tmp/pulseaudio.log")"

# Xvfb takes a free display itself and names it once it accepts connections.
setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
    </dev/null >/dev/null 2>"$tmp/xvfb.log" 3>"$tmp/display" &
pids+=($!)
wait_for 10 grep -q '^[0-9][0-9]*$' "$tmp/display" || die "Xvfb did not start: $(tail -5 "$tmp/xvfb.log")"
export DISPLAY=:$(head -1 "$tmp/display")

# The built-in ranges (100..500 Hz, 0..50 Hz), every generator on, 30 minutes.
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

# utime + stime of the whole process, all threads, in clock ticks.
ticks() {
    local stat
    stat=$(<"/proc/$pid/stat") || die "sylmor is gone: $(tail -5 "$tmp/sylmor.log")"
    set -- ${stat##*) }  # the name in parentheses may hold spaces
    echo $((${12} + ${13}))
}

# CPU share over $1 seconds, in percent of one core.
measure() {
    local t0 w0 t1 w1
    t0=$(ticks)
    w0=$(date +%s.%N)
    sleep "$1"
    t1=$(ticks)
    w1=$(date +%s.%N)
    awk -v d=$((t1 - t0)) -v hz="$(getconf CLK_TCK)" -v w0="$w0" -v w1="$w1" \
        'BEGIN { printf "%.2f", 100 * d / hz / (w1 - w0) }'
}

sleep 1
idle=$(measure 5)

timeout 5 xdotool windowfocus --sync "$win" || die "could not give the window the focus"
timeout 5 xdotool key --clearmodifiers Return || die "could not press Enter"
wait_for 5 sh -c 'pactl list short sink-inputs | grep -q .' || die "no stream reached the sound server after Enter"

sleep "$settle"
playing=$(measure "$window")
pactl list short sink-inputs | grep -q . || die "the stream ended while measuring"

timeout 5 xdotool key --clearmodifiers Escape || true

echo "idle CPU (before Enter, 5 s): $idle % of one core"
echo "playback CPU: $playing % of one core (target < 1 %)"
awk -v p="$playing" 'BEGIN { exit !(p < 1) }'
