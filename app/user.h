// The viewer's part in the user's data (app/user.cpp): its options and their loading.
#pragma once

#include <string>
#include <vector>

#include "abplot/abplot.h"
#include "app/shell.h"
#include "input/input.h"

// Takes --space, --profile, --measurements, --spectra, --percent, --emission and --solid
// with their values out of argv, leaving the other arguments in order for GLUT; false
// with a message for a missing value.
bool take_user_options(int& argc, char** argv, InputOptions& o, std::string& error);

// Takes --overlay LIST, --wire NAME and --model none with their values out of argv (the
// spaces outlined over every diagram, the second solid of the CIELAB view, no solid shown
// first, as gamutxy-render takes them);
// then refuses any argument left that begins with "--" (GLUT's own options begin with one
// dash). False with a message for a wrong or missing value or an unknown option.
struct ViewExtras {
    std::vector<int> overlay;
    std::string wire;
    bool no_solid = false; // --model none
    int view_space = -1;    // --view: the solid in three dimensions in that space at start-up
    double peak = 0;        // --peak: the absolute spaces' white, cd/m2 (0: as at load)
    bool given = false;
};
bool take_view_options(int& argc, char** argv, ViewExtras& v, std::string& error);
// Uses them (after use_user_options: --wire may name a user's gamut); --wire, --view and
// --peak extend the run, for the CIELAB view, and --model none for key 0.
bool use_view_options(const ViewExtras& v, std::string& error);

// Reads what the options name (after prepare) and sets them up for the frames: outlines
// and points over each frame, the solid as model 6 (shown first), and the run extended.
// False with the reader's message.
bool use_user_options(const InputOptions& o, std::string& error);

// Takes --slice, --rings and --intersection with their values out of argv, leaving the
// other arguments in order; false with a message for a wrong value, and for --size (the
// window is 800 x 600; gamutxy-render writes other sizes).
bool take_picture_options(int& argc, char** argv, PictureRequest& r, std::string& error);

// Makes the picture asked for (after use_user_options, with the user's gamuts) and shows
// it first, with key R to the diagram and back; nothing for no request. False with the
// message of a name that names nothing.
bool use_picture(const PictureRequest& r, std::string& error);
