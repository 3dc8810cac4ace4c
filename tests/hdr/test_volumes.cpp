// Volumes of HDR displays.
#include <gtest/gtest.h>

#include "hdr/hdr.h"
