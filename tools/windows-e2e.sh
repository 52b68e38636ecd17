#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# sylmor.exe as a user meets it, under Wine on private servers: Xvfb for the
# screen, PulseAudio with a null sink for the sound (Wine's winepulse driver
# plays into it, parec records its monitor). The program starts in a folder
# with a default.syl; Enter presses PLAY, STOP stops it, Enter plays again and
# Esc closes. Each play in the recording must be what sylmor-render writes for
# the same programme from its beginning, give or take the last bits of the
# other C runtime's sine; the status and the countdown must follow. During
# the second play the window exports the programme to a WAV file, which must
# be what sylmor-render writes, and the play must go on through it.
#
#   tools/windows-e2e.sh             play and compare
#   tools/windows-e2e.sh --pictures  also photograph the three dialogs into docs/
#
# Needs build-win32/ (tools/windows-build.sh) and build/render/sylmor-render.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
pictures=0
[ "${1:-}" = --pictures ] && pictures=1

exe=$root/build-win32/app/sylmor.exe
helper=$root/build-win32/wine-window.exe
render=$root/build/render/sylmor-render
for f in "$exe" "$helper" "$render"; do
    [ -x "$f" ] || { echo "windows-e2e: $f is missing" >&2; exit 2; }
done
for tool in Xvfb xdotool pulseaudio parec python3 wine; do
    command -v "$tool" >/dev/null || { echo "windows-e2e: $tool is missing" >&2; exit 2; }
done

work=$root/build-win32/e2e
rm -rf "$work/run"
mkdir -p "$work/run" "$work/pulse"
pids=()
cleanup() {
    wineserver -k 2>/dev/null || true
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT

# A Wine prefix of its own, set up once. Wine's own fonts go into it, so the
# dialogs get the bitmap MS Sans Serif (the Central European one under the
# Polish locale) and the caption buttons their Marlett glyphs.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if locale -a 2>/dev/null | grep -qi '^pl_PL.utf-\?8$'; then
    export LANG=pl_PL.UTF-8 LC_ALL=pl_PL.UTF-8
else
    echo "windows-e2e: no pl_PL.UTF-8 locale (localedef -i pl_PL -f UTF-8 pl_PL.UTF-8): Western code page" >&2
fi

exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
pids+=($!)
read -r -t 10 display <&3 || { echo "windows-e2e: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$display

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "== Wine prefix ($WINEPREFIX)"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
    cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    # One virtual desktop for every Wine process, drawing its own window
    # frames, so the helper below sees the program's windows.
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
    wineserver -w
fi

sink=sylmor_w32
HOME=$work/pulse XDG_RUNTIME_DIR=$work/pulse pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no \
    -L "module-null-sink sink_name=$sink rate=44100 format=s16le channels=2" \
    -L "module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" \
    >"$work/pulse.log" 2>&1 &
pids+=($!)
export PULSE_SERVER=unix:$work/pulse/native
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-sink "$sink"

# Generator 1 plain, generator 2 with the sides swapped and a fractional
# difference; one minute.
python3 - "$work/run/default.syl" <<'PY'
import struct, sys
limits = []
for g in range(8):
    limits += [1000, 10000, 0, 5000]  # 100-1000 Hz in tenths, 0-50 Hz in hundredths
gens = [(440.0, 10.0, 80), (220.5, 4.25, 40)] + [(500.0, 0.0, 50)] * 6
data = b"Sylmor1\0" + struct.pack("<32I", *limits)
for f, d, v in gens:
    data += struct.pack("<ddH", f, d, v)
data += bytes([1, 1, 0, 0, 0, 0, 0, 0]) + struct.pack("<8b", 1, -1, 1, 1, 1, 1, 1, 1) + struct.pack("<I", 1)
assert len(data) == 300
open(sys.argv[1], "wb").write(data)
PY

parec --device="$sink.monitor" --format=s16le --rate=44100 --channels=2 --raw \
    --latency-msec=20 >"$work/run/recorded.raw" 2>"$work/parec.log" &
pids+=($!)

echo "== starting sylmor.exe"
(cd "$work/run" && exec wine "$exe") >"$work/wine.log" 2>&1 &
pids+=($!)
wine "$helper" wait "Sylmor 1.0" 30 || { echo "windows-e2e: the main window did not appear" >&2; exit 1; }
sleep 1

shoot() {  # caption, picture
    local rect
    rect=$(wine "$helper" rect "$1")
    read -r x y w h <<<"$rect"
    import -window root -crop "${w}x${h}+${x}+${y}" +repage "$2"
    echo "   $2 (${w}x${h})"
}

desktop=$(xdotool search --name "Wine desktop" | head -1)
xdotool windowfocus --sync "$desktop" 2>/dev/null || true

if [ "$pictures" = 1 ]; then
    echo "== pictures"
    shoot "Sylmor 1.0" "$root/docs/windows-main-window.png"
    wine "$helper" post "Sylmor 1.0" 0x0112 16           # WM_SYSCOMMAND, the About entry
    wine "$helper" wait "O Sylmoru" 10
    sleep 0.5
    shoot "O Sylmoru" "$root/docs/windows-about-box.png"
    xdotool key Escape
    sleep 0.5
    wine "$helper" post "Sylmor 1.0" 0x0111 1058         # WM_COMMAND, "Ustawienia"
    wine "$helper" wait "Zakresy suwaków" 10
    sleep 0.5
    shoot "Zakresy suwaków" "$root/docs/windows-ranges-dialog.png"
    xdotool key Escape
    sleep 0.5
fi

text() {  # control id: its text in the main window
    wine "$helper" text "Sylmor 1.0" "$1" | tr -d '\r'
}
expect() {  # what, wanted, got
    [ "$2" = "$3" ] || { echo "windows-e2e: $1 is \"$3\", not \"$2\"" >&2; exit 1; }
}

echo "== PLAY (Enter) for 2 s, STOP, PLAY again for 2 s, then Esc"
xdotool key Return
sleep 2.3
expect "the status while playing" "Gram !!!" "$(text 1008)"
remaining=$(text 1082)
case "$remaining" in
    00:58 | 00:57) ;;
    *) echo "windows-e2e: after two seconds the countdown shows $remaining" >&2; exit 1 ;;
