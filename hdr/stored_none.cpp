// A build without the references' stored figures (the tool that computes them): the HDR
// volume table computes them.
#include "hdr/stored.h"

const StoredHdr stored_hdr[1] = {};
const int stored_hdr_count = 0;
