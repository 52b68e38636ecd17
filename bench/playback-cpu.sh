#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What playing costs: the desktop program's CPU and the sound server's while
# it plays eight generators, beside paplay playing a WAV file of the same
# sound and length on the same server; then the program's CPU while one of
# its sliders changes 400+ times a second.
#
#   bench/playback-cpu.sh [BUILD_DIR]        (default BUILD_DIR: build)
#
# Targets: program <= 0.3 % and server <= 0.15 % of one core while playing,
# program <= 25 % in the slider storm. Exits 1 when one is missed.
#
# Runs on a private Xvfb and a private PulseAudio with a null sink. CPU time
# is the sum over all threads of /proc/PID/task/*/schedstat (nanoseconds)
# over a 20 s window after 3 s of settling. Needs Xvfb, xdotool, pulseaudio,
# paplay (pulseaudio-utils) and perl (`./setup.sh test` installs them).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
exe=$(realpath -m "$build/app/sylmor")
render=$(realpath -m "$build/tools/sylmor-render")
settle=3
window=20
storm=10

die() {
    echo "playback-cpu: $*" >&2
    exit 2
}

[ -x "$exe" ] || die "no program at $exe (build it first, or name the build folder)"
[ -x "$render" ] || die "no renderer at $render"
for tool in Xvfb xdotool pulseaudio pactl paplay perl; do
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
server=$!
pids+=("$server")
export PULSE_SERVER=unix:$run/pulse/native
wait_for 10 test -S "$run/pulse/native" || die "PulseAudio did not start: $(tail -5 "$tmp/pulseaudio.log")"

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
"$render" "$work/default.syl" "$work/same.wav" --seconds $((settle + window + 2)) >/dev/null ||
    die "could not render the programme"

# CPU time of every thread of process $1, in nanoseconds.
cpu_ns() {
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }'
}

# Percent of one core that processes $1 and $2 take over $3 seconds: "A B".
measure() {
    local a0 b0 w0 a1 b1 w1
    a0=$(cpu_ns "$1")
    b0=$(cpu_ns "$2")
    w0=$(date +%s.%N)
    sleep "$3"
    a1=$(cpu_ns "$1")
    b1=$(cpu_ns "$2")
    w1=$(date +%s.%N)
    kill -0 "$1" 2>/dev/null || die "process $1 ended while measuring"
    awk -v a=$((a1 - a0)) -v b=$((b1 - b0)) -v w0="$w0" -v w1="$w1" \
        'BEGIN { w = (w1 - w0) * 1e7; printf "%.3f %.3f", a / w, b / w }'
}

# --- the program playing
(cd "$work" && exec setsid "$exe" </dev/null >/dev/null 2>"$tmp/sylmor.log") &
pid=$!
pids+=("$pid")
win=$(timeout 15 xdotool search --sync --onlyvisible --name '^Sylmor 1\.0$' | head -1) || true
[ -n "$win" ] || die "the window \"Sylmor 1.0\" did not appear: $(tail -5 "$tmp/sylmor.log")"
timeout 5 xdotool windowfocus --sync "$win" || die "could not give the window the focus"
sleep 1
read -r idle _ <<<"$(measure "$pid" "$server" 5)"
timeout 5 xdotool key --clearmodifiers Return || die "could not press Enter"
wait_for 5 sh -c 'pactl list short sink-inputs | grep -q .' || die "no stream reached the sound server after Enter"
sleep "$settle"
read -r program server_program <<<"$(measure "$pid" "$server" "$window")"

# --- the slider storm: generator 1's volume thumb (40, at its place in the
# 611 x 363 layout of the standard font, scaled) is held and dragged 4 pixels
# up and down every 2 ms, each move a few volume steps.
eval "$(xdotool getwindowgeometry --shell "$win")"
moves=$(((storm + 2) * 1000 / 2))
drag=(mousemove --window "$win" $((WIDTH * 113 / 611)) $((HEIGHT * 103 / 363)) mousedown 1 sleep 0.2)
for _ in $(seq $((moves / 2))); do
    drag+=(mousemove_relative -- 0 4 sleep 0.002 mousemove_relative -- 0 -4 sleep 0.002)
done
drag+=(mouseup 1)
xdotool "${drag[@]}" &
storm_pid=$!
sleep 1
read -r slider _ <<<"$(measure "$pid" "$server" "$storm")"
kill "$storm_pid" 2>/dev/null || true
wait "$storm_pid" 2>/dev/null || true
pactl list short sink-inputs | grep -q . || die "the stream ended during the slider storm"
# Moves sent a second: xdotool's own pace, each one a change of the slider.
rate=$(awk -v m="$moves" -v s="$storm" 'BEGIN { printf "%d", m / (s + 2.2) }')

timeout 5 xdotool key --clearmodifiers Escape || true
wait_for 10 sh -c "! kill -0 $pid" || die "the program did not close on Esc"

# --- paplay, the same sound for the same time
setsid paplay "$work/same.wav" </dev/null >/dev/null 2>"$tmp/paplay.log" &
paplay_pid=$!
pids+=("$paplay_pid")
wait_for 5 sh -c 'pactl list short sink-inputs | grep -q .' || die "paplay did not start playing"
sleep "$settle"
read -r paplay server_paplay <<<"$(measure "$paplay_pid" "$server" "$window")"

printf '%-36s %10s %10s\n' "" "program" "server"
printf '%-36s %9s%% %9s%%\n' "sylmor, eight generators playing" "$program" "$server_program"
printf '%-36s %9s%% %9s%%\n' "paplay, the same sound as WAV" "$paplay" "$server_paplay"
printf '%-36s %9s%%\n' "sylmor idle (before Enter)" "$idle"
printf '%-36s %9s%%   (about %d changes a second)\n' "sylmor, slider storm" "$slider" "$rate"
echo "targets: program <= 0.3 %, server <= 0.15 %, slider storm <= 25 % of one core"
awk -v p="$program" -v s="$server_program" -v t="$slider" \
    'BEGIN { exit !(p <= 0.3 && s <= 0.15 && t <= 25) }'
