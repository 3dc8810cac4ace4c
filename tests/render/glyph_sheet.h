// A frame that shows every byte of GLUT_BITMAP_9_BY_15 and the edge cases of bitmap
// text, drawn only through the GL and GLUT calls the viewer itself uses.
//
// The same code is linked twice: against softgl by test_text, and against the system's
// GL and GLUT by glyph_sheet_window, whose window is the golden picture
// data/glyph-sheet-window.png. To record it again (Xvfb, xdotool, xwd, ImageMagick):
//
//     Xvfb :57 -screen 0 1280x1024x24 &
//     export DISPLAY=:57
//     LIBGL_ALWAYS_SOFTWARE=1 build/tests/glyph_sheet_window &
//     xwd -id $(xdotool search --name "gamutxy glyph sheet") -silent |
//         convert xwd:- png24:tests/render/data/glyph-sheet-window.png
#pragma once

// Display callback: the viewer's background, then
// - every value 0..255 alone at its own raster position, 32 to a row of 20-pixel cells
//   (byte c at column 20 (c % 32), baseline 20 + 20 (c / 32));
// - 0..255 in four runs of 64 from one raster position each, then '|', so that each
//   byte's advance shows in where the following ones land;
// - text cut by the right, top and bottom edges, from a raster position outside the
//   window, and the values -1, 256 and 321, which GLUT does not take.
void draw_glyph_sheet();
