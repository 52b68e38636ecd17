#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installer as a user runs it, silently, in a Wine prefix made
# afresh for it (on Wine's null display, so no X server is needed): after
# /S the program, its examples, the Start-menu entry, the three file types
# and the entry in "Add or remove programs" are there, and opening an example
# programme, an example sequence or a range file starts the program with it;
# after the
# uninstaller's /S all of it is gone. Also looks into the zip.
#
#   tools/windows-installer-test.sh        (after tools/windows-build.sh build)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/build-win32
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
setup=$build/sylmor-$version-setup.exe
zip=$build/sylmor-$version-win32.zip
helper=$build/wine-window.exe
for f in "$setup" "$zip" "$helper"; do
    [ -f "$f" ] || { echo "windows-installer-test: $f is missing" >&2; exit 2; }
done

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

work=$build/installer-test
rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() { wineserver -k 2>/dev/null || true; }
trap cleanup EXIT

echo "== Wine prefix ($WINEPREFIX)"
wineboot -i >/dev/null 2>&1 || true
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
wineserver -w

drive=$WINEPREFIX/drive_c
dir="$drive/Program Files/Sylmor"
winDir='C:\Program Files\Sylmor'
menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Sylmor.lnk"
keys=('HKLM\Software\Classes\.syl' 'HKLM\Software\Classes\Sylmor.Programme'
      'HKLM\Software\Classes\.rng' 'HKLM\Software\Classes\Sylmor.Ranges'
      'HKLM\Software\Classes\.sylseq' 'HKLM\Software\Classes\Sylmor.Sequence'
      'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sylmor')
value() {  # key [value name]: the data, or nothing
    local args=(/ve)
    [ $# -gt 1 ] && args=(/v "$2")
    wine reg query "$1" "${args[@]}" 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *[^ ]* *REG_[A-Z_]* *//p' | head -1
}

echo "== installing silently"
cp "$setup" "$work/"
(cd "$work" && wine "$(basename "$setup")" /S)
wineserver -w
examples=$(cmake -E tar tf "$zip" | sed -n 's|^[^/]*/programy/\(.*\.syl\)$|\1|p' | sort)
sequences=$(cmake -E tar tf "$zip" | sed -n 's|^[^/]*/programy/\(.*\.sylseq\)$|\1|p' | sort)
for f in sylmor.exe LICENSE.txt uninstall.exe; do
    [ -f "$dir/$f" ] || fail "not installed: $f"
done
[ -n "$examples" ] || fail "no example programmes in the zip"
for f in $examples; do
    [ "$(stat -c %s "$dir/programy/$f" 2>/dev/null)" = 300 ] || fail "example $f not installed"
done
[ -n "$sequences" ] || fail "no example sequences in the zip"
for f in $sequences; do
    [ -s "$dir/programy/$f" ] || fail "example $f not installed"
done
# Every bundled library's licence and the sources, in the zip and installed.
licences=(README.txt libsndfile-LGPL-2.1.txt libsndfile-copyright.txt
          libFLAC-BSD-3-Clause.txt libFLAC-copyright.txt libogg-BSD-3-Clause.txt libogg-copyright.txt
          libvorbis-BSD-3-Clause.txt libvorbis-copyright.txt libopus-BSD-3-Clause.txt
          libopus-copyright.txt lame-LGPL-2.txt lame-copyright.txt mpg123-LGPL-2.1.txt
          mpg123-copyright.txt libsoxr-LGPL-2.1.txt libsoxr-copyright.txt
          mingw-w64-winpthreads.txt gcc-runtime.txt "sylmor-$version-source.tar.gz")
listing=$(cmake -E tar tf "$zip")
for f in "${licences[@]}"; do
    grep -qx "[^/]*/licencje/$f" <<<"$listing" || fail "the zip has no licencje/$f"
    [ -s "$dir/licencje/$f" ] || fail "not installed: licencje/$f"
done
for package in libsndfile flac libogg libvorbis opus lame mpg123 libsoxr; do
    ls "$dir/licencje/${package}_"*.dsc >/dev/null 2>&1 || fail "$package's source package is not installed"
done
for f in libsndfile-LGPL-2.1.txt mpg123-LGPL-2.1.txt libsoxr-LGPL-2.1.txt; do
    grep -qi 'GNU Lesser General Public License' "$dir/licencje/$f" || fail "$f is not the LGPL"
done
grep -qi 'GNU Library General Public License' "$dir/licencje/lame-LGPL-2.txt" ||
    fail "lame-LGPL-2.txt is not the LGPL 2"
for f in libFLAC libogg libvorbis libopus; do
    grep -qi 'Redistribution and use in source and binary forms' "$dir/licencje/$f-BSD-3-Clause.txt" ||
        fail "$f-BSD-3-Clause.txt is not the BSD licence"
done
sources=$(tar -tzf "$dir/licencje/sylmor-$version-source.tar.gz")
grep -qx "sylmor-$version/CMakeLists.txt" <<<"$sources" ||
    fail "the source archive lacks CMakeLists.txt"
# The executable's manifest (themed controls, DPI awareness) and its icon in
# every size from 16 to 256 px at 32 bits.
python3 - "$dir/sylmor.exe" "$build/win32-resources/sylmor.ico" <<'PYTHON' || fail "sylmor.exe's manifest or icon"
import struct, sys
exe = open(sys.argv[1], "rb").read()
for needle in (b"Microsoft.Windows.Common-Controls", b'version="6.0.0.0"', b"<dpiAware", b"asInvoker"):
    assert needle in exe, needle
ico = open(sys.argv[2], "rb").read()
count = struct.unpack_from("<H", ico, 4)[0]
sizes = set()
for i in range(count):
    w, h, _, _, _, bpp, size, offset = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i)
    assert bpp == 32, bpp
    assert ico[offset:offset + size] in exe, w
    sizes.add(w or 256)
