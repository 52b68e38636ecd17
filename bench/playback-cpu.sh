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
render=$(realpath -m "$build/render/sylmor-render")
settle=3
window=20
storm=10

bench=playback-cpu
. "$root/bench/session.sh"
[ -x "$render" ] || die "no renderer at $render"
for tool in Xvfb xdotool pulseaudio pactl paplay perl; do
    command -v "$tool" >/dev/null || die "$tool is not installed (./setup.sh test installs it)"
done

start_pulseaudio sylmor_cpu
start_xvfb
write_programme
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
start_sylmor
sleep 1
read -r idle _ <<<"$(measure "$pid" "$server" 5)"
press_play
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
