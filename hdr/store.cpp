// hdr_store FILE.cpp: writes the built-in references' volumes and their shares of one
// another under the default options, as C++ tables (every double as a hexadecimal
// literal, so it reads back to the same bits). gamutxy-report then prints the default HDR
// table without refining five surfaces and mapping them.
#include <cstdio>

#include "fileout/fileout.h"
#include "hdr/hdr.h"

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
    const HdrFigures f = hdr_figures(refs, refs, HdrOptions{});
    std::string out = "// Written by hdr_store at build time: do not edit.\n"
                      "#include \"hdr/stored.h\"\n\nconst StoredHdr stored_hdr[] = {\n";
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
        out += "}},\n";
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
