# SPDX-License-Identifier: GPL-3.0-or-later
# What the playback benchmarks share, sourced by them: a private PulseAudio
# with a null sink, a private Xvfb, the eight-generator programme and the
# program playing it, all gone again when the script ends. The script sets
# `bench` (its name, for messages) and `exe` first.

die() {
    echo "$bench: $*" >&2
    exit 2
}

[ -x "$exe" ] || die "no program at $exe (build it first, or name the build folder)"

tmp=$(mktemp -d "/tmp/sylmor-$bench-XXXXXX")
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

# The sound server with a null sink named $1; more options after it. Sets
# `server`; its log is $tmp/pulseaudio.log.
start_pulseaudio() {
    local sink=$1
    shift
    setsid pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --log-target=stderr \
        "$@" -L "module-null-sink sink_name=$sink rate=44100 format=s16le channels=2" \
        -L module-native-protocol-unix </dev/null >/dev/null 2>"$tmp/pulseaudio.log" &
    server=$!
    pids+=("$server")
    export PULSE_SERVER=unix:$run/pulse/native
    wait_for 10 test -S "$run/pulse/native" ||
        die "PulseAudio did not start: $(tail -5 "$tmp/pulseaudio.log")"
}

# Xvfb takes a free display itself and names it once it accepts connections.
start_xvfb() {
    setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
        </dev/null >/dev/null 2>"$tmp/xvfb.log" 3>"$tmp/display" &
    pids+=($!)
    wait_for 10 grep -q '^[0-9][0-9]*$' "$tmp/display" ||
        die "Xvfb did not start: $(tail -5 "$tmp/xvfb.log")"
    export DISPLAY=:$(head -1 "$tmp/display")
}

# The built-in ranges (100..500 Hz, 0..50 Hz), every generator on, 30
# minutes, as $work/default.syl.
write_programme() {
    perl -e '
        my @ranges = map { (100, 500, 0, 50) } 1 .. 8;
        my @gens = map { (120.0 + 47.3 * $_, 3.1 + $_, 40 + 5 * $_) } 0 .. 7;
        print pack("a8 V32 (d<d<v)8 C8 c8 V", "Sylmor1", @ranges, @gens,
                   (1) x 8, (1, -1) x 4, 30);
    ' >"$work/default.syl"
}

# The program in $work with its window up and focused. Sets `pid` and `win`.
start_sylmor() {
    (cd "$work" && exec setsid "$exe" </dev/null >/dev/null 2>"$tmp/sylmor.log") &
    pid=$!
    pids+=("$pid")
    win=$(timeout 15 xdotool search --sync --onlyvisible --name '^Sylmor 1\.0$' | head -1) || true
    [ -n "$win" ] || die "the window \"Sylmor 1.0\" did not appear: $(tail -5 "$tmp/sylmor.log")"
    timeout 5 xdotool windowfocus --sync "$win" || die "could not give the window the focus"
}

# Enter, and the program's stream has reached the server.
press_play() {
    timeout 5 xdotool key --clearmodifiers Return || die "could not press Enter"
    wait_for 5 sh -c 'pactl list short sink-inputs | grep -q .' ||
        die "no stream reached the sound server after Enter"
}
