// Colorimetric data: the CIE 1931 2 degree colour-matching functions and illuminant
// D65 at 5 nm, their resampling to a 0.5 nm grid, and the luminance scale; then the
// other CIE illuminants, the 10 degree observer and the selection among them.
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

// The sum of f[j] * p[j] / 100 over the 0.5 nm grid, the end samples halved: the
// trapezoid rule with the step left out, in rising order (yy0 is that of yybar and
// dd65, times h).
double trapezoid_sum(const double* f, const double* p);

// ---- Other illuminants and the CIE 1964 10 degree observer --------------------------
//
// The illuminant and observer of the optimal solid and the spectral locus are selected
// by name. The default, D65 and 2 degrees, uses the arrays above themselves (dd65,
// xxbar, yybar, zzbar, h, yy0), so its numbers are those of the program before other
// choices existed; every other choice fills arrays of its own through the same
// resampling.

extern const double xbar10[81], ybar10[81], zbar10[81];                // CIE 1964 10 degree, 5 nm
extern const double daylight_s0[81], daylight_s1[81], daylight_s2[81]; // S0, S1, S2, 5 nm
extern const double illuminant_c[81];                                  // C, 5 nm
extern const double* const illuminant_f[12];                           // F1..F12, 5 nm

// One 5 nm table (nmax samples) to the 0.5 nm grid (nmax10 samples), as interp does:
// cubic for colour-matching functions, linear for illuminants.
void resample_cmf(const double* t, double* o);
void resample_linear(const double* t, double* o);

// Illuminant A at 5 nm from its definition, Planck's law at 2848 K with
// c2 = 1.435e7 nm K, 100 at 560 nm.
void illuminant_a(double s[81]);

// The CIE daylight illuminant of correlated colour temperature T (4000..25000 K) at
// 5 nm: S0 + M1 S1 + M2 S2, with M1 and M2 rounded to three decimals.
void daylight_spectrum(double T, double s[81]);

// The named illuminants, and every name an illuminant option accepts (for messages).
constexpr int named_illuminant_count = 19;
extern const char* const named_illuminants[named_illuminant_count]; // "D65", ..., "F12"
extern const char* const illuminant_choices; // "D65, D50, ..., F1..F12, D4000..D25000"

// The relative power at 5 nm of the illuminant called name (D65, D50, D55, D75, A, C,
// E, F1..F12, or D followed by a whole number of kelvin from 4000 to 25000; letters in
// either case). D65 is the CIE table itself; D50, D55, D75 are daylight at 5000, 5500
// and 7500 K times 1.4388/1.4380. False, with s untouched, for any other name.
bool illuminant_spectrum(const char* name, double s[81]);

// Records the illuminant and observer (2 or 10) that apply_selection will set up;
// false, changing nothing, for an unknown name or observer. D65 and 2 at load.
bool set_selection(const char* illuminant, int observer);

// Sets up the recorded selection (needs interp and set_white): the pointers below, and
// for anything but D65 / 2 degrees, the resampled tables behind them.
void apply_selection();

extern const double* light;                 // selected illuminant at 0.5 nm (dd65)
extern const double *cmf_x, *cmf_y, *cmf_z; // selected observer at 0.5 nm (xxbar, ...)
extern double light_h;                      // the selected observer's luminance factor (h)
extern double light_yy0;                    // the selected white's luminance on that scale (yy0)

const char* selected_illuminant(); // its name, in upper case as listed ("D65" at load)
int selected_observer();           // 2 or 10
bool default_selection();          // whether it is D65 with the 2 degree observer

// X, Y, Z of the selected white (reflectance 1 everywhere) relative to itself: Y = 1.
void white_point(double& X, double& Y, double& Z);

// The cube root of x as glibc's cbrt gives it on x86-64, to the last bit, in every build
// (the web build's libm rounds differently): CIELAB's f(t) and CAM16 take it.
double cube_root(double x);
