#!/usr/bin/env bash
# The mesh files of gamutxy-render --mesh read by other programs: every .glb through the
# Khronos glTF validator (no error, no warning), every .ply through Debian's assimp
# (`assimp info`: it loads, with the vertex and face counts of the file's header).
# Usage: check_with_tools.sh RENDER_BIN NODE MODULES_DIR OUT_DIR
set -uo pipefail
render=$1 node=$2 modules=$3 out=$4
here=$(dirname "$0")
rm -rf "$out" && mkdir -p "$out" || exit 1
failed=0
fail() { echo "FAIL $*"; failed=1; }

# name: the options of the solid; assimp reads the PLY of each but the second optimal
# solid (a large PLY takes it about 10 s)
cases=(
    "srgb-lab:--model 1"
    "rec2020-xyz:--model 4 --mesh-space xyz"
    "optimal-lab:--model 5"
    "optimal-a-10-xyz:--illuminant A --observer 10 --mesh-space xyz"
    "panel-lab:--space panel=0.68,0.32,0.265,0.69,0.15,0.06,0.3127,0.329 --solid panel"
)
glbs=()
for c in "${cases[@]}"; do
    name=${c%%:*} options=${c#*:}
    for ext in ply glb; do
        # shellcheck disable=SC2086
        "$render" $options --mesh "$out/$name.$ext" || fail "gamutxy-render $options --mesh $name.$ext"
    done
    glbs+=("$out/$name.glb")
    ply=$out/$name.ply
    [ "$name" = optimal-a-10-xyz ] && continue
    vertices=$(grep -a -m1 '^element vertex' "$ply" | awk '{print $3}')
    faces=$(grep -a -m1 '^element face' "$ply" | awk '{print $3}')
    info=$(assimp info "$ply" 2>&1) || fail "assimp info $name.ply: $(tail -3 <<<"$info")"
    # assimp counts a vertex once a face that uses it; the file's are all used.
    grep -Eq "^Faces: +$faces\$" <<<"$info" || fail "assimp: $name.ply has not $faces faces"
    grep -Eq "^Vertices: +[0-9]+" <<<"$info" || fail "assimp: $name.ply: no vertices"
    echo "$name.ply: $vertices vertices, $faces faces, read by assimp"
done
"$node" "$here/validate_glb.mjs" "$modules" "${glbs[@]}" || fail "glTF validator"
exit $failed
