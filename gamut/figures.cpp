// The coverage table's figures, computed once for every front end.
#include "colorimetry/colorimetry.h"
#include "gamut/gamut.h"

Figures figures(const OptimalSolid& s, int slices, long mc_points, unsigned long seed)
{
    Figures f;
    f.illuminant = selected_illuminant();
    f.observer = selected_observer();
    f.locus_xy = locus_area(false);
    f.locus_uv = locus_area(true);
    f.mc_points = mc_points;
    // The CIELAB figures of the spaces that share the optimal solid's white, computed
    // together: their sections of the optimal solid are the same.
    double m[space_count][9];
    Volumes lab[space_count];
    int with_lab[space_count], count = 0;
    for (int i = 0; i < space_count; i++) {
        const Space& sp = spaces[i];
        SpaceFigures& g = f.space[i];
        g.xy_area = polygon_area(triangle(sp, false));
        g.uv_area = polygon_area(triangle(sp, true));
        g.xy_share = g.xy_area / f.locus_xy;
        g.uv_share = g.uv_area / f.locus_uv;
        // The RGB solid and the optimal solid share a white only when the space's white is
        // the illuminant; the spaces' primaries are 2 degree chromaticities.
        g.lab_figures = f.illuminant == sp.white_name && f.observer == 2;
        g.lab = g.lab_mc = Volumes{0, 0, 0};
        if (g.lab_figures) {
            rgb_to_xyz(sp, m[count]);
            with_lab[count++] = i;
        }
        for (int j = 0; j < space_count; j++) {
            f.cover_xy[i][j] = coverage(sp, spaces[j], false);
            f.cover_uv[i][j] = coverage(sp, spaces[j], true);
        }
    }
    // With no space sharing the white, the solid's volume alone.
    f.optimal_volume = lab_volumes(s, slices, m, count, lab);
    for (int c = 0; c < count; c++) {
        SpaceFigures& g = f.space[with_lab[c]];
        g.lab = lab[c];
        if (mc_points > 0)
            g.lab_mc = lab_volumes_mc(s, m[c], mc_points, seed + (unsigned long)with_lab[c]);
    }
    return f;
}
