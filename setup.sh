#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, builds, and then either starts
# the program (./setup.sh run) or runs every test (./setup.sh test), the
# Windows build's under Wine included.
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-run}
case "$mode" in
    run | test) ;;
    *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

packages=(
    build-essential cmake pkg-config
    libsndfile1-dev
    qt6-base-dev qt6-qpa-plugins fonts-dejavu-core libpulse-dev
)
if [ "$mode" = test ]; then
    packages+=(
        googletest libgtest-dev libgmock-dev libbenchmark-dev
        sox pulseaudio pulseaudio-utils xvfb xauth xdotool imagemagick
        clang-format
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
    exec build/tools/sylmor-render --help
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
