// The solids in three dimensions: the selected solid (models 1..5, or 6, the user's) as a
// closed surface in CIELAB, for the CIELAB view and for export.
//
// The CIELAB view's pixels are made by the program itself, as the diagrams' are, and go to
// GL as one block (draw_block): L* up, a* and b* across, seen orthographically from
// `azimuth` and `elevation` (state/). Each triangle, flat in CIELAB, is rasterised with
// integer edge functions on vertices placed at a sixteenth of a pixel, with a depth buffer
// of its own (the diagrams' zbuf and their kept solids are not touched), and each covered
// pixel shows the display colour of the surface point there. So softgl and the window
// show the same pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gamut/gamut.h"
#include "svg/svg.h"

struct Point3d {
    double X, Y, Z;
};

// A solid ready for the view and for export.
struct LabSolid {
    std::string name;   // as labelled: "Optimal solid", "sRGB", a user gamut's name
    double Xn = 0, Zn = 0; // its white (Xn, 1, Zn): the illuminant's for the optimal solid
    Mesh xyz, lab;      // the surface in XYZ, and the same in CIELAB (lab_mesh), facing out
    std::vector<std::vector<Point3d>> grid; // the wireframe's lines, in XYZ
    std::vector<std::vector<Point3d>> grid_lab; // the same in CIELAB: L*, a*, b* as X, Y, Z
};

// The surface alone (name, white and xyz; lab and grid empty), as lab_solid would make it.
LabSolid solid_surface(int model, bool for_export);
// The solid of model 1..5, or 6 (the solid of --solid): for export (cube surfaces on a
// grid of 64 an edge) or for the view (30). Empty (no triangles) when there is none;
// model 0, no solid, is empty too, named "No solid", with the selected light's white.
// The optimal solid needs the selection set up (the viewer's start-up).
LabSolid lab_solid(int model, bool for_export);
// The solid for a vector picture of the view: the optimal solid on every level and every
// sixteenth point of each (some 80,000 triangles, about 7 MB of SVG; skipping levels shows
// steps at the dark blue tip), the others as for the view. No grid.
LabSolid lab_picture_solid(int model);
// Any gamut's solid, its cube surface on a grid of n, in CIELAB of the white (Xn, 1, Zn).
LabSolid lab_solid_of(const Gamut& g, int n, double Xn, double Zn);

// The display colour (rgb under the loaded matrices) of each vertex, 3 bytes a vertex.
std::vector<std::uint8_t> vertex_colours(const Mesh& xyz);

// The frame of the CIELAB view for the current state (model, surface, azimuth,
// elevation): cleared, the key line and labels, the solid filled (surface 1) or its
// grid (surface 0), the axes, the lightness scale, the wire outline and the patches.
void draw_lab_view();

// The same view as an SVG picture (gamutxy-render --view lab -o NAME.svg): the surface's
// triangles that face the viewer as polygons, each in the display colour of its centre,
// painted back to front (or the grid's segments), the axes, the wire outline, the
// patches, and the labels, the lightness scale and the letters as text.
svg::Document lab_view_svg();
// A second solid drawn over the first as a wire outline in a colour of its own (null:
// none); it is copied.
void set_lab_wire(const Gamut* g);
// --wire NAME: a built-in space (1..5 or its key) or one of `user` with a solid as the
// wire; false with the message when it names none.
bool set_lab_wire_named(const std::string& name, const std::vector<Gamut>& user,
                        std::string& error);

// Makes display draw the CIELAB view while lab_view is 1 (scene's lab_view_frame).
void use_lab_view();

// The solids built for the view are kept by model; this drops them (another selection).
void forget_lab_solids();
