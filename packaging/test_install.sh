#!/usr/bin/env bash
# The installed tree and the Debian package, checked the way a user meets them.
#
# Usage: test_install.sh install|package BUILD SOURCE VERSION RENDER PROGRAM...
#   install  `cmake --install BUILD --prefix` an empty folder: the file list, and every
#            program run from there
#   package  cpack's gamutxy_VERSION_amd64.deb: its name, fields and file list, every
#            program run from a temporary root that dpkg-deb -x unpacked, and lintian
#            with no errors
# RENDER is the build tree's gamutxy-render, whose picture the installed one must equal.
set -euo pipefail
mode=$1 build=$2 source=$3 version=$4 render=$5
shift 5
programs=("$@")

tmp=$(mktemp -d "${TMPDIR:-/tmp}/gamutxy-$mode-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Every file (not folder) a full install holds, under the prefix $1.
expected_files() {
    local p
    for p in "${programs[@]}"; do
        echo "$1bin/$p"
        echo "$1share/man/man1/$p.1.gz"
    done
    echo "$1share/applications/gamutxy.desktop"
    echo "$1share/icons/hicolor/256x256/apps/gamutxy.png"
    echo "$1share/doc/gamutxy/README.md"
    echo "$1share/doc/gamutxy/copyright"
    echo "$1share/doc/gamutxy/changelog.gz"
    for p in "$source"/docs/*.png "$source"/docs/*.md; do
        echo "$1share/doc/gamutxy/docs/$(basename "$p")"
    done
}

check_files() { # check_files ACTUAL-LIST-FILE PREFIX
    if ! diff <(expected_files "$2" | sort) <(sort "$1") >"$tmp/files.diff"; then
        fail "the files differ from the expected list (< expected, > found):"
        cat "$tmp/files.diff"
    fi
}

# Each program's --version, and the start-up view from the installed renderer equal to
# the build tree's, byte for byte.
run_programs() { # run_programs BINDIR
    local p out
    for p in "${programs[@]}"; do
        if ! out=$(env -u DISPLAY "$1/$p" --version 2>&1); then
            fail "$1/$p --version exits with $?: $out"
        elif [ "$out" != "$p $version" ]; then
            fail "$1/$p --version prints '$out', not '$p $version'"
        fi
    done
    "$render" --model 3 --diagram triangle --surface -o "$tmp/build.png"
    "$1/gamutxy-render" --model 3 --diagram triangle --surface -o "$tmp/installed.png" ||
        fail "the installed gamutxy-render cannot write a picture"
    cmp -s "$tmp/build.png" "$tmp/installed.png" ||
        fail "the installed gamutxy-render's picture differs from the build tree's"
}

if [ "$mode" = install ]; then
    cmake --install "$build" --prefix "$tmp/root" >"$tmp/install.log" || {
        cat "$tmp/install.log"
        exit 1
    }
    (cd "$tmp/root" && find . ! -type d | sed 's|^\./||') >"$tmp/list"
    check_files "$tmp/list" ""
    run_programs "$tmp/root/bin"
    exit $failed
fi

for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/deps.sh test installs it)"; exit 1; }
done
# Made in a folder of its own, so that it never meets a package run beside it.
(cd "$build" && cpack -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1) || {
    cat "$tmp/cpack.log"
    exit 1
}
deb="$tmp/out/gamutxy_${version}_amd64.deb"
if [ ! -f "$deb" ]; then
    echo "FAIL: no $(basename "$deb"); cpack made:"
    ls "$tmp/out"
    exit 1
fi

for field in "Package: gamutxy" "Version: $version" "Architecture: amd64" "Section: graphics"; do
    [ "$(dpkg-deb -f "$deb" "${field%%: *}")" = "${field#*: }" ] || fail "the field is not '$field'"
done
# The libraries the programs link, as dpkg-shlibdeps names their packages.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libglut3.12 libpng16-16 libstdc++6; do
    [[ ", $depends," == *", $lib "* ]] || fail "Depends '$depends' lacks $lib"
done
[ -n "$(dpkg-deb -f "$deb" Description | sed -n 2p)" ] || fail "no long description"

dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' >"$tmp/list"
check_files "$tmp/list" "usr/"
dpkg-deb -x "$deb" "$tmp/root"
run_programs "$tmp/root/usr/bin"

# No errors; the warnings and notes are shown for whoever reads the log.
status=0
lintian --fail-on error --tag-display-limit 0 "$deb" >"$tmp/lintian.log" 2>&1 || status=$?
grep -v '^running with root' "$tmp/lintian.log" || true
[ $status -eq 0 ] || fail "lintian exits with $status: errors above"
exit $failed
