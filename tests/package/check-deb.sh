#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Unpacks the Debian package into a folder of its own and checks what it
# installs the way the desktop will use it: the menu entry, the AppStream
# data, the file types through a MIME database built from the package alone,
# the icons, both manual pages, the programs, and lintian.
#
#   check-deb.sh PACKAGE.deb APP-ID VERSION
set -uo pipefail
deb=$1 id=$2 version=$3

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

root=$(mktemp -d "${TMPDIR:-/tmp}/sylmor-deb.XXXXXX")
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root/inst" || { echo "FAIL: dpkg -x $deb"; exit 1; }
share=$root/inst/usr/share

# --- control data --------------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = sylmor ] || fail "package name: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version: $(field Version), not $version"
[ "$(basename "$deb")" = "sylmor_${version}_$(dpkg --print-architecture).deb" ] ||
    fail "file name: $(basename "$deb")"
depends=$(field Depends)
for dep in libqt6widgets6 libpulse0 libsndfile1; do
    grep -qw -- "$dep" <<<"$depends" || fail "Depends lacks $dep: $depends"
done
# Qt's Polish button texts are welcome, not needed.
grep -qw -- qt6-translations-l10n <<<"$depends" && fail "Depends holds qt6-translations-l10n: $depends"
[ "$(field Recommends)" = qt6-translations-l10n ] || fail "Recommends: $(field Recommends)"
pass "control: $(field Package) $(field Version); Depends: $depends; Recommends: $(field Recommends)"

# --- programs ----------------------------------------------------------------
for exe in sylmor sylmor-render; do
    path=$root/inst/usr/bin/$exe
    if [ ! -x "$path" ]; then
        fail "usr/bin/$exe is missing"
        continue
    fi
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$path" --version 2>&1)
    [ "$out" = "$exe $version" ] || fail "$exe --version said: $out"
done
pass "programs"

# --- menu entry -----------------------------------------------------------------
desktop=$share/applications/$id.desktop
if out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ]; then
    pass "desktop-file-validate"
else
    fail "desktop-file-validate $desktop: $out"
fi
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Exec)" = "sylmor %f" ] || fail "Exec=$(entry Exec)"
[ "$(entry Icon)" = "$id" ] || fail "Icon=$(entry Icon)"
[ "$(entry Categories)" = "AudioVideo;Audio;" ] || fail "Categories=$(entry Categories)"
for key in 'Name\[pl\]' 'GenericName\[pl\]' 'Comment\[pl\]' GenericName Comment; do
    [ -n "$(entry "$key")" ] || fail "no $key in the desktop entry"
done
types=$(entry MimeType)

# --- AppStream ------------------------------------------------------------------
# AppStream's id is the desktop id in lower case; it names the entry it starts.
component=${id,,}
metainfo=$share/metainfo/$component.metainfo.xml
if out=$(appstreamcli validate --no-net "$metainfo" 2>&1); then
    pass "appstreamcli validate: $(tail -1 <<<"$out")"
else
    fail "appstreamcli validate $metainfo: $out"
fi
out=$(appstreamcli validate-tree --no-net "$root/inst" 2>&1) || fail "appstreamcli validate-tree: $out"
grep -q "<release version=\"$version\"" "$metainfo" || fail "no release $version in $metainfo"
grep -q "<id>$component</id>" "$metainfo" || fail "the component id is not $component"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the component does not launch $id.desktop"
[ "$(entry StartupWMClass)" = sylmor ] || fail "StartupWMClass=$(entry StartupWMClass), not the window's class"

# --- file types -----------------------------------------------------------------
# A database of the package's types and the common ones every desktop has
# (shared-mime-info's own), so that nothing else this machine has installed
# can answer for the package, while the types it meets everywhere can
# compete with its own.
mime=$share/mime
cp /usr/share/mime/packages/freedesktop.org.xml "$mime/packages/" || fail "no freedesktop.org.xml"
if ! XDG_DATA_DIRS=$share update-mime-database "$mime" >/dev/null 2>"$root/update-mime.err" ||
    [ -s "$root/update-mime.err" ]; then
    fail "update-mime-database: $(cat "$root/update-mime.err")"
fi
typeof() {
    XDG_DATA_HOME=$root/home XDG_DATA_DIRS=$share gio info -a standard::content-type "$1" |
        sed -n 's/^ *standard::content-type: //p'
}
programme=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$mime/packages/$id.xml" | head -1)
ranges=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$mime/packages/$id.xml" | sed -n 2p)
sequence=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$mime/packages/$id.xml" | sed -n 3p)
[ "$types" = "$programme;$ranges;$sequence;" ] ||
    fail "desktop MimeType=$types, the package defines $programme, $ranges and $sequence"
