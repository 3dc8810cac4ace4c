// The five colour models and the display colour encoding.
//
// Each model is a pair of stored 3x3 matrices, RGB->XYZ and XYZ->RGB, with the white
// R = G = B = 1 at Y = 1. The pairs are inverse only to the precision of their digits;
// the stored values are the ones used, never a computed inverse.
#pragma once

// RGB->XYZ of the selected model: X = xr R + xg G + xb B, and so on.
extern double xr, xg, xb, yr, yg, yb, zr, zg, zb;
// XYZ->RGB of the selected model: R = rx X + ry Y + rz Z, and so on.
extern double rx, ry, rz, gx, gy, gz, bx, by, bz;

// Loads the eighteen values of `model` (1..5); any other value leaves them as they are.
void setmatrix();

// The 8-bit display colour of XYZ under the selected XYZ->RGB matrix: each linear
// channel through 255 v^(1/2.2), with a straight segment of slope 32 up to 0.00174,
// truncated and clamped to 0..255; NaN gives 0.
void rgb(double X, double Y, double Z, int& r, int& g, int& b);

// Lifts a dark colour to a component sum of about 250: black becomes (250, 0, 0),
// sums 1..249 are scaled by 250/sum and truncated, sums of 250 and more stay.
void brighten(int& r, int& g, int& b);
