// The 9 x 15 fixed font of GLUT_BITMAP_9_BY_15, as softgl draws it.
//
// The rows are generated at build time by fontgen from the X11 misc-fixed 9x15
// ISO 8859-1 font (Debian package xfonts-base), so nothing reads a font at run time.
// Every byte has a cell; a byte the font has no glyph for (127..159) has an empty
// cell, so it draws nothing but still moves the raster position on, as in GLUT.
#pragma once

#include <cstdint>

namespace softgl {

constexpr int glyph_width = 9;   // every cell, and the advance of every character
constexpr int glyph_height = 15; // rows per cell: 12 above the baseline, 3 below
constexpr int glyph_ascent = 12;

// glyph_rows[c][r]: row r, counted from the top, of the cell of byte c; bit 8 is the
// leftmost column and bit 0 the rightmost.
extern const std::uint16_t glyph_rows[256][glyph_height];

} // namespace softgl