files=$root/files
mkdir -p "$files" "$root/home"
example=$(ls "$share/sylmor/programmes/"*.syl | head -1)
cp "$example" "$files/morning"                       # a programme without its extension
head -c 288 "$example" >"$files/old"                  # the legacy programme variant
printf 'Sylmor\0\0' | dd of="$files/old" conv=notrunc status=none
cp "$example" "$files/limits.rng"                     # shares the magic; known by its name
head -c 300 /dev/zero >"$files/zeros.syl"             # known by its name alone
printf 'Sylmor2\0%0292d' 0 >"$files/other"            # a near miss
printf '<?xml version="1.0"?>\n<grammar xmlns="http://relaxng.org/ns/structure/1.0"/>\n' \
    >"$files/schema.rng"                              # the other kind of *.rng
cp "$share/sylmor/programmes/wyciszenie.sylseq" "$files/"  # a sequence, known by its name
while read -r name expected; do
    got=$(typeof "$files/$name")
    if [ "$expected" = "!$programme" ]; then
        [ -n "$got" ] && [ "$got" != "$programme" ] || fail "$name typed as '$got'"
    else
        [ "$got" = "$expected" ] || fail "$name typed as '$got', not $expected"
    fi
done <<EOF_FILES
morning $programme
old $programme
limits.rng $ranges
zeros.syl $programme
other !$programme
schema.rng application/xml
wyciszenie.sylseq $sequence
EOF_FILES
pass "file types: $programme, $ranges, $sequence"

# --- icons ----------------------------------------------------------------------
for size in 16 32 48 64 128 256; do
    png=$share/icons/hicolor/${size}x${size}/apps/$id.png
    if [ ! -f "$png" ]; then
        fail "no ${size}x${size} icon"
        continue
    fi
    read -r w0 w1 w2 w3 h0 h1 h2 h3 < <(od -An -tu1 -j16 -N8 "$png")
    w=$(((w0 << 24) | (w1 << 16) | (w2 << 8) | w3))
    h=$(((h0 << 24) | (h1 << 16) | (h2 << 8) | h3))
    [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is no PNG"
    [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "$png is ${w}x${h}"
done
svg=$share/icons/hicolor/scalable/apps/$id.svg
rsvg-convert -w 16 -h 16 "$svg" >/dev/null 2>&1 || fail "scalable icon $svg does not render"
pass "icons"

# --- manual pages ---------------------------------------------------------------
for page in sylmor sylmor-render; do
    file=$share/man/man1/$page.1.gz
    if [ ! -f "$file" ]; then
        fail "no manual page $page(1)"
        continue
    fi
    warnings=$(LC_ALL=C MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 "$file" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man -l $page.1.gz: $warnings"
    text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$file" 2>/dev/null)
    for section in NAME SYNOPSIS OPTIONS 'EXIT STATUS' FILES EXAMPLES; do
        grep -qx "$section" <<<"$text" || fail "$page(1) has no $section"
    done
    # The examples' folder it names is the one the package fills.
    grep -q "/usr/share/sylmor/programmes/" <<<"$text" || fail "$page(1) does not name /usr/share/sylmor/programmes"
done
[ "$(ls "$share/sylmor/programmes/"*.syl | wc -l)" = 5 ] || fail "not five example programmes"
[ "$(ls "$share/sylmor/programmes/"*.sylseq | wc -l)" = 3 ] || fail "not three example sequences"
pass "manual pages"

# --- documentation --------------------------------------------------------------
doc=$share/doc/sylmor
grep -q '^License: GPL-3.0-or-later' "$doc/copyright" 2>/dev/null || fail "no GPL-3.0-or-later in $doc/copyright"
zcat "$doc/changelog.gz" 2>/dev/null | head -1 | grep -q "^sylmor ($version)" || fail "changelog.gz does not begin with $version"

# --- lintian --------------------------------------------------------------------
if out=$(lintian --fail-on error,warning --display-info "$deb" 2>&1); then
    pass "lintian (no errors, no warnings)"
else
    fail "lintian: $out"
fi
# Built as Debian builds: fortified, with immediate binding; lintian says so
# only among its informational tags.
hardening=$(grep -E 'hardening-' <<<"$out")
[ -z "$hardening" ] || fail "lintian's hardening notes: $hardening"

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
