// Colorimetric data: the CIE 1931 2 degree colour-matching functions and illuminant
// D65 at 5 nm, their resampling to a 0.5 nm grid, and the luminance scale.
//
// Grids: index i of the 5 nm tables is 380 + 5 i nm (81 samples); index j of the
// 0.5 nm arrays is 380 + 0.5 j nm (801 samples); sample 10 i of the fine grid lies
// on sample i of the coarse grid, and both grids include 780 nm.
#pragma once

extern const double xbar[81], ybar[81], zbar[81]; // colour-matching functions, 5 nm
extern const double d65[81];                      // D65 relative power, 100 at 560 nm

extern double xxbar[801], yybar[801], zzbar[801]; // the same at 0.5 nm, zero until interp
extern double dd65[801];                          // D65 at 0.5 nm, zero until interp

extern double h;   // luminance normalising factor, 1/213.713 (0 until set_white)
extern double yy0; // luminance of D65 (power dd65/100) on the scale of h (0 until set_white)

// Resamples the four 5 nm tables to the 0.5 nm grid (needs nmax = 81, nmax10 = 801):
// cubic Lagrange weights for the colour-matching functions, quadratic in the two end
// intervals, linear for D65.
void interp();

// Sets h and yy0: yy0 is the trapezoid sum of yybar weighted by dd65/100, times h.
void set_white();
