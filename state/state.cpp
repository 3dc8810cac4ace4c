#include "state/state.h"

double scale = 500.0;
int ixc = 240;
int iyc = 560;
int go = 1;
int model = 0;
int plane = 0;
int surface = 0;
int kj = 0;
int nmax = 0;
int nmax10 = 0;
int extended = 0;
int lab_view = 0;
double azimuth = 30.0;
double elevation = 15.0;
double zoom = 1.0;
int shaded = 0;
int view_space = 0;
double view_peak = 1000.0;
