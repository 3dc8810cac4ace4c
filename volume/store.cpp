// volume_store FILE.cpp: writes the maps of the two references that are not displays, the
// optimal solid under D50 and Pointer's gamut, on the default grid with Bradford's
// adaptation, as C++ tables (every double as a hexadecimal literal, so it reads back to
// the same bits). The build compiles them into gamutxy-report, which then skips the
// solid's spectral sums and both maps for the volume table's default references.
#include <cstdio>

#include "colorimetry/colorimetry.h"
#include "fileout/fileout.h"
#include "volume/volume.h"

static void put_map(std::string& out, const char* name, const CylinderMap& m)
{
    char line[96];
    out += "static const int " + std::string(name) + "_first[] = {\n";
    for (size_t i = 0; i < m.first.size(); i++) {
        std::snprintf(line, sizeof line, "%d,%s", m.first[i], i % 16 == 15 ? "\n" : "");
        out += line;
    }
    out += "};\nstatic const double " + std::string(name) + "_chroma[] = {\n";
    for (size_t i = 0; i < m.chroma.size(); i++) {
        std::snprintf(line, sizeof line, "%a,%s", m.chroma[i], i % 4 == 3 ? "\n" : "");
        out += line;
    }
    if (m.chroma.empty())
        out += "0.0,";
    std::snprintf(line, sizeof line, "};\nstatic const std::size_t %s_chroma_count = %zu;\n", name,
                  m.chroma.size());
    out += line;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: volume_store FILE.cpp\n");
        return 2;
    }
    set_selection("D50", 2);
    prepare_selection();
    const VolumeOptions o;
    const CylinderMap optimal = optimal_map(optimal_from_tables(), o);
    const CylinderMap pointer = pointer_map(o);
    std::string out = "// Written by volume_store at build time: do not edit.\n"
                      "#include \"volume/stored.h\"\n\n";
    put_map(out, "optimal", optimal);
    put_map(out, "pointer", pointer);
    out += "\nconst StoredMap stored_optimal_d50 = {optimal_first, optimal_chroma, "
           "optimal_chroma_count};\n"
           "const StoredMap stored_pointer = {pointer_first, pointer_chroma, "
           "pointer_chroma_count};\n"
           "const bool stored_maps = true;\n";
    std::string error;
    if (!fileout::write(argv[1], out, error)) {
        std::fprintf(stderr, "volume_store: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
