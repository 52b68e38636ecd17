#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the 32-bit Windows program (build-win32/app/sylmor.exe), its
# installer and zip (build-win32/sylmor-VERSION-setup.exe, -win32.zip) with
# Debian's mingw-w64 and NSIS, and runs the tests as Windows programs under
# Wine. Installs what is missing first: the cross compiler, NSIS, Wine with
# its 32-bit part, and the GoogleTest sources, which are built here with the
# cross compiler, as are libsndfile, its codecs and libsoxr from Debian's own
# source packages (tools/windows-libraries.sh), for the window's export.
#
#   tools/windows-build.sh          build, run the unit tests, play the
#                                   program end to end (tools/windows-e2e.sh)
#                                   and install and uninstall it
#                                   (tools/windows-installer-test.sh)
#   tools/windows-build.sh build    build only
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
mode=${1:-test}
case "$mode" in
    build | test) ;;
    *) echo "usage: $0 [build|test]" >&2; exit 2 ;;
esac

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

packages=(cmake make g++ g++-mingw-w64-i686-posix binutils-mingw-w64-i686 googletest wine wine32 nsis
    dpkg-dev librsvg2-bin imagemagick)
if [ "$mode" = test ]; then
    packages+=(xvfb xauth xdotool pulseaudio pulseaudio-utils imagemagick python3 locales)
fi
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "== adding the i386 architecture (for wine32)"
    "${sudo[@]}" dpkg --add-architecture i386
    "${sudo[@]}" apt-get update -qq
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "== installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

jobs=$(nproc)
build=$root/build-win32
toolchain=$root/cmake/mingw-i686.cmake
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

gtest=$build/googletest
if [ ! -f "$gtest/install/lib/cmake/GTest/GTestConfig.cmake" ]; then
    echo "== GoogleTest for i686-w64-mingw32 ($gtest)"
    cmake -S /usr/src/googletest -B "$gtest/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest/install" -DBUILD_GMOCK=OFF >/dev/null
    cmake --build "$gtest/build" -j "$jobs" --target install >/dev/null
fi

# libsndfile with its codecs and libsoxr, from Debian's own source packages,
# built once per version into a cache outside the checkout
# (tools/windows-libraries.sh); the folder of the earlier build without
# codecs goes.
. tools/windows-libraries.sh
win32_libraries
rm -rf "$build/libsndfile"
prefixes=$(IFS=';' && echo "${win32_prefixes[*]}")

echo "== building ($build)"
# The packages found before may lie in folders of an older recipe: found anew.
cmake -S . -B "$build" -U '*_DIR' -U 'SYLMOR_SOXR_*' \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DGTest_DIR="$gtest/install/lib/cmake/GTest" \
    -DCMAKE_PREFIX_PATH="$prefixes" -DSYLMOR_MINGW_PREFIX="$prefixes" >/dev/null
cmake --build "$build" -j "$jobs"

if [ "$mode" = test ]; then
    echo "== tests under Wine"
    # One Wine server, and one set of Wine's own processes, for the whole run
    # in the prefix the build made. A server that ends with the last program
    # would be started again by every test, and the processes it starts keep
    # that test's output open for a second after it ends.
    prefix=$build/wine-prefix
    sh tools/wine-prefix.sh "$prefix"
    (
        export WINEPREFIX=$prefix
        unset DISPLAY WAYLAND_DISPLAY
        wineserver -k 2>/dev/null || true
        wineserver -p </dev/null >/dev/null 2>&1
        wine "$build/wine-window.exe" hold sylmor-test-desktop </dev/null >/dev/null 2>&1 &
        wine "$build/wine-window.exe" wait sylmor-test-desktop 60 </dev/null >/dev/null 2>&1
    ) || { echo "windows-build: the Wine server for the tests did not start" >&2; exit 1; }
    stop_wineserver() { WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; }
    trap stop_wineserver EXIT
    # All windows share the one server, and tests side by side would take the
    # focus from each other: one at a time.
    # A test that hangs (a lost wake-up under Wine) fails in minutes, not at
    # the end of CI's time.
    ctest --test-dir "$build" --output-on-failure --timeout 300
    stop_wineserver
    trap - EXIT

    # The Polish locale gives Wine code page 1250, as on a Polish Windows.
    if ! locale -a 2>/dev/null | grep -qi '^pl_PL.utf-\?8$'; then
        "${sudo[@]}" localedef -i pl_PL -f UTF-8 pl_PL.UTF-8 || true
    fi
    if [ -x build/render/sylmor-render ]; then
        echo "== end to end under Wine"
        tools/windows-e2e.sh
    else
        echo "== end to end skipped: build/render/sylmor-render is missing (./setup.sh test builds it)"
    fi
    echo "== installer under Wine"
    tools/windows-installer-test.sh
fi
