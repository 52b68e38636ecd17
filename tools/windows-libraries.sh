#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The libraries the Windows program carries inside it, cross-built as static
# i686-w64-mingw32 libraries from Debian's own source packages (apt-get
# source): libsndfile over the codecs libogg, libvorbis, libopus, libFLAC,
# LAME and mpg123, and libsoxr for the 48 kHz of Opus. Sourced by
# tools/windows-build.sh, or run alone to fill the cache.
#
# Each library is kept outside the checkout, in
# ${SYLMOR_WIN32_CACHE:-/var/cache/sylmor/win32}/PACKAGE_VERSION-RECIPE/,
# where VERSION is the Debian source version and RECIPE a digest of how it is
# built (this script's steps for it, the compiler, the toolchain file and the
# entries it is built against), so that a second clone on the machine takes
# it as it is, and a change of version or recipe builds it afresh. An entry is
# built in a temporary folder beside it and renamed into place once whole; a
# folder without the mark of completion is built again. Folders of other
# versions or recipes stay until removed by hand.
#
# Every entry holds include/ and lib/ as the library installs them,
# share/licenses/PACKAGE/ with its licence and Debian's copyright file under
# the names the Windows packages give them, and share/source/PACKAGE/ with
# Debian's source package it was built from. win32_libraries sets
# win32_prefixes to the entries, in the order they are built.
set -euo pipefail

win32_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
win32_toolchain=$win32_root/cmake/mingw-i686.cmake
win32_triple=i686-w64-mingw32
win32_cc=$win32_triple-gcc-posix
# As the toolchain file builds: SSE2 arithmetic, not x87.
win32_cflags="-O2 -msse2 -mfpmath=sse"
win32_jobs=${SYLMOR_WIN32_JOBS:-$(nproc)}
win32_sudo=()
[ "$(id -u)" -eq 0 ] || win32_sudo=(sudo)

win32_cache_folder()
{
    local wanted=${SYLMOR_WIN32_CACHE:-/var/cache/sylmor/win32}
    if mkdir -p "$wanted" 2>/dev/null && [ -w "$wanted" ]; then
        echo "$wanted"
    elif [ -z "${SYLMOR_WIN32_CACHE:-}" ]; then
        # An ordinary user cannot write /var/cache.
        wanted=${XDG_CACHE_HOME:-$HOME/.cache}/sylmor/win32
        mkdir -p "$wanted" && echo "$wanted"
    else
        echo "windows-libraries: cannot write the cache $wanted" >&2
        return 1
    fi
}

win32_deb_src()
{
    apt-cache showsrc libsndfile 2>/dev/null | grep -q '^Package: libsndfile$' && return 0
    echo "== adding Debian's source archive (deb-src), for apt-get source" >&2
    local codename
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    "${win32_sudo[@]}" tee /etc/apt/sources.list.d/sylmor-deb-src.sources >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $codename-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    "${win32_sudo[@]}" apt-get update -qq
}

# The version apt-get source takes: the candidate among the archive's.
win32_source_version()
{
    apt-cache showsrc "$1" 2>/dev/null |
        awk -v p="$1" '/^Package: /{ok = ($2 == p)} ok && /^Version: /{print $2}' |
        sort -V | tail -n 1
}

# Fetches PACKAGE=VERSION into FOLDER and prints the unpacked tree. Should
# apt-get fail to unpack (a mirror may lack an upstream signature the .dsc
# names), the files it did fetch are checked against the .dsc's SHA-256 sums
# and unpacked as dpkg-source would: the upstream tarball, debian/, and the
# patches of debian/patches/series.
win32_fetch_source()
{
    local package=$1 version=$2 folder=$3 tree dsc
    (cd "$folder" && apt-get source -qq "$package=$version" >/dev/null 2>&1) || true
    tree=$(find "$folder" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n 1)
    if [ -n "$tree" ]; then
        echo "$tree"
        return 0
    fi
    dsc=$(find "$folder" -maxdepth 1 -name "${package}_*.dsc" | head -n 1)
    [ -n "$dsc" ] || { echo "apt-get source $package gave nothing" >&2; return 1; }
    local orig="" debian="" sum size name
    while read -r sum size name; do
        case "$name" in
            *.asc) continue ;;
            *.orig.tar.*) orig=$name ;;
            *.debian.tar.*) debian=$name ;;
        esac
        [ -f "$folder/$name" ] || { echo "$name of $package is missing" >&2; return 1; }
        echo "$sum  $folder/$name" | sha256sum -c --quiet - ||
            { echo "$name of $package does not match its .dsc" >&2; return 1; }
    done < <(awk '/^Checksums-Sha256:/{on = 1; next} /^[^ ]/{on = 0} on && NF == 3' "$dsc")
    [ -n "$orig" ] && [ -n "$debian" ] || { echo "$dsc is not a 3.0 (quilt) source" >&2; return 1; }
    local upstream=${version#*:}
    tree=$folder/$package-${upstream%-*}
    mkdir -p "$tree"
    tar -xf "$folder/$orig" -C "$tree" --strip-components=1
    tar -xf "$folder/$debian" -C "$tree"
    if [ -f "$tree/debian/patches/series" ]; then
        local patch
        while read -r patch _; do
            case "$patch" in '' | '#'*) continue ;; esac
            patch -d "$tree" -p1 -s -N <"$tree/debian/patches/$patch" >&2
        done <"$tree/debian/patches/series"
    fi
    echo "$tree"
}

