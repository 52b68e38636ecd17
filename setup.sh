#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what a fresh Debian 12 machine lacks, builds, and then either starts
# the program (./setup.sh run), runs every test (./setup.sh test), the
# Windows build's under Wine and the packages' included, or leaves the
# packages in packages/ (./setup.sh package): the Debian package, the Windows
# installer and the Windows zip.
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-run}
case "$mode" in
    run | test | package) ;;
    *) echo "usage: $0 [run|test|package]" >&2; exit 2 ;;
esac

packages=(
    build-essential cmake pkg-config
    libsndfile1-dev libsoxr-dev libflac-dev libxcb1-dev libpulse-dev
    qt6-base-dev qt6-qpa-plugins qt6-translations-l10n fonts-dejavu-core
    dpkg-dev  # dpkg-buildflags: the build takes Debian's hardening flags
)
if [ "$mode" != run ]; then
    # The icons, and what cpack needs for the Debian package's dependencies.
    packages+=(librsvg2-bin file)
fi
if [ "$mode" = test ]; then
    packages+=(
        googletest libgtest-dev libgmock-dev libbenchmark-dev
        sox pulseaudio pulseaudio-utils xvfb xauth xdotool imagemagick
        clang-format
        desktop-file-utils appstream shared-mime-info libglib2.0-bin man-db lintian
    )
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "== installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

jobs=$(nproc)
tests=OFF
[ "$mode" = test ] && tests=ON

echo "== building (build/)"
# Tests and benchmarks need the test packages, so only the test mode builds them.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSYLMOR_BUILD_TESTS=$tests \
    -DSYLMOR_BUILD_BENCH=$tests >/dev/null
cmake --build build -j "$jobs"

if [ "$mode" = run ]; then
    if [ -x build/app/sylmor ]; then
        exec build/app/sylmor
    fi
    exec build/render/sylmor-render --help
fi

# The Debian package from build/, the Windows installer and zip from
# build-win32/, side by side in packages/.
collect_packages() {
    echo "== packages ($(pwd)/packages/)"
    rm -rf build/package-out
    cpack --config build/CPackConfig.cmake -G DEB -B build/package-out >/dev/null
    rm -rf packages
    mkdir packages
    cp build/package-out/sylmor_*.deb build-win32/sylmor-*-setup.exe build-win32/sylmor-*-win32.zip \
        packages/
    ls -l packages
}

if [ "$mode" = package ]; then
    echo "== Windows build (build-win32/)"
    tools/windows-build.sh build
    collect_packages
    exit 0
fi

# One style for every tracked source; a file clang-format would change fails.
echo "== formatting (clang-format)"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

# The core once more with the address and undefined-behaviour sanitizers:
# file contents and slider values come from outside.
echo "== building with sanitizers (build-sanitize/)"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSYLMOR_SANITIZE=ON \
    -DSYLMOR_BUILD_GUI=OFF -DSYLMOR_BUILD_BENCH=OFF >/dev/null
cmake --build build-sanitize -j "$jobs"
echo "== tests with sanitizers"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# The file layer with the thread sanitizer: a save in the window and an
# export on its worker write their files at the same time.
echo "== file layer with the thread sanitizer (build-tsan/)"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DSYLMOR_TSAN=ON -DSYLMOR_BUILD_GUI=OFF \
    -DSYLMOR_BUILD_TOOLS=OFF -DSYLMOR_BUILD_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$jobs" --target files_tests
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/files/files_tests --gtest_brief=1

# Timing depends on the machine and its load, so a missed target is reported
# here and not counted as a failed test.
echo "== benchmarks"
if ! build/bench/sylmor-bench --benchmark_min_time=0.2 --benchmark_color=false; then
    echo "WARNING: a benchmark missed its target (see above)"
fi

# The same program as a 32-bit Windows executable, its tests under Wine, and
# its sound end to end against the renderer built above.
echo "== Windows build and tests (build-win32/)"
tools/windows-build.sh

echo "== tests"
ctest --test-dir build --output-on-failure -j "$jobs"

# What the tests above checked, as ./setup.sh package leaves it.
collect_packages
