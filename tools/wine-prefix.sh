#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The Wine prefix every Windows test runs in, made once: windows on Wine's
# null display driver, so no X server is needed and none is disturbed, and
# Wine's own fonts, so the dialogs get MS Sans Serif as on Windows. Made here
# before any test starts; a prefix that many tests create at once can leave
# one of them crashing.
#
#   wine-prefix.sh PREFIX
set -e
prefix=$1
[ -n "$prefix" ] || { echo "usage: $0 PREFIX" >&2; exit 2; }
[ -f "$prefix/.sylmor-ready" ] && exit 0
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
wineserver -k 2>/dev/null || true  # a server left from an earlier attempt
rm -rf "$prefix"
mkdir -p "$prefix"
# Nothing started here may keep the caller's output open.
wineboot --init </dev/null >/dev/null 2>&1 || true
wineserver -w
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
wineserver -w
cp /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/" 2>/dev/null || true
[ -f "$prefix/system.reg" ] || { echo "wine-prefix: wineboot made no prefix in $prefix" >&2; exit 1; }
touch "$prefix/.sylmor-ready"
