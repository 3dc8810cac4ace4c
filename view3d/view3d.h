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
#include "state/state.h"
#include "svg/svg.h"

struct Point3d {
    double X, Y, Z;
};

// The spaces the view shows a solid in, as --view names them: CIELAB of the solid's
// white, and three spaces of absolute colour (cd/m2), in which a solid of relative colours
// has its white at a luminance (view_peak; a display measured in cd/m2 its own).
extern const char* const view_space_keys[view_space_count]; // "lab", "ictcp", "jzazbz", "cam16ucs"
// The index of a key (any case), or -1.
int find_view_space(const std::string& key);
// --peak's value: the white's luminance, 1..10,000 cd/m2; false with the message.
bool peak_value(const std::string& value, double& peak, std::string& error);

// Where a colour lands in a view space, lightness first, as (L*, a*, b*): CIELAB of the
// white (Xn, 1, Zn); ITP (I, Ct / 2, Cp) of ICtCp, Jzazbz or CAM16-UCS (the default
// viewing condition, hdr/'s) of XYZ x luminance cd/m2. The view's units are the space's
// own times factor(), so that each solid fills the view as CIELAB's does.
struct SpaceMap {
    int space = 0;
    double Xn = 0, Zn = 0;  // CIELAB's white
    double luminance = 0;   // cd/m2 of Y = 1, in the absolute spaces
    double factor() const;
    void native(const double xyz[3], double out[3]) const;   // the space's own units
    void to_view(const double xyz[3], double out[3]) const;  // the view's
    void to_xyz(const double view[3], double xyz[3]) const;  // and back
};

// A solid ready for the view and for export.
struct LabSolid {
    std::string name;   // as labelled: "Optimal solid", "sRGB", a user gamut's name
    double Xn = 0, Zn = 0; // its white (Xn, 1, Zn): the illuminant's for the optimal solid
    Mesh xyz, lab;      // the surface in XYZ, and the same in CIELAB (lab_mesh), facing out
    std::vector<std::vector<Point3d>> grid; // the wireframe's lines, in XYZ
    std::vector<std::vector<Point3d>> grid_lab; // the same in CIELAB: L*, a*, b* as X, Y, Z
    // The space lab and grid_lab are in (view_space): 0 CIELAB, else an absolute space
    // of the white at `luminance` cd/m2, in the view's units.
    int space = 0;
    double luminance = 0;
    SpaceMap map() const { return {space, Xn, Zn, luminance}; }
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
LabSolid lab_picture_solid(int model, int space = 0, double peak = 0);
// Any gamut's solid, its cube surface on a grid of n, in CIELAB of the white (Xn, 1, Zn).
LabSolid lab_solid_of(const Gamut& g, int n, double Xn, double Zn);
// A solid in a view space (0 CIELAB, as lab_solid; else an absolute space, the white of
// a solid of relative colours at peak cd/m2): model 1..6 as lab_solid takes them, or a
// gamut's (null model: `g`, its cube on a grid of n). A matrix gamut's cube is gridded
// in even steps of PQ's signal in the absolute spaces, as their lightness runs.
LabSolid solid_in_space(int model, bool for_export, int space, double peak);
LabSolid gamut_in_space(const Gamut& g, int n, int space, double peak);

// The display colour (rgb under the loaded matrices) of each vertex, 3 bytes a vertex.
std::vector<std::uint8_t> vertex_colours(const Mesh& xyz);
// The surface of model 1..6 for a file: in XYZ (space -1), in CIELAB of its white (0) or
// in an absolute space (1..3) in the space's own units with a relative solid's white at
// peak cd/m2; facing out, with each vertex's display colour, and named (with the white's
// luminance in the absolute spaces). False when the model has no solid.
struct SolidMesh {
    Mesh mesh;
    std::vector<std::uint8_t> colours;
    std::string name;
};
bool solid_mesh(int model, int space, double peak, SolidMesh& out);

// The view's size from the window's top-left: the viewer's 800 x 600 (the load value), or
// a picture's (gamutxy-render --size, 320 x 240 .. 4000 x 4000), for the frame and the SVG
// alike. The solid stands at (w / 2, h 11 / 20), 1.4 pixels a unit times the lesser of
// w / 800 and h / 600 (and the zoom); the labels, the key line and the lightness scale
// stay at the top left, the wire's name at the top right. The frame's buffers are made
// for a size on its first frame and kept.
void set_lab_view_size(int w, int h);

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
