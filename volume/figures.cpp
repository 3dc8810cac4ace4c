// The volume table's figures: each gamut's CIELAB volume by the chosen method, and its
// intersections with the references both ways.
#include <cctype>

#include "volume/volume.h"

const std::vector<std::string> default_references = {"srgb", "dci-p3", "rec2020", "optimal",
                                                      "pointer"};

static double share(double part, double whole)
{
    return whole > 0 ? part / whole : 0.0;
}

static std::string lower(const std::string& s)
{
    std::string l;
    for (char c : s)
        l += (char)std::tolower((unsigned char)c);
    return l;
}

// A built-in space's column head: its name without spaces and dots where the name is
// long ("Rec2020"), the names of the first columns as they always were.
static std::string head_of(const Gamut& g, bool builtin)
{
    if (!builtin)
        return g.key;
    std::string h;
    for (char c : g.name)
        if (c != ' ' && c != '.')
            h += c;
    return g.name.size() <= 8 ? g.name : h;
}

bool volume_figures(const std::vector<Gamut>& gamuts, const std::vector<int>& rows,
                    const std::vector<std::string>& references,
                    const std::function<OptimalSolid()>& optimal, const VolumeOptions& o,
                    VolumeFigures& f, std::string& error)
{
    // Which gamut each reference names (-1: the optimal solid, -2: Pointer's gamut).
    constexpr int optimal_ref = -1, pointer_ref = -2;
    std::vector<int> named;
    for (const std::string& key : references) {
        const std::string k = lower(key);
        int which = k == "optimal" || k == optimal_reference_key ? optimal_ref
                    : k == pointer_reference_key                  ? pointer_ref
                                                                  : -3;
        // The key as written first, then without regard to case ("1".."5" for models).
        for (size_t i = 0; which == -3 && i < gamuts.size(); i++)
            if (gamuts[i].key == key)
                which = (int)i;
        for (size_t i = 0; which == -3 && i < gamuts.size(); i++)
            if (lower(gamuts[i].key) == k || (i < (size_t)space_count && find_space(k) == (int)i))
                which = (int)i;
        if (which == -3) {
            std::string keys;
            for (const Gamut& g : gamuts)
                keys += g.key + ", ";
            error = "--reference " + key + ": none of " + keys + "optimal, pointer";
            return false;
        }
        if (which >= 0 && !has_solid(gamuts[which])) {
            error = "--reference " + key + ": " + gamuts[which].key + " has no solid";
            return false;
        }
        for (int n : named)
            if (n == which) {
                error = "--reference " + key + ": given twice";
                return false;
            }
        named.push_back(which);
    }

    VolumeFigures out;
    out.options = o;
    // The maps, each made once: the rows', then the references' that are not rows.
    std::vector<CylinderMap> maps(gamuts.size());
    std::vector<int> levels(gamuts.size(), 0);
    std::vector<char> made(gamuts.size(), 0);
    auto map_of = [&](int i) -> const CylinderMap& {
        if (!made[i]) {
            maps[i] = gamut_map(gamuts[i], o, &levels[i]);
            made[i] = 1;
        }
        return maps[i];
    };
    for (int i : rows)
        map_of(i);
    CylinderMap optimal_solid, pointer_solid;
    std::vector<const CylinderMap*> ref;
    for (int which : named) {
        if (which == optimal_ref) {
            if (!stored_reference_map(optimal_reference_key, o, optimal_solid))
                optimal_solid = optimal_map(optimal(), o);
            ref.push_back(&optimal_solid);
            out.reference_keys.push_back(optimal_reference_key);
            out.reference_names.push_back("optimal D50");
            out.reference_heads.push_back("opt D50");
        } else if (which == pointer_ref) {
            if (!stored_reference_map(pointer_reference_key, o, pointer_solid))
                pointer_solid = pointer_map(o);
            ref.push_back(&pointer_solid);
            out.reference_keys.push_back(pointer_reference_key);
            out.reference_names.push_back("Pointer");
            out.reference_heads.push_back("Pointer");
        } else {
            ref.push_back(&map_of(which));
            out.reference_keys.push_back(gamuts[which].key);
            out.reference_names.push_back(gamuts[which].name);
            out.reference_heads.push_back(head_of(gamuts[which], which < space_count));
        }
        out.reference_volume.push_back(map_volume(*ref.back()));
    }
    const Gamut pointer = pointer_gamut();
    for (int i : rows) {
        const Gamut& g = gamuts[i];
        GamutVolume v;
        v.levels = levels[i];
        v.has_solid = has_solid(g);
        v.volume = map_volume(maps[i]);
        for (size_t r = 0; r < ref.size() && v.has_solid; r++) {
            const double both = intersection_volume(maps[i], *ref[r]);
            v.covers.push_back(share(both, out.reference_volume[r]));
            v.covered.push_back(share(both, v.volume));
        }
        out.gamuts.push_back(g);
        out.volume.push_back(std::move(v));
        out.pointer_xy.push_back(coverage(g, pointer, false));
        out.pointer_uv.push_back(coverage(g, pointer, true));
    }
    f = std::move(out);
    return true;
}

VolumeFigures volume_figures(const OptimalSolid& optimal_d50, const std::vector<Gamut>& extra,
                             const VolumeOptions& o)
{
    const std::vector<Gamut> gamuts = all_gamuts(extra);
    std::vector<int> rows;
    for (size_t i = 0; i < gamuts.size(); i++)
        rows.push_back((int)i);
    VolumeFigures f;
    std::string error;
    volume_figures(gamuts, rows, default_references, [&] { return optimal_d50; }, o, f, error);
    return f;
}
