// The volume table's figures: each gamut's CIELAB volume by the chosen method, and its
// intersections with the references both ways.
#include "volume/volume.h"

const char* const reference_keys[reference_count] = {"srgb", "dci-p3", "rec2020", "optimal-d50",
                                                     "pointer"};
const char* const reference_names[reference_count] = {"sRGB", "DCI-P3", "Rec. 2020",
                                                      "optimal D50", "Pointer"};

static double share(double part, double whole)
{
    return whole > 0 ? part / whole : 0.0;
}

VolumeFigures volume_figures(const OptimalSolid& optimal_d50, const std::vector<Gamut>& extra,
                             const VolumeOptions& o)
{
    VolumeFigures f;
    f.options = o;
    f.gamuts = all_gamuts(extra);
    // The rows' maps first: the three display references are built-in rows already.
    std::vector<CylinderMap> maps(f.gamuts.size());
    std::vector<int> levels(f.gamuts.size());
    for (size_t i = 0; i < f.gamuts.size(); i++)
        maps[i] = gamut_map(f.gamuts[i], o, &levels[i]);
    const CylinderMap* ref[reference_count] = {
        &maps[find_space("srgb")], &maps[find_space("dci-p3")], &maps[find_space("rec2020")],
        nullptr, nullptr};
    const CylinderMap optimal = optimal_map(optimal_d50, o), pointer_solid = pointer_map(o);
    ref[ref_optimal_d50] = &optimal;
    ref[ref_pointer] = &pointer_solid;
    for (int r = 0; r < reference_count; r++)
        f.reference_volume[r] = map_volume(*ref[r]);
    const Gamut pointer = pointer_gamut();
    for (size_t i = 0; i < f.gamuts.size(); i++) {
        const Gamut& g = f.gamuts[i];
        GamutVolume v;
        v.levels = levels[i];
        v.has_solid = g.matrix || !g.solid.triangles.empty();
        v.volume = map_volume(maps[i]);
        for (int r = 0; r < reference_count && v.has_solid; r++) {
            const double both = intersection_volume(maps[i], *ref[r]);
            v.covers[r] = share(both, f.reference_volume[r]);
            v.covered[r] = share(both, v.volume);
        }
        f.volume.push_back(v);
        f.pointer_xy.push_back(coverage(g, pointer, false));
        f.pointer_uv.push_back(coverage(g, pointer, true));
    }
    return f;
}