assert {16, 24, 32, 48, 64, 128, 256} <= sizes, sizes
PYTHON
[ -f "$menu" ] || fail "no Start-menu entry"
[ "$(value 'HKLM\Software\Classes\.syl')" = Sylmor.Programme ] || fail ".syl is not Sylmor.Programme"
[ "$(value 'HKLM\Software\Classes\.rng')" = Sylmor.Ranges ] || fail ".rng is not Sylmor.Ranges"
[ "$(value 'HKLM\Software\Classes\.sylseq')" = Sylmor.Sequence ] || fail ".sylseq is not Sylmor.Sequence"
for class in Sylmor.Programme Sylmor.Ranges Sylmor.Sequence; do
    open=$(value "HKLM\\Software\\Classes\\$class\\shell\\open\\command")
    [ "$open" = "\"$winDir\\sylmor.exe\" \"%1\"" ] || fail "$class opens with: $open"
    icon=$(value "HKLM\\Software\\Classes\\$class\\DefaultIcon")
    [ "$icon" = "\"$winDir\\sylmor.exe\",0" ] || fail "$class has the icon: $icon"
done
for pair in .syl=Sylmor.Programme .rng=Sylmor.Ranges .sylseq=Sylmor.Sequence; do
    wine reg query "HKLM\\Software\\Classes\\${pair%%=*}\\OpenWithProgids" /v "${pair#*=}" >/dev/null 2>&1 ||
        fail "${pair%%=*} does not offer ${pair#*=}"
done
echo "   .syl: $(value 'HKLM\Software\Classes\.syl'), opened by $(value 'HKLM\Software\Classes\Sylmor.Programme\shell\open\command')"
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sylmor'
[ "$(value "$uninstall" DisplayName)" = Sylmor ] || fail "no DisplayName in Add or remove programs"
[ "$(value "$uninstall" DisplayVersion)" = "$version" ] || fail "DisplayVersion: $(value "$uninstall" DisplayVersion)"
[ "$(value "$uninstall" UninstallString)" = "\"$winDir\\uninstall.exe\"" ] ||
    fail "UninstallString: $(value "$uninstall" UninstallString)"

# Opening a file as Explorer does (ShellExecute through the file type).
# Generator 1's carrier box (1059) shows the example's carrier.
if [ -f "$dir/programy/alpha.syl" ]; then
    echo "== opening an example programme"
    wine start "$winDir\\programy\\alpha.syl"
    if wine "$helper" wait "Sylmor 1.0" 30; then
        shown=$(wine "$helper" text "Sylmor 1.0" 1059 | tr -d '\r')
        echo "   generator 1 shows $shown Hz"
        [ "$shown" = 250 ] || fail "alpha.syl opened with generator 1 at '$shown', not 250"
        wine "$helper" post "Sylmor 1.0" 0x0111 2 # WM_COMMAND, IDCANCEL: "Koniec"
    else
        fail "opening alpha.syl started no window"
    fi
    wineserver -w
