// What the slice and the rings share inside abplot: the gamuts they draw, in CIELAB D50.
#pragma once

#include <string>
#include <vector>

#include "abplot/abplot.h"
#include "volume/volume.h"

// A gamut as the pictures draw it: a Gamut with a solid, the optimal solid under D50 or
// Pointer's gamut.
struct PictureGamut {
    enum class Kind { gamut, optimal, pointer } kind = Kind::gamut;
    Gamut gamut;        // for Kind::gamut
    std::string name;   // as printed
    svg::Colour colour; // its curve's colour
};

// The optimal colour solid under D50 with the 2 degree observer, computed once per process
// (the loci tables are replaced; the selection is left as it was).
const OptimalSolid& optimal_d50();

// A name cut to at most `chars` characters, its end replaced by ".." when cut.
std::string fit(const std::string& name, int chars);

// The figure's number formats: "830 430", "44.1 %".
std::string grouped(double v);
std::string percent(double share);

bool slice_figure(const PictureRequest& r, const std::vector<PictureGamut>& gamuts, Figure& f,
                  std::string& error);
bool rings_figure(const PictureRequest& r, const PictureGamut& gamut,
                  const PictureGamut* reference, Figure& f, std::string& error);
