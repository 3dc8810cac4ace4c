#!/usr/bin/env bash
# Unpacks Debian's source of Little CMS 2, the version that liblcms2-dev installs here,
# into DIR and prints the folder it is in (DIR/lcms2-VERSION, as an absolute path). The
# web page's module is built with it by emscripten: Debian ships no such build of the
# library. apt-get checks
# the downloaded files against the archive's signed index, as it checks packages; the
# source index is added beside the binary one when the machine has none.
# Usage: scripts/lcms2-source.sh DIR
set -euo pipefail
dir=$(realpath -m "${1:?usage: scripts/lcms2-source.sh DIR}")
version=$(dpkg-query -W -f='${source:Version}' liblcms2-dev)
upstream=${version%-*}
upstream=${upstream#*:}
folder="$dir/lcms2-$upstream"
if [ -f "$folder/src/cmscnvrt.c" ] && [ "$(cat "$folder/.gamutxy-version" 2>/dev/null)" = "$version" ]; then
    echo "$folder"
    exit 0
fi
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
if ! apt-cache showsrc lcms2 2>/dev/null | grep -q "^Version: $version\$"; then
    # The binary index's entries again as source entries: deb822 files, else one-line ones.
    list=/etc/apt/sources.list.d/gamutxy-deb-src
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
            $sudo_cmd tee "$list.sources" >/dev/null
    else
        grep -h '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
            sed 's/^deb /deb-src /' | $sudo_cmd tee "$list.list" >/dev/null
    fi
    $sudo_cmd apt-get update -qq >&2
fi
mkdir -p "$dir"
rm -rf "$folder"
(cd "$dir" && apt-get source -qq "lcms2=$version" >&2)
echo "$version" > "$folder/.gamutxy-version"
echo "$folder"