esac
wine "$helper" post "Sylmor 1.0" 0x0111 1005    # WM_COMMAND, "STOP"
sleep 1
expect "the status after STOP" "Nie gram." "$(text 1008)"
expect "the countdown after STOP" "00:00" "$(text 1082)"
xdotool key Return
sleep 1
# The export renders on a thread of its own: the second play must go on
# through it without a gap.
echo "== Eksportuj dźwięk... while it plays"
wine "$helper" post "Sylmor 1.0" 0x0112 48          # WM_SYSCOMMAND, the export entry (IDM_EXPORT)
wine "$helper" wait "Eksportuj dźwięk do pliku" 10 ||
    { echo "windows-e2e: the export's file dialog did not appear" >&2; exit 1; }
sleep 0.5
xdotool type --delay 5 "exported.wav"             # the dialog opens in the folder it runs in
xdotool key Return
for _ in $(seq 100); do [ -f "$work/run/exported.wav" ] && break; sleep 0.1; done
[ -f "$work/run/exported.wav" ] || { echo "windows-e2e: the export wrote no file" >&2; exit 1; }
# The message box has the progress dialog's caption, and on a busy machine
# comes a while after the file: its text is waited for.
message=""
for _ in $(seq 150); do
    message=$(wine "$helper" text "Eksport dźwięku" 65535 2>/dev/null | tr -d '\r' | head -n 1)
    [ "$message" = "Dźwięk zapisany w pliku" ] && break
    sleep 0.2
done
expect "the export's message" "Dźwięk zapisany w pliku" "$message"
xdotool key Return                                   # closes the message box
sleep 1
xdotool key Escape
for _ in $(seq 100); do wine "$helper" rect "Sylmor 1.0" >/dev/null 2>&1 || break; sleep 0.1; done
if wine "$helper" rect "Sylmor 1.0" >/dev/null 2>&1; then
    echo "windows-e2e: Esc did not close the window" >&2
    exit 1
fi
sleep 0.5

"$render" "$work/run/default.syl" "$work/run/rendered.wav" --seconds 5 >/dev/null
"$render" "$work/run/default.syl" "$work/run/whole.wav" >/dev/null

# The export is the programme's whole minute, as the renderer writes it but
# for the last bits of the other runtime's sine.
python3 - "$work/run/exported.wav" "$work/run/whole.wav" <<'PY'
import array, sys, wave
def read(path):
    with wave.open(path) as w:
        assert (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (2, 2, 44100), path
        return array.array("h", w.readframes(w.getnframes()))
exported, whole = read(sys.argv[1]), read(sys.argv[2])
if len(exported) != len(whole):
    sys.exit(f"windows-e2e: the export has {len(exported) // 2} frames, not {len(whole) // 2}")
worst = max(abs(a - b) for a, b in zip(exported, whole))
print(f"   export: {len(exported) // 2} frames, differing from the renderer's by at most {worst}")
if worst > 2:
    sys.exit("windows-e2e: the export is not the programme's sound")
PY

python3 - "$work/run/recorded.raw" "$work/run/rendered.wav" <<'PY'
import array, sys, wave
rec = array.array("h", open(sys.argv[1], "rb").read())
with wave.open(sys.argv[2]) as w:
    assert (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (2, 2, 44100)
    ref = array.array("h", w.readframes(w.getnframes()))

# The two plays, each a stretch of sound with silence around it. Each must
# be the programme from its beginning: PLAY starts every voice afresh.
frames = len(rec) // 2
silent = [rec[2 * i] == 0 and rec[2 * i + 1] == 0 for i in range(frames)]
plays, i = [], 0
while i < frames:
    if silent[i]:
        i += 1
        continue
    j, quiet = i, 0
    while j < frames and quiet < 4410:  # a tenth of a second of silence ends a play
        quiet = quiet + 1 if silent[j] else 0
        j += 1
    plays.append((i, j - quiet))
    i = j
if len(plays) != 2:
    sys.exit(f"windows-e2e: {len(plays)} stretches of sound were recorded, not the two plays")

ref_bytes = ref.tobytes()
for n, (begin, end) in enumerate(plays, 1):
    # The recording may join a stream a few frames in: find where its first
    # sound sits in the rendering, bit for bit.
    probe = rec[2 * begin:2 * begin + 64].tobytes()
    at = ref_bytes.find(probe)
    while at >= 0 and at % 4:
        at = ref_bytes.find(probe, at + 1)
    if not 0 <= at < 44100 * 4:
        sys.exit(f"windows-e2e: play {n} does not begin like the programme")
    f0 = at // 4
    count = min(end - begin, len(ref) // 2 - f0)
    diffs = [abs(rec[2 * begin + k] - ref[2 * f0 + k]) for k in range(2 * count)]
    differing = sum(1 for d in diffs if d)
    worst = max(diffs) if diffs else 0
    print(f"   play {n}: {count} frames ({count / 44100:.2f} s) from frame {f0} of the rendering on: "
          f"{differing} of {2 * count} samples differ, by at most {worst}")
    if count < 44100:
        sys.exit(f"windows-e2e: play {n} lasted less than a second")
    if worst > 2:
        sys.exit(f"windows-e2e: play {n} is not the programme's sound")
PY
echo "== windows-e2e passed"
