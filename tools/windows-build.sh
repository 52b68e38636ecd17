#!/usr/bin/env bash
# Builds the 32-bit Windows program (build-win32/app/sylmor.exe), its
# installer and zip (build-win32/sylmor-VERSION-setup.exe, -win32.zip) with
# Debian's mingw-w64 and NSIS, and runs the tests as Windows programs under
# Wine. Installs what is missing first: the cross compiler, NSIS, Wine with
# its 32-bit part, and the GoogleTest sources, which are built here with the
# cross compiler.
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

packages=(cmake make g++ g++-mingw-w64-i686-posix binutils-mingw-w64-i686 googletest wine wine32 nsis)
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

echo "== building ($build)"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DGTest_DIR="$gtest/install/lib/cmake/GTest" >/dev/null
cmake --build "$build" -j "$jobs"

if [ "$mode" = test ]; then
    echo "== tests under Wine"
    ctest --test-dir "$build" --output-on-failure -j "$jobs"

    # The Polish locale gives Wine code page 1250, as on a Polish Windows.
    if ! locale -a 2>/dev/null | grep -qi '^pl_PL.utf-\?8$'; then
        "${sudo[@]}" localedef -i pl_PL -f UTF-8 pl_PL.UTF-8 || true
    fi
    if [ -x build/tools/sylmor-render ]; then
        echo "== end to end under Wine"
        tools/windows-e2e.sh
    else
        echo "== end to end skipped: build/tools/sylmor-render is missing (./setup.sh test builds it)"
    fi
    echo "== installer under Wine"
    tools/windows-installer-test.sh
fi
