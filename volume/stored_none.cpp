// A build without the stored reference maps (the tool that computes them, the web page's
// module): the volume table computes both.
#include "volume/stored.h"

const StoredMap stored_optimal_d50 = {nullptr, nullptr, 0};
const StoredMap stored_pointer = {nullptr, nullptr, 0};
const bool stored_maps = false;
