// The program state: the scalars that the callbacks change and every pass reads.
//
// A leaf with no functions, so that the drawing folders can read the state without
// depending on the shell's callbacks. Each value at load is given at its definition.
#pragma once

extern double scale; // window pixels per unit of chromaticity coordinate (500.0, constant)
extern int ixc;      // window x of the chromaticity origin (240, constant)
extern int iyc;      // window y of the chromaticity origin (560, constant)
extern int go;       // 1: the next display call rebuilds the scene (1 at load)
extern int model;    // selected colour model 1..5; 0 at load, 5 after start-up
extern int plane;    // 0: xy chromaticity diagram, 1: X+Y+Z=const triangle, 2: u'v'
extern int surface;  // 0: wireframe, 1: surface
extern int kj;       // 1 once the optimal-colour loci have been computed
extern int nmax;     // number of 5 nm spectral samples; 81 after start-up
extern int nmax10;   // number of 0.5 nm spectral samples; 801 after start-up
extern int extended; // 1 in a run started with an option: key U (u'v') and its key line

// The CIELAB view of an extended run (key L; gamutxy-render --view lab): the selected
// solid in three dimensions, turned by the arrow keys and the mouse.
extern int lab_view;      // 1: the CIELAB view in place of the diagram (0 at load)
extern double azimuth;    // degrees: the viewer's direction round the L* axis, from +a*
                          // towards +b* (30 at load)
extern double elevation;  // degrees above the a*b* plane, -90..90 (15 at load)
extern int shaded;        // 1: its surface lit from a fixed direction (0 at load)
extern double zoom;       // its magnification, min_zoom .. max_zoom (1 at load)
constexpr double min_zoom = 0.25, max_zoom = 8.0;
// The space the view shows the solid in: 0 CIELAB of the solid's white; 1 ICtCp (as ITP),
// 2 Jzazbz, 3 CAM16-UCS: spaces of absolute colour, in which a solid of relative colours
// has its white at view_peak (a measured display its own white) (0 and 1,000 at load).
extern int view_space;
extern double view_peak; // cd/m2, 1..10,000
constexpr int view_space_count = 4;
