// The volume table: each gamut's CIELAB volume as displays are measured, and its coverage
// of the references and by them, as aligned text, CSV (one figure a row) or JSON.
#include "report/report.h"

static const char* method_key(const VolumeOptions& o)
{
    return o.method == VolumeMethod::idms ? "idms" : "converged";
}

static const char* adaptation_key(const VolumeOptions& o)
{
    return o.adaptation == Adaptation::bradford ? "bradford" : "none";
}

// The method in words, once above the table.
static std::string method_words(const VolumeOptions& o)
{
    std::string w = o.method == VolumeMethod::idms
                        ? "each display's RGB cube surface at 11 encoded levels an edge (602 "
                          "points) through its transfer function"
                        : "each display's RGB cube surface refined until its volume moves by "
                          "under 0.01 %";
    w += o.method == VolumeMethod::idms
             ? "; a profile's cube at the same 11 levels through its own transform, a "
               "measurement file's patches as measured"
             : "; a profile's surface on a 64-step grid through its own transform, refined "
               "alike, a measurement file's patches as measured";
    w += "; XYZ with the white at Y = 100, ";
    w += o.adaptation == Adaptation::bradford
             ? "adapted by Bradford to D50 (x 0.3457, y 0.3585), CIELAB of D50"
             : "CIELAB of each gamut's own white (no adaptation)";
    w += "; cylindrical integration over " + std::to_string(o.lightness_cells) + " L* x " +
         std::to_string(o.hue_cells) + " hue cells, one ray at each cell's centre";
    return w;
}

static double pc(double share)
{
    return 100.0 * share;
}

static int name_width(const VolumeFigures& f)
{
    size_t w = 16;
    for (const Gamut& g : f.gamuts)
        w = g.name.size() > w ? g.name.size() : w;
    return (int)w;
}

// A reference's column: its head, at least 8 wide.
static int column_width(const VolumeFigures& f, size_t r)
{
    return f.reference_heads[r].size() > 8 ? (int)f.reference_heads[r].size() : 8;
}

static void print_text(std::FILE* out, const VolumeFigures& f)
{
    std::fprintf(out, "CIELAB volume, method %s, adaptation %s:\n  %s.\n", method_key(f.options),
                 adaptation_key(f.options), method_words(f.options).c_str());
    std::fprintf(out, "References:");
    for (size_t r = 0; r < f.reference_keys.size(); r++)
        std::fprintf(out, "%s %s %.0f", r ? "," : "", f.reference_names[r].c_str(),
                     f.reference_volume[r]);
    std::fprintf(out, ".\n\n");
    const int w = name_width(f);
    std::fprintf(out, "%% of each reference inside the gamut (and Pointer's outline on xy, u'v'):\n");
    std::fprintf(out, "%-*s %-8s %9s", w, "space", "white", "volume");
    for (size_t r = 0; r < f.reference_keys.size(); r++)
        std::fprintf(out, " %*s", column_width(f, r), f.reference_heads[r].c_str());
    std::fprintf(out, " %8s %8s\n", "Ptr xy", "Ptr u'v'");
    for (size_t i = 0; i < f.gamuts.size(); i++) {
        const GamutVolume& v = f.volume[i];
        std::fprintf(out, "%-*s %-8s", w, f.gamuts[i].name.c_str(), f.gamuts[i].white_name.c_str());
        if (v.has_solid)
            std::fprintf(out, " %9.0f", v.volume);
        else
            std::fprintf(out, " %9s", "-");
        for (size_t r = 0; r < f.reference_keys.size(); r++)
            if (v.has_solid)
                std::fprintf(out, " %*.2f", column_width(f, r), pc(v.covers[r]));
            else
                std::fprintf(out, " %*s", column_width(f, r), "-");
        std::fprintf(out, " %8.2f %8.2f\n", pc(f.pointer_xy[i]), pc(f.pointer_uv[i]));
    }
    std::fprintf(out, "\n%% of the gamut inside each reference:\n");
    std::fprintf(out, "%-*s", w, "space");
    for (size_t r = 0; r < f.reference_keys.size(); r++)
        std::fprintf(out, " %*s", column_width(f, r), f.reference_heads[r].c_str());
    std::fprintf(out, "\n");
    for (size_t i = 0; i < f.gamuts.size(); i++) {
        const GamutVolume& v = f.volume[i];
        std::fprintf(out, "%-*s", w, f.gamuts[i].name.c_str());
        for (size_t r = 0; r < f.reference_keys.size(); r++)
            if (v.has_solid)
                std::fprintf(out, " %*.2f", column_width(f, r), pc(v.covered[r]));
            else
                std::fprintf(out, " %*s", column_width(f, r), "-");
        std::fprintf(out, "\n");
    }
}

