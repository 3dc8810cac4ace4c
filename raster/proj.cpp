// The chromaticity projection: the xy diagram with the origin at (ixc, iyc) and
// `scale` pixels per unit, the equilateral X+Y+Z=const triangle on the same base, or
// the u'v' diagram from (uv_ixc, iyc) at uv_scale pixels per unit.
#include "state/state.h"
#include "raster/raster.h"

void proj(double X, double Y, double S, int& x, int& y)
{
    if (S < 0.000001) {
        x = -1;
        y = -1;
        return;
    }
    double u, v; // offsets from the origin in pixels, to the right and upwards
    if (plane == 2) {
        // u' = 4X / (X + 15Y + 3Z), v' = 9Y / (X + 15Y + 3Z), with Z = S - X - Y.
        const double Z = (S - X) - Y;
        const double d = (X + 15.0 * Y) + 3.0 * Z;
        if (d < 0.000001) {
            x = -1;
            y = -1;
            return;
        }
        u = ((4.0 * X) * uv_scale) / d;
        v = ((9.0 * Y) * uv_scale) / d;
        x = (int)(((double)uv_ixc + u) + 0.5);
        y = (int)(((double)iyc - v) + 0.5);
        return;
    } else if (plane != 0) {
        // Barycentric placement; 0.866025 is sqrt(3)/2 cut to six decimals.
        u = (((Y * 0.5) + X) * scale) / S;
        v = ((Y * scale) * 0.866025) / S;
    } else {
        u = (X * scale) / S;
        v = (Y * scale) / S;
    }
    x = (int)(((double)ixc + u) + 0.5);
    y = (int)(((double)iyc - v) + 0.5);
}

// proj for a run of samples, with the plane chosen once: the same operations in the
// same order for each sample, in blocks of `block`. The first loop of a block forms the
// rounded positions and the denominators with no branch, so that the compiler takes
// two samples at a time (a packed division or product rounds each lane as the scalar
// one does); the second puts (-1, -1) where proj would have returned early and
// truncates the others. A lane that proj would not have computed is never converted.
void proj_run(int n, const double* X, const double* Y, const double* Z, int* x, int* y)
{
    constexpr int block = 256;
    double fx[block], fy[block], S[block], d[block];
    const double sc = scale, yc = (double)iyc;
    const double xc = plane == 2 ? (double)uv_ixc : (double)ixc;
    const int pl = plane;
    for (int first = 0; first < n; first += block) {
        const int m = n - first < block ? n - first : block;
        const double *Xb = X + first, *Yb = Y + first, *Zb = Z + first;
        if (pl == 2) {
            for (int i = 0; i < m; i++) {
                const double s = (Xb[i] + Yb[i]) + Zb[i];
                const double z = (s - Xb[i]) - Yb[i];
                const double e = (Xb[i] + 15.0 * Yb[i]) + 3.0 * z;
                const double u = ((4.0 * Xb[i]) * uv_scale) / e;
                const double v = ((9.0 * Yb[i]) * uv_scale) / e;
                fx[i] = (xc + u) + 0.5;
                fy[i] = (yc - v) + 0.5;
                S[i] = s;
                d[i] = e;
            }
        } else if (pl != 0) {
            for (int i = 0; i < m; i++) {
                const double s = (Xb[i] + Yb[i]) + Zb[i];
                const double u = (((Yb[i] * 0.5) + Xb[i]) * sc) / s;
                const double v = ((Yb[i] * sc) * 0.866025) / s;
                fx[i] = (xc + u) + 0.5;
                fy[i] = (yc - v) + 0.5;
                S[i] = s;
                d[i] = 1.0;
            }
        } else {
            for (int i = 0; i < m; i++) {
                const double s = (Xb[i] + Yb[i]) + Zb[i];
                const double u = (Xb[i] * sc) / s;
                const double v = (Yb[i] * sc) / s;
                fx[i] = (xc + u) + 0.5;
                fy[i] = (yc - v) + 0.5;
                S[i] = s;
                d[i] = 1.0;
            }
        }
        for (int i = 0; i < m; i++) {
            // Converted only where proj would convert: a lane off the diagram may hold
            // a NaN or a value no int can take.
            if (S[i] < 0.000001 || d[i] < 0.000001) {
                x[first + i] = -1;
                y[first + i] = -1;
            } else {
                x[first + i] = (int)fx[i];
                y[first + i] = (int)fy[i];
            }
        }
    }
}
