// The built-in references' figures the build computed (hdr/store.cpp writes them) with the
// default options: each one's volumes, the share of every reference inside it, in the
// order of hdr_reference_keys, and its ICtCp map (itp_map).
#pragma once

#include <cstddef>

struct StoredHdr {
    const char* key;
    double volume[5]; // hdr_space_count
    int levels;
    double covers[5]; // [reference]
    // The map: intensity_cells * hue_cells + 1 indices, and its chroma pairs.
    const int* map_first;
    const double* map_chroma;
    std::size_t map_chroma_count;
};
extern const StoredHdr stored_hdr[];
extern const int stored_hdr_count; // 0 in a build that stores none
