// The solid of a CMYK press from its measured patches.
#include "input/input.h"

bool press_solid(const std::vector<DevicePatch>&, Mesh&, std::string& reason)
{
    reason = "no solid is made from CMYK patches yet";
    return false;
}
