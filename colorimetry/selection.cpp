// The selected illuminant and observer, and their luminance scale.
//
// D65 with the 2 degree observer points at the default arrays and copies h and yy0,
// so that everything computed from the selection has the default run's bits.
// Any other choice is resampled into the arrays below by the same functions, and its
// scale is formed as set_white forms h and yy0.
#include <cctype>
#include <cmath>
#include <cstring>

#include "colorimetry/colorimetry.h"
#include "state/state.h"

const double* light = dd65;
const double* cmf_x = xxbar;
const double* cmf_y = yybar;
const double* cmf_z = zzbar;
double light_h = 0.0;
double light_yy0 = 0.0;

static char chosen[8] = "D65"; // the recorded name, upper case
static int chosen_observer = 2;

static double power_5nm[81];                // the selected illuminant, 5 nm
static double power[801];                   // ... and at 0.5 nm
static double x10[801], y10[801], z10[801]; // the 10 degree observer at 0.5 nm

bool set_selection(const char* illuminant, int observer)
{
    double s[81];
    if ((observer != 2 && observer != 10) || std::strlen(illuminant) >= sizeof chosen ||
        !illuminant_spectrum(illuminant, s))
        return false;
    for (int i = 0; illuminant[i]; i++)
        chosen[i] = (char)std::toupper((unsigned char)illuminant[i]);
    chosen[std::strlen(illuminant)] = '\0';
    chosen_observer = observer;
    return true;
}

const char* selected_illuminant()
{
    return chosen;
}

int selected_observer()
{
    return chosen_observer;
}

bool default_selection()
{
    return std::strcmp(chosen, "D65") == 0 && chosen_observer == 2;
}

void apply_selection()
{
    if (default_selection()) {
        light = dd65;
        cmf_x = xxbar, cmf_y = yybar, cmf_z = zzbar;
        light_h = h;
        light_yy0 = yy0;
        return;
    }
    light = dd65;
    if (std::strcmp(chosen, "D65") != 0) {
        illuminant_spectrum(chosen, power_5nm);
        resample_linear(power_5nm, power);
        light = power;
    }
    cmf_x = xxbar, cmf_y = yybar, cmf_z = zzbar;
    light_h = h;
    if (chosen_observer == 10) {
        resample_cmf(xbar10, x10);
        resample_cmf(ybar10, y10);
        resample_cmf(zbar10, z10);
        cmf_x = x10, cmf_y = y10, cmf_z = z10;
        // As h for the 2 degree observer: one over the sum of the 801 fine y-bar
        // values, to three decimals.
        double sum = 0.0;
        for (int j = 0; j < nmax10; j++)
            sum = sum + y10[j];
        light_h = 1.0 / (std::round(sum * 1000.0) / 1000.0);
    }
    light_yy0 = trapezoid_sum(cmf_y, light) * light_h;
}

void white_point(double& X, double& Y, double& Z)
{
    X = (light_h * trapezoid_sum(cmf_x, light)) / light_yy0;
    Y = (light_h * trapezoid_sum(cmf_y, light)) / light_yy0;
    Z = (light_h * trapezoid_sum(cmf_z, light)) / light_yy0;
}
