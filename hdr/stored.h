// The built-in references' figures the build computed (hdr/store.cpp writes them) with the
// default options: each one's volumes and the share of every reference inside it, in the
// order of hdr_reference_keys.
#pragma once

struct StoredHdr {
    const char* key;
    double volume[5]; // hdr_space_count
    int levels;
    double covers[5]; // [reference]
};
extern const StoredHdr stored_hdr[];
extern const int stored_hdr_count; // 0 in a build that stores none