fi
# A sequence shows its first step, the alpha programme, and its name in the
# title.
if [ -f "$dir/programy/wyciszenie.sylseq" ]; then
    echo "== opening an example sequence"
    wine start "$winDir\\programy\\wyciszenie.sylseq"
    if wine "$helper" wait "Sylmor 1.0 – wyciszenie.sylseq" 30; then
        shown=$(wine "$helper" text "Sylmor 1.0 – wyciszenie.sylseq" 1059 | tr -d '\r')
        echo "   generator 1 shows $shown Hz"
        [ "$shown" = 250 ] || fail "wyciszenie.sylseq opened with generator 1 at '$shown', not 250"
        wine "$helper" post "Sylmor 1.0 – wyciszenie.sylseq" 0x0111 2
    else
        fail "opening wyciszenie.sylseq started no window"
    fi
    wineserver -w
fi
echo "== opening a range file"
python3 - "$drive/users/Public/zakresy.rng" <<'EOF'
import struct, sys
limits = [500.0, 100.0, 0.0, 40.0] + [100.0, 500.0, 0.0, 40.0] * 7
with open(sys.argv[1], "wb") as f:
    f.write(b"Sylmor1\0" + struct.pack("<32d", *limits) + struct.pack("<8b", *[1] * 8))
EOF
wine start 'C:\users\Public\zakresy.rng'
if wine "$helper" wait "Zakresy suwaków" 30; then
    shown=$(wine "$helper" text "Zakresy suwaków" 1066 | tr -d '\r') # generator 1, difference to
    [ "$shown" = 40 ] || fail "zakresy.rng opened with '$shown' as generator 1's top difference, not 40"
    wine "$helper" post "Zakresy suwaków" 0x0111 2
    wine "$helper" wait "Sylmor 1.0" 30 && wine "$helper" post "Sylmor 1.0" 0x0111 2
else
    fail "opening zakresy.rng showed no range settings"
fi
wineserver -w

echo "== uninstalling silently"
wine "$winDir\\uninstall.exe" /S
wineserver -w
# The uninstaller runs from a copy in the temporary folder; wait for it.
for _ in $(seq 50); do [ -e "$dir" ] || break; sleep 0.2; done
[ ! -e "$dir" ] || fail "left behind: $(cd "$dir" && find . -mindepth 1 | tr '\n' ' ')"
[ ! -e "$menu" ] || fail "the Start-menu entry is still there"
for key in "${keys[@]}"; do
    wine reg query "$key" >/dev/null 2>&1 && fail "the key $key is still there"
done

# Another program's .rng (RELAX NG schemas are *.rng too): the installer
# offers Sylmor for it without taking it over, and the uninstaller leaves it
# exactly as it was.
echo "== installing and uninstalling beside another program's .rng"
wine reg add 'HKLM\Software\Classes\.rng' /ve /d Other.Schema /f >/dev/null 2>&1
wine reg add 'HKLM\Software\Classes\.rng' /v 'Content Type' /d application/xml /f >/dev/null 2>&1
wine reg add 'HKLM\Software\Classes\Other.Schema\shell\open\command' /ve /d 'notepad.exe "%1"' /f \
    >/dev/null 2>&1
snapshot() { wine reg query 'HKLM\Software\Classes\.rng' /s 2>&1 | tr -d '\r' || true; }
before=$(snapshot)
(cd "$work" && wine "$(basename "$setup")" /S)
wineserver -w
[ "$(value 'HKLM\Software\Classes\.rng')" = Other.Schema ] ||
    fail "the installer took .rng over: $(value 'HKLM\Software\Classes\.rng')"
wine reg query 'HKLM\Software\Classes\.rng\OpenWithProgids' /v Sylmor.Ranges >/dev/null 2>&1 ||
    fail ".rng does not offer Sylmor.Ranges beside the other program"
[ "$(value 'HKLM\Software\Classes\.syl')" = Sylmor.Programme ] || fail ".syl is not Sylmor.Programme"
wine "$winDir\\uninstall.exe" /S
wineserver -w
for _ in $(seq 50); do [ -e "$dir" ] || break; sleep 0.2; done
after=$(snapshot)
[ "$after" = "$before" ] || fail ".rng after the uninstall differs from before: $(diff <(echo "$before") <(echo "$after"))"
[ "$(value 'HKLM\Software\Classes\Other.Schema\shell\open\command')" = 'notepad.exe "%1"' ] ||
    fail "the other program's class was touched"
wine reg query 'HKLM\Software\Classes\Sylmor.Ranges' >/dev/null 2>&1 && fail "Sylmor.Ranges is still there"

if [ "$failures" -gt 0 ]; then
    echo "windows-installer-test: $failures check(s) failed"
    exit 1
fi
echo "windows-installer-test: installed, opened the three file types, uninstalled; another program's .rng kept"
