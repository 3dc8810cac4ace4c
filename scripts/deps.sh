#!/usr/bin/env bash
# Installs, with apt-get, whichever of the packages that building, running and testing
# gamutxy need are missing. Usage: scripts/deps.sh [test|web]
#   test: also what the tests run (Xvfb and X tools, valgrind, the packaging checks, and
#         the web page's toolchain and Chromium)
#   web:  also what the web page is built with (scripts/web.sh)
set -euo pipefail

packages=(cmake make g++ pkg-config freeglut3-dev libgl-dev libgtest-dev libbenchmark-dev
          libpng-dev libfreetype-dev libx11-dev libxtst-dev xfonts-base liblcms2-dev)
# The web page: emscripten (which brings node), and for its test Chromium and npm. They
# are installed without the packages they only recommend, which would double the time.
web_packages=()
case "${1:-}" in
test)
    # dpkg-dev (dpkg-shlibdeps) and file for cpack's Debian package, lintian to check
    # it, groff-base to check the manual pages, python3 to read the report's JSON
    packages+=(xvfb x11-apps xdotool valgrind dpkg-dev file lintian groff-base python3)
    # assimp-utils reads the exported PLY meshes back; npm brings the glTF validator
    packages+=(assimp-utils)
    # clang and its libFuzzer runtime for the fuzz targets; Debian's measurement data
    # (FOGRA39L.ti3) and profiles (icc-profiles-free, colord-data) that the readers'
    # tests use where installed
    packages+=(clang libclang-rt-14-dev icc-profiles-free colord-data)
    web_packages+=(emscripten chromium)
    command -v npm >/dev/null || web_packages+=(npm)
    ;;
web)
    # dpkg-dev: dpkg-source unpacks Little CMS's source for the module (lcms2-source.sh)
    packages+=(dpkg-dev)
    web_packages+=(emscripten)
    ;;
esac

missing_of() {
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
    done
}
mapfile -t missing < <(missing_of "${packages[@]}")
mapfile -t web_missing < <(missing_of "${web_packages[@]}")
if [ ${#missing[@]} -gt 0 ] || [ ${#web_missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]} ${web_missing[*]}"
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    if [ ${#missing[@]} -gt 0 ]; then
        DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
    fi
    if [ ${#web_missing[@]} -gt 0 ]; then
        DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends \
            "${web_missing[@]}" >/dev/null
    fi
fi