static void print_csv(std::FILE* out, const VolumeFigures& f)
{
    std::fprintf(out, "measure,space,of,value\n");
    std::fprintf(out, "method,,,%s\nadaptation,,,%s\n", method_key(f.options),
                 adaptation_key(f.options));
    auto row = [&](const char* measure, const std::string& space, const std::string& of,
                   double value) {
        std::fprintf(out, "%s,", measure);
        put_field(out, space);
        std::fprintf(out, ",");
        put_field(out, of);
        std::fprintf(out, ",%.10g\n", value);
    };
    for (size_t r = 0; r < f.reference_keys.size(); r++)
        row("volume", f.reference_keys[r], "", f.reference_volume[r]);
    for (size_t i = 0; i < f.gamuts.size(); i++) {
        const GamutVolume& v = f.volume[i];
        const std::string& k = f.gamuts[i].key;
        if (v.has_solid) {
            row("volume", k, "", v.volume);
            for (size_t r = 0; r < f.reference_keys.size(); r++)
                row("percent_of_reference_covered", k, f.reference_keys[r], pc(v.covers[r]));
            for (size_t r = 0; r < f.reference_keys.size(); r++)
                row("percent_inside_reference", k, f.reference_keys[r], pc(v.covered[r]));
        }
        row("percent_of_pointer_covered_xy", k, "pointer", pc(f.pointer_xy[i]));
        row("percent_of_pointer_covered_uv", k, "pointer", pc(f.pointer_uv[i]));
    }
}

static void print_json(std::FILE* out, const VolumeFigures& f)
{
    std::fprintf(out, "{\n  \"method\": \"%s\", \"adaptation\": \"%s\",\n  \"definition\": \"%s\",\n",
                 method_key(f.options), adaptation_key(f.options),
                 json_text(method_words(f.options)).c_str());
    std::fprintf(out, "  \"references\": {");
    for (size_t r = 0; r < f.reference_keys.size(); r++)
        std::fprintf(out, "%s\"%s\": %.10g", r ? ", " : "", json_text(f.reference_keys[r]).c_str(),
                     f.reference_volume[r]);
    std::fprintf(out, "},\n  \"spaces\": [\n");
    for (size_t i = 0; i < f.gamuts.size(); i++) {
        const GamutVolume& v = f.volume[i];
        const Gamut& g = f.gamuts[i];
        std::fprintf(out, "    {\"key\": \"%s\", \"name\": \"%s\", \"white\": \"%s\"",
                     json_text(g.key).c_str(), json_text(g.name).c_str(),
                     json_text(g.white_name).c_str());
        if (v.has_solid) {
            std::fprintf(out, ", \"volume\": %.10g,\n     \"percent_of_reference_covered\": {",
                         v.volume);
            for (size_t r = 0; r < f.reference_keys.size(); r++)
                std::fprintf(out, "%s\"%s\": %.10g", r ? ", " : "",
                             json_text(f.reference_keys[r]).c_str(), pc(v.covers[r]));
            std::fprintf(out, "},\n     \"percent_inside_reference\": {");
            for (size_t r = 0; r < f.reference_keys.size(); r++)
                std::fprintf(out, "%s\"%s\": %.10g", r ? ", " : "",
                             json_text(f.reference_keys[r]).c_str(), pc(v.covered[r]));
            std::fprintf(out, "}");
        } else {
            std::fprintf(out, ", \"volume\": null");
        }
        std::fprintf(out,
                     ",\n     \"percent_of_pointer_covered_xy\": %.10g, "
                     "\"percent_of_pointer_covered_uv\": %.10g}%s\n",
                     pc(f.pointer_xy[i]), pc(f.pointer_uv[i]), i + 1 < f.gamuts.size() ? "," : "");
    }
    std::fprintf(out, "  ]\n}\n");
}

bool volume_table(const std::vector<Gamut>& user, const std::vector<std::string>& references,
                  const VolumeOptions& o, VolumeFigures& f, std::string& error)
{
    const std::vector<Gamut> gamuts = all_gamuts(user);
    std::vector<int> rows;
    for (size_t i = user.empty() ? 0 : space_count; i < gamuts.size(); i++)
        rows.push_back((int)i);
    return volume_figures(gamuts, rows, references.empty() ? default_references : references,
                          optimal_from_tables, o, f, error);
}

void print_volumes(std::FILE* out, const VolumeFigures& f, Format format)
{
    if (format == Format::csv)
        print_csv(out, f);
    else if (format == Format::json)
        print_json(out, f);
    else
        print_text(out, f);
}
