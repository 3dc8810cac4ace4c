// What the user brings, in the pictures: the outlines of their gamuts, the patches of
// their measurement files and the colours of their spectra over any diagram, and a
// gamut's solid seen along the luminance axis in place of a model's.
//
// Used by gamutxy-render, the viewer and the web page alike, after the frame is drawn.
#pragma once

#include <string>
#include <vector>

#include "gamut/gamut.h"
#include "input/input.h"

struct UserData {
    std::vector<Gamut> gamuts;        // outlined, each in a colour of its own, in order
    std::vector<ColourPoint> patches; // measured patches: markers in their display colours
    std::vector<ColourPoint> spectra; // spectra's colours: markers with their labels
    int solid = -1;                   // the gamut whose solid is drawn as model 6, or -1
    bool emission = false;            // the spectra are lights (--emission), not surfaces
    std::vector<std::string> notes;   // what the readers assumed, for standard error
    bool empty() const { return gamuts.empty() && patches.empty() && spectra.empty(); }
};

// Reads what the options name (after the start-up, which sets up the illuminant and
// observer that spectra are seen under) and uses it for the frames; any of them makes the
// run an extended one, as a start-up option does. False with the reader's message.
bool load_user_data(const InputOptions& o, std::string& error);

// The user's data for the frames: set once at start-up. With a solid, model 6 is its
// view, labelled "[6]: NAME" (see display's extra solid).
void use_user_data(const UserData& u);
const UserData& user_data();

// --overlay's list of spaces ("1,4,ntsc,pointer": the numbers 1..5, the spaces' keys
// without regard to case, and pointer for Pointer's outline), each once, in the order
// given; false with the message for a name that names none.
bool parse_overlay_list(const std::string& value, std::vector<int>& list, std::string& error);

// Over the finished frame: the built-in spaces list[0..count-1] outlined (as drawoverlay
// does), then the user's gamuts, patches and spectra, and one legend of every outline's
// name. With no user data this is drawoverlay(list, count), to the pixel. In the CIELAB
// view (lab_view 1) nothing: the view draws the patches itself.
void draw_overlays(const int* list, int count);

// The solid drawn as model 6: g's (a matrix gamut's cube surface on a grid), or none.
// use_user_data calls it.
void use_user_solid(const Gamut* g);

// Whether a colour's chromaticity can be placed on a diagram: X + Y + Z above 1e-6 and
// x, y within 100 of the origin (a measured outlier beyond that would throw its pixel out
// of the range of an int).
bool placeable(double X, double Y, double Z);

// Whether a patch or a surface's spectrum lies beyond the optimal solid of the selected
// light (by more than 1e-6): no surface could have that colour, and its marker says so.
// Never for the spectra of lights. Needs the loci (the viewer's first frame).
bool beyond_optimal(const ColourPoint& c);

// The colour of the user's gamut i in the outlines and the legend when no built-in space is
// outlined before it: outline colour i (in a picture with built-in outlines, the user's
// follow them in the colours after theirs).
void user_colour(int i, int rgb[3]);
