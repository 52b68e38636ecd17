#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command N times with every core kept busy, and counts the passes:
#   bench/busy.sh N command [arguments...]
# The load is `stress -c <cores>` when it is installed, else a shell loop per
# core; it ends with the script. Exit status 0 only when every run passed.
set -u

[ $# -ge 2 ] || { echo "usage: $0 N command [arguments...]" >&2; exit 2; }
runs=$1
shift
cores=$(nproc)

load=()
stop_load() {
    local p
    for p in "${load[@]}"; do
        kill -TERM -- "-$p" 2>/dev/null || kill -TERM "$p" 2>/dev/null
    done
    wait 2>/dev/null
}
trap stop_load EXIT
trap 'exit 130' INT TERM

# Each load leads a process group of its own, so that it goes down whole.
if command -v stress >/dev/null; then
    setsid stress -c "$cores" >/dev/null 2>&1 &
    load+=($!)
else
    for _ in $(seq "$cores"); do
        setsid bash -c 'while :; do :; done' &
        load+=($!)
    done
fi
sleep 1
echo "busy: $cores cores loaded; load average $(cut -d' ' -f1 /proc/loadavg)"

passed=0
for i in $(seq "$runs"); do
    if "$@" >"/tmp/busy-$$-$i.log" 2>&1; then
        passed=$((passed + 1))
        rm -f "/tmp/busy-$$-$i.log"
        echo "run $i: passed (load $(cut -d' ' -f1 /proc/loadavg))"
    else
        echo "run $i: FAILED, output in /tmp/busy-$$-$i.log"
    fi
done
echo "busy: $passed of $runs passed with $cores cores busy"
[ "$passed" -eq "$runs" ]