win32_cmake()
{
    local src=$1 build=$2 prefix=$3
    shift 3
    local deps
    deps=$(IFS=';' && echo "${win32_deps[*]:-}")
    PKG_CONFIG_LIBDIR=$win32_pkgconfig cmake -S "$src" -B "$build" \
        -DCMAKE_TOOLCHAIN_FILE="$win32_toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
        -DCMAKE_PREFIX_PATH="$deps" -DSYLMOR_MINGW_PREFIX="$deps" \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF -Wno-dev --no-warn-unused-cli "$@" >>"$win32_log" 2>&1
    cmake --build "$build" -j "$win32_jobs" >>"$win32_log" 2>&1
    DESTDIR=$win32_dest cmake --install "$build" >>"$win32_log" 2>&1
}

win32_autotools()
{
    local src=$1 build=$2 prefix=$3
    shift 3
    mkdir -p "$build"
    (cd "$build" && PKG_CONFIG_LIBDIR=$win32_pkgconfig "$src/configure" --host=$win32_triple \
        --prefix="$prefix" --enable-static --disable-shared CC="$win32_cc" \
        CFLAGS="$win32_cflags" "$@" >>"$win32_log" 2>&1)
    make -C "$build" -j "$win32_jobs" >>"$win32_log" 2>&1
    make -C "$build" install DESTDIR="$win32_dest" >>"$win32_log" 2>&1
}

