// hdr_store FILE.cpp: writes the built-in references' volumes, their shares of one
// another and their ICtCp maps under the default options, as C++ tables (every double as
// a hexadecimal literal, so it reads back to the same bits). gamutxy-report then prints
// the default HDR table without refining five surfaces and mapping them, and a display's
// shares of the references need its own map only.
#include <cstdio>

#include "fileout/fileout.h"
#include "hdr/hdr.h"

static void put_map(std::string& out, size_t i, const CylinderMap& m)
{
    char line[96];
    std::snprintf(line, sizeof line, "static const int map_first_%zu[] = {\n", i);
    out += line;
    for (size_t k = 0; k < m.first.size(); k++) {
        std::snprintf(line, sizeof line, "%d,%s", m.first[k], k % 16 == 15 ? "\n" : "");
        out += line;
    }
    std::snprintf(line, sizeof line, "};\nstatic const double map_chroma_%zu[] = {\n", i);
    out += line;
    for (size_t k = 0; k < m.chroma.size(); k++) {
        std::snprintf(line, sizeof line, "%a,%s", m.chroma[k], k % 4 == 3 ? "\n" : "");
        out += line;
    }
    if (m.chroma.empty())
        out += "0.0,";
    out += "};\n";
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: hdr_store FILE.cpp\n");
        return 2;
    }
    std::vector<HdrDisplay> refs;
    for (const std::string& key : hdr_reference_keys) {
        HdrDisplay d;
        builtin_display(key, d);
        refs.push_back(d);
    }
    const HdrOptions o;
    const HdrFigures f = hdr_figures(refs, refs, o);
    std::string out = "// Written by hdr_store at build time: do not edit.\n"
                      "#include \"hdr/stored.h\"\n\n";
    std::vector<size_t> chroma_counts;
    for (size_t i = 0; i < refs.size(); i++) {
        const CylinderMap m = itp_map(refs[i], o, o.map_levels);
        put_map(out, i, m);
        chroma_counts.push_back(m.chroma.size());
    }
    out += "\nconst StoredHdr stored_hdr[] = {\n";
    char b[128];
    for (size_t i = 0; i < refs.size(); i++) {
        out += "    {\"" + refs[i].key + "\", {";
        for (int s = 0; s < hdr_space_count; s++) {
            std::snprintf(b, sizeof b, "%s%a", s ? ", " : "", f.volumes[i].v[s]);
            out += b;
        }
        std::snprintf(b, sizeof b, "}, %d, {", f.volumes[i].levels);
        out += b;
        for (size_t r = 0; r < refs.size(); r++) {
            std::snprintf(b, sizeof b, "%s%a", r ? ", " : "", f.covers[i][r]);
            out += b;
        }
        std::snprintf(b, sizeof b, "},\n     map_first_%zu, map_chroma_%zu, %zu},\n", i, i,
                      chroma_counts[i]);
        out += b;
    }
    std::snprintf(b, sizeof b, "};\nconst int stored_hdr_count = %zu;\n", refs.size());
    out += b;
    std::string error;
    if (!fileout::write(argv[1], out, error)) {
        std::fprintf(stderr, "hdr_store: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
