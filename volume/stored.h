// The reference maps the build computed (volume/store.cpp writes them): a map's `first`
// (lightness_cells * hue_cells + 1 indices) and its chroma pairs, on the default grid.
#pragma once

#include <cstddef>

struct StoredMap {
    const int* first;
    const double* chroma;
    std::size_t chroma_count;
};
extern const StoredMap stored_optimal_d50, stored_pointer;
extern const bool stored_maps; // false in a build that stores none (the web page's)
