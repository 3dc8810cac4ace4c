#!/usr/bin/env bash
# Builds the web page (the viewer's module with emscripten, with the font table of the
# native build) into build/web/site and serves it on 127.0.0.1, printing the address to
# open. Usage: scripts/web.sh [PORT]   (default 8000)
set -euo pipefail
cd "$(dirname "$0")/.."
port="${1:-8000}"
scripts/deps.sh web
lcms2_source=$(scripts/lcms2-source.sh build/lcms2-source) # built into the module
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 --target softgl >/dev/null # writes the font table
emcmake cmake -S . -B build/web -DGAMUTXY_WEB=ON -DCMAKE_BUILD_TYPE=Release \
      -DGAMUTXY_FONT_TABLE="$PWD/build/generated/softgl/font9x15.cpp" \
      -DGAMUTXY_LCMS2_SOURCE="$lcms2_source" >/dev/null
cmake --build build/web -j2 >/dev/null
exec node web/serve.mjs build/web/site "$port"