# A CMake package for a library built without one (Opus, LAME, mpg123),
# under the target name that libsndfile's exported target asks for.
win32_cmake_package()
{
    local prefix=$1 package=$2 target=$3 library=$4 links=${5:-}
    local folder=$win32_dest$prefix/lib/cmake/$package
    mkdir -p "$folder"
    cat >"$folder/${package}Config.cmake" <<EOF
# Written by tools/windows-libraries.sh: the static library as one target.
if(NOT TARGET $target)
    get_filename_component(_root "\${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
    add_library($target STATIC IMPORTED)
    set_target_properties($target PROPERTIES
        IMPORTED_LOCATION "\${_root}/lib/$library"
        INTERFACE_INCLUDE_DIRECTORIES "\${_root}/include"
        INTERFACE_LINK_LIBRARIES "$links")
    unset(_root)
endif()
EOF
}

# How each package is built, from its unpacked tree ($1) in $2 for prefix $3.
win32_recipe_libogg() { win32_cmake "$1" "$2" "$3" -DINSTALL_DOCS=OFF; }
win32_recipe_libvorbis() { win32_cmake "$1" "$2" "$3"; }
win32_recipe_opus()
{
    # Through its configure script, as Debian builds it (the release's CMake
    # files lack one of theirs), with Debian's custom modes; neither stack
    # protector nor fortified calls, which would need libssp in every program
    # that links it (configure adds fortification unless it is defined).
    win32_autotools "$1" "$2" "$3" --enable-custom-modes --disable-stack-protector \
        --disable-doc --disable-extra-programs CPPFLAGS=-D_FORTIFY_SOURCE=0
    win32_cmake_package "$3" Opus Opus::opus libopus.a
}
win32_recipe_flac()
{
    win32_cmake "$1" "$2" "$3" -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
        -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON -DWITH_STACK_PROTECTOR=OFF \
        -DWITH_FORTIFY_SOURCE=OFF
}
win32_recipe_lame()
{
    win32_autotools "$1" "$2" "$3" --disable-frontend --disable-gtktest --disable-decoder
    win32_cmake_package "$3" mp3lame mp3lame::mp3lame libmp3lame.a
}
win32_recipe_mpg123()
{
    # The library is what libsndfile reads MP3 with; it asks Windows' shlwapi
    # for its paths. No network streams or output modules for the programs.
    win32_autotools "$1" "$2" "$3" --disable-modules --disable-network --with-audio=dummy
    win32_cmake_package "$3" MPG123 MPG123::libmpg123 libmpg123.a shlwapi
}
win32_recipe_libsoxr()
{
    win32_cmake "$1" "$2" "$3" -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DWITH_OPENMP=OFF \
        -DWITH_LSR_BINDINGS=OFF
}
win32_recipe_libsndfile()
{
    # Every codec, found as the CMake packages the libraries above install.
    win32_cmake "$1" "$2" "$3" -DCMAKE_FIND_PACKAGE_PREFER_CONFIG=ON \
        -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=ON -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
        -DENABLE_CPACK=OFF -DINSTALL_PKGCONFIG_MODULE=OFF
}

# PACKAGE:LICENCE-FILE:NAME-IN-THE-PACKAGES; the Debian copyright file goes
# beside it as PACKAGE'S-NAME-copyright.txt.
win32_licences=(
    "libogg:COPYING:libogg-BSD-3-Clause.txt"
    "libvorbis:COPYING:libvorbis-BSD-3-Clause.txt"
    "opus:COPYING:libopus-BSD-3-Clause.txt"
    "flac:COPYING.Xiph:libFLAC-BSD-3-Clause.txt"
    "lame:COPYING:lame-LGPL-2.txt"
    "mpg123:COPYING:mpg123-LGPL-2.1.txt"
    "libsoxr:COPYING.LGPL:libsoxr-LGPL-2.1.txt"
    "libsndfile:COPYING:libsndfile-LGPL-2.1.txt"
)

# Builds PACKAGE into the cache unless it is there, against the entries of
# the packages named after it; appends its entry to win32_prefixes.
win32_library()
{
    local package=$1 version digest key entry dep
    shift
    local deps=()
    for dep in "$@"; do
        deps+=("${win32_entries[$dep]}")
    done
    version=$(win32_source_version "$package")
    [ -n "$version" ] || { echo "apt-cache knows no source package $package" >&2; return 1; }
    digest=$( {
        declare -f "win32_recipe_$package" win32_cmake win32_autotools win32_cmake_package
        echo "$win32_cflags"
        cat "$win32_toolchain"
        "$win32_cc" --version | head -n 1
        printf '%s\n' "${win32_licences[@]}" "${deps[@]}"
    } | sha256sum | cut -c 1-12)
    key=${package}_${version//:/%3a}-$digest
    entry=$win32_cache/$key
    if [ ! -f "$entry/.complete" ]; then
        echo "== $package $version for $win32_triple from Debian's source ($entry)" >&2
        local started=$SECONDS work src
        rm -rf "$entry"
        work=$(mktemp -d "$win32_cache/.$key.XXXXXX")
        win32_work=$work
        win32_log=$work/log
        mkdir -p "$work/source"
        src=$(win32_fetch_source "$package" "$version" "$work/source")
        win32_dest=$work/dest
        win32_deps=("${deps[@]}")
        win32_pkgconfig=$(printf '%s/lib/pkgconfig:' "${deps[@]}")
        win32_pkgconfig=${win32_pkgconfig%:}
        "win32_recipe_$package" "$src" "$work/build" "$entry"
        local staged=$win32_dest$entry line file name
        local licences=$staged/share/licenses/$package sources=$staged/share/source/$package
        mkdir -p "$licences" "$sources"
        for line in "${win32_licences[@]}"; do
            IFS=: read -r name file line <<<"$line"
            [ "$name" = "$package" ] || continue
            cp "$src/$file" "$licences/$line"
            cp "$src/debian/copyright" "$licences/${line%%-*}-copyright.txt"
        done
        find "$work/source" -maxdepth 1 -type f \( -name '*.dsc' -o -name '*.tar.*' \) \
            -exec cp {} "$sources/" \;
        echo "$package $version" >"$staged/.complete"
        # Another build that finished first keeps its entry.
        mv -T "$staged" "$entry" 2>/dev/null || [ -f "$entry/.complete" ]
        rm -rf "$work"
        win32_work=
        echo "== $package: $((SECONDS - started)) s" >&2
    fi
    win32_entries[$package]=$entry
    win32_prefixes+=("$entry")
}

# A failed build shows the end of its log and leaves no temporary behind.
win32_failed()
{
    [ -n "${win32_work:-}" ] || return 0
    [ ! -f "$win32_work/log" ] || tail -n 40 "$win32_work/log" >&2
    rm -rf "$win32_work"
}

win32_libraries()
{
    win32_cache=$(win32_cache_folder)
    win32_deb_src
    win32_prefixes=()
    declare -gA win32_entries=()
    win32_work=
    trap win32_failed EXIT
    win32_library libogg
    win32_library libvorbis libogg
    win32_library opus
    win32_library flac libogg
    win32_library lame
    win32_library mpg123
    win32_library libsoxr
    win32_library libsndfile libogg libvorbis opus flac lame mpg123
    trap - EXIT
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    win32_libraries
    printf '%s\n' "${win32_prefixes[@]}"
fi
