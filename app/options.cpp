// The viewer's --help and --version. Every other argument but the start-up options
// (start_options.cpp) belongs to GLUT, so only a first argument that is exactly --help
// or --version is taken, before any window is opened.
#include "app/shell.h"

#include <cstdio>
#include <cstring>

#include "fileout/fileout.h"

const char* const viewer_usage =
    "usage: gamutxy [--illuminant NAME] [--observer 2|10] [--diagram xy|triangle|uv]\n"
    "               [--space ...] [--profile FILE] [--measurements FILE]\n"
    "               [--spectra FILE] [--solid NAME]\n"
    "               [--slice L | --rings G[,R] [--intersection]]\n"
    "               [--overlay LIST] [--wire NAME] [--model none]\n"
    "               [--view lab|ictcp|jzazbz|cam16ucs] [--peak P] [GLUT options]\n"
    "       gamutxy --help | --version\n"
    "\n"
    "Shows, on the CIE xy chromaticity diagram or the X+Y+Z=const triangle, the colour\n"
    "solid of sRGB, P3-D65, Adobe RGB, Rec. 2020 or the optimal colour solid under D65,\n"
    "seen along the luminance axis, in one 800 x 600 window.\n"
    "\n"
    "Keys:\n"
    "  1 2 3 4     sRGB, P3-D65, Adobe RGB, Rec. 2020\n"
    "  5           the optimal colour solid under D65 (at start-up)\n"
    "  W, S        wireframe (at start-up), surface\n"
    "  X, Z        the xy diagram (at start-up), the X+Y+Z=const triangle\n"
    "  U           the CIE 1976 u'v' diagram (only in a run started with --illuminant,\n"
    "              --observer or --diagram uv)\n"
    "  6           the solid of --solid's gamut (only in a run started with it)\n"
    "  0           no solid: the outlines, patches and spectra alone (in a run started\n"
    "              with --illuminant, --observer, --diagram uv or the options below)\n"
    "  R           the picture of --slice or --rings / the diagram (only in a run\n"
    "              started with one of them)\n"
    "  L           the solid in CIELAB (in a run started with any option but\n"
    "              --diagram xy|triangle); the arrow keys or dragging turn it, + and -\n"
    "              or the mouse wheel zoom it, H shades its surface, V shows it in the\n"
    "              next space (CIELAB, ICtCp, Jzazbz, CAM16-UCS), X, Z or U return to\n"
    "              a diagram\n"
    "  ESC, Q      close the window\n"
    "\n"
    "Start-up state (with none of these, the default run: D65, 2 degrees, xy):\n"
    "  --illuminant I  the light of the optimal colour solid: D65, D50, D55, D75, A, C,\n"
    "                  E, F1..F12, or daylight D4000..D25000 (kelvin)\n"
    "  --observer O    2: CIE 1931, 10: CIE 1964; the optimal solid and the spectral\n"
    "                  locus follow it\n"
    "  --diagram D     the diagram shown first: xy, triangle or uv (u'v')\n"
    "  --space, --profile, --measurements, --spectra, --percent, --emission, --solid\n"
    "                  the user's gamuts outlined, patches and spectra as points, a\n"
    "                  gamut's solid as model 6, as gamutxy-render takes them\n"
    "  --slice L, --rings G[,R], --intersection\n"
    "                  the a*b* section at L* = L, or the gamut rings, shown first in\n"
    "                  place of the diagram, as gamutxy-render draws them\n"    "  --overlay LIST  the spaces outlined over every diagram: 1..5, srgb, p3-d65,\n"
    "                  adobe-rgb, rec2020, model5, ntsc, dci-p3, prophoto, acescg or\n"
    "                  pointer, with commas between, as gamutxy-render draws them\n"
    "  --wire NAME     a second solid outlined over the CIELAB view (key L): 1..5, a\n"
    "                  space as in --overlay, or a gamut of --space, --profile or\n"
    "                  --measurements\n"
    "  --model none    starts with no solid (key 0): outlines, patches and spectra alone\n"
    "  --view V        starts with the solid in three dimensions (key L) in V: lab\n"
    "                  (CIELAB), ictcp (as ITP), jzazbz or cam16ucs (key V)\n"
    "  --peak P        the white's luminance in cd/m2 of a solid of relative colours in\n"
    "                  ICtCp, Jzazbz and CAM16-UCS, 1..10000 (default 1000); a file\n"
    "                  measured in cd/m2 keeps its own\n"
    "The RGB solids (models 1-4) stay CIE 1931 XYZ with the D65 white whatever the\n"
    "illuminant and observer. A wrong value: one line on standard error, exit status 2.\n"
    "\n"
    "  --help      this text\n"
    "  --version   the version\n"
    "Any other arguments go to GLUT (-display NAME, -geometry WxH+X+Y, -iconic, -direct,\n"
    "-indirect, -gldebug, -sync); an unknown option beginning with -- is refused.\n"
    "\n"
    "Exit status: 0 when closed by ESC, Q or the window manager; 1 when the display\n"
    "cannot be opened or is lost, or another program destroys the window; 2 for a wrong\n"
    "or unknown option, or when --help or --version cannot write its text.\n";

const char* const viewer_version = "gamutxy " GAMUTXY_VERSION "\n";

bool info_option(int argc, const char* const* argv, int& status)
{
    if (argc < 2)
        return false;
    const char* text;
    if (std::strcmp(argv[1], "--help") == 0)
        text = viewer_usage;
    else if (std::strcmp(argv[1], "--version") == 0)
        text = viewer_version;
    else
        return false;
    const int error_number = fileout::print(text); // "--help > /dev/full" is an error
    if (error_number != 0)
        std::fprintf(stderr, "gamutxy: cannot write standard output: %s\n",
                     std::strerror(error_number));
    status = error_number == 0 ? 0 : 2;
    return true;
}
