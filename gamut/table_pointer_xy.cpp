// Pointer's gamut of real surface colours as an outline on the xy diagram, and as a gamut.
// M. R. Pointer, "The gamut of real surface colours", Color Research and Application 5 (3),
// 145-155, 1980; data as distributed by the Munsell Color Science Laboratory
// (PointerData.xls), from ../shared/data/pointer_gamut_xy.csv.
#include <algorithm>

#include "gamut/gamut.h"

// clang-format off
// The boundary's 32 points in order around it (x, y).
const Point2d pointer_xy[pointer_xy_count] = {
    {0.659, 0.316},
    {0.634, 0.351},
    {0.594, 0.391},
    {0.557, 0.427},
    {0.523, 0.462},
    {0.482, 0.491},
    {0.444, 0.515},
    {0.409, 0.546},
    {0.371, 0.558},
    {0.332, 0.573},
    {0.288, 0.584},
    {0.242, 0.576},
    {0.202, 0.53},
    {0.177, 0.454},
    {0.151, 0.389},
    {0.151, 0.33},
    {0.162, 0.295},
    {0.157, 0.266},
    {0.159, 0.245},
    {0.142, 0.214},
    {0.141, 0.195},
    {0.129, 0.168},
    {0.138, 0.141},
    {0.145, 0.129},
    {0.145, 0.106},
    {0.161, 0.094},
    {0.188, 0.084},
    {0.252, 0.104},
    {0.324, 0.127},
    {0.393, 0.165},
    {0.451, 0.199},
    {0.508, 0.226},
};
// clang-format on

const Point2d pointer_white = {0.310056734303928, 0.316145704789204};

Gamut pointer_gamut()
{
    Gamut g;
    g.key = "pointer";
    g.name = "Pointer";
    g.white_name = "SC";
    g.white = pointer_white;
    g.outline.assign(pointer_xy, pointer_xy + pointer_xy_count);
    if (polygon_area(g.outline) < 0) // counter-clockwise, as every outline
        std::reverse(g.outline.begin(), g.outline.end());
    return g;
}
