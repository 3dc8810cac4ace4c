// The HDR volume table (--hdr-volumes): each display's colour volume in absolute spaces
// and its share of each reference's ICtCp volume, as aligned text, CSV or JSON; and the
// displays it is given, from --display, --measurements and the built-in references.
#include "fileout/fileout.h"
#include "report/report.h"

// The spaces in the table's order, as CSV and JSON name them and as the text heads them.
static const char* const space_keys[hdr_space_count] = {"ictcp", "cielab_peak", "cielab_diffuse",
                                                        "cam16ucs", "jzazbz"};

static std::string method_words(const HdrOptions& o)
{
    const Cam16Viewing& v = o.viewing;
    char cam[200];
    std::snprintf(cam, sizeof cam,
                  "CAM16-UCS of the white D65 at %g cd/m2, L_A %g cd/m2, Y_b %g, surround F %g, "
                  "c %g, Nc %g",
                  v.white[1], v.adapting, v.background, v.F, v.c, v.Nc);
    return "absolute XYZ in cd/m2; ICtCp (BT.2100, PQ) as ITP in dE ITP units^3 (BT.2124: 1 "
           "is about one just-noticeable difference, so the volume counts distinguishable "
           "colours); CIELAB of the display's peak white and of the diffuse white (BT.2408, "
           "D65 at 203 cd/m2); " +
           std::string(cam) +
           "; Jzazbz; each volume of the RGB cube's surface by the divergence theorem, an "
           "additive model's refined until Richardson's estimate moves by under 0.01 %, a "
           "measured surface as measured; shares of the references by cylindrical maps in "
           "ITP with I as the axis (" +
           std::to_string(o.intensity_cells) + " I x " + std::to_string(o.hue_cells) +
           " hue cells, models at " + std::to_string(o.map_levels) + " levels an edge)";
}

static std::string text(const std::string& s)
{
    return fileout::utf8(s);
}

static int name_width(const HdrFigures& f)
{
    size_t w = 20;
    for (const HdrDisplay& d : f.rows)
        w = text(d.name).size() > w ? text(d.name).size() : w;
    return (int)w;
}

static int column_width(const HdrDisplay& r)
{
    return r.key.size() > 9 ? (int)r.key.size() : 9;
}

static void print_text(std::FILE* out, const HdrFigures& f)
{
    std::fprintf(out, "HDR colour volume:\n  %s.\n", method_words(f.options).c_str());
    std::fprintf(out, "References (ICtCp, millions of distinguishable colours):");
    for (size_t r = 0; r < f.references.size(); r++)
        std::fprintf(out, "%s %s %.3f", r ? "," : "", text(f.references[r].name).c_str(),
                     f.reference_volumes[r].v[0] / 1e6);
    std::fprintf(out, ".\n\n");
    const int w = name_width(f);
    std::fprintf(out, "%-*s %8s %8s %6s %10s %10s %10s %10s %10s\n", w, "display", "peak", "black",
                 "levels", "ICtCp M", "Lab peak", "Lab 203", "CAM16-UCS", "Jzazbz");
    for (size_t i = 0; i < f.rows.size(); i++) {
        const HdrDisplay& d = f.rows[i];
        const HdrVolumes& v = f.volumes[i];
        std::fprintf(out, "%-*s %8.6g %8.4g %6d %10.3f %10.0f %10.0f %10.0f %10.6f\n", w,
                     text(d.name).c_str(), d.peak, d.black_luminance, v.levels, v.v[0] / 1e6,
                     v.v[1], v.v[2], v.v[3], v.v[4]);
    }
    std::fprintf(out, "\n%% of each reference's ICtCp volume inside the display:\n%-*s", w,
                 "display");
    for (const HdrDisplay& r : f.references)
        std::fprintf(out, " %*s", column_width(r), text(r.key).c_str());
    std::fprintf(out, "\n");
    for (size_t i = 0; i < f.rows.size(); i++) {
        std::fprintf(out, "%-*s", w, text(f.rows[i].name).c_str());
        for (size_t r = 0; r < f.references.size(); r++)
            std::fprintf(out, " %*.2f", column_width(f.references[r]), 100.0 * f.covers[i][r]);
        std::fprintf(out, "\n");
    }
}

static void print_csv(std::FILE* out, const HdrFigures& f)
{
    std::fprintf(out, "measure,display,of,value\n");
    auto row = [&](const std::string& measure, const std::string& display, const std::string& of,
                   double value) {
        std::fprintf(out, "%s,", measure.c_str());
        put_field(out, display);
        std::fprintf(out, ",");
        put_field(out, of);
        std::fprintf(out, ",%.10g\n", value);
    };
    auto figures = [&](const HdrDisplay& d, const HdrVolumes& v) {
        row("peak_cd_m2", d.key, "", d.peak);
        row("black_cd_m2", d.key, "", d.black_luminance);
        row("levels", d.key, "", v.levels);
        for (int s = 0; s < hdr_space_count; s++)
            row(std::string("volume_") + space_keys[s], d.key, "", v.v[s]);
        row("ictcp_millions", d.key, "", v.v[0] / 1e6);
    };
    for (size_t r = 0; r < f.references.size(); r++)
        figures(f.references[r], f.reference_volumes[r]);
    for (size_t i = 0; i < f.rows.size(); i++) {
        bool reference = false;
        for (const HdrDisplay& r : f.references)
            reference = reference || r.key == f.rows[i].key;
        if (!reference)
            figures(f.rows[i], f.volumes[i]);
        for (size_t r = 0; r < f.references.size(); r++)
            row("percent_of_reference_inside", f.rows[i].key, f.references[r].key,
                100.0 * f.covers[i][r]);
    }
}

static void print_json_display(std::FILE* out, const HdrDisplay& d, const HdrVolumes& v)
{
    std::fprintf(out,
                 "{\"key\": \"%s\", \"name\": \"%s\", \"peak_cd_m2\": %.10g, "
                 "\"black_cd_m2\": %.10g, \"levels\": %d,\n     \"volumes\": {",
                 json_text(d.key).c_str(), json_text(d.name).c_str(), d.peak, d.black_luminance,
                 v.levels);
    for (int s = 0; s < hdr_space_count; s++)
        std::fprintf(out, "%s\"%s\": %.10g", s ? ", " : "", space_keys[s], v.v[s]);
    std::fprintf(out, "}, \"ictcp_millions\": %.10g", v.v[0] / 1e6);
}

static void print_json(std::FILE* out, const HdrFigures& f)
{
    std::fprintf(out, "{\n  \"definition\": \"%s\",\n  \"references\": [\n",
                 json_text(method_words(f.options)).c_str());
    for (size_t r = 0; r < f.references.size(); r++) {
        std::fprintf(out, "    ");
        print_json_display(out, f.references[r], f.reference_volumes[r]);
        std::fprintf(out, "}%s\n", r + 1 < f.references.size() ? "," : "");
    }
    std::fprintf(out, "  ],\n  \"displays\": [\n");
    for (size_t i = 0; i < f.rows.size(); i++) {
        std::fprintf(out, "    ");
        print_json_display(out, f.rows[i], f.volumes[i]);
        std::fprintf(out, ",\n     \"percent_of_reference_inside\": {");
        for (size_t r = 0; r < f.references.size(); r++)
            std::fprintf(out, "%s\"%s\": %.10g", r ? ", " : "",
                         json_text(f.references[r].key).c_str(), 100.0 * f.covers[i][r]);
        std::fprintf(out, "}}%s\n", i + 1 < f.rows.size() ? "," : "");
    }
    std::fprintf(out, "  ]\n}\n");
}

void print_hdr_volumes(std::FILE* out, const HdrFigures& f, Format format)
{
    if (format == Format::csv)
        print_csv(out, f);
    else if (format == Format::json)
        print_json(out, f);
    else
        print_text(out, f);
}

bool hdr_displays(const ReportOptions& o, std::vector<HdrDisplay>& rows,
                  std::vector<HdrDisplay>& references, std::string& error)
{
    if (!o.inputs.profiles.empty()) {
        error = "--profile " + o.inputs.profiles[0] +
                ": a profile gives no absolute luminance (use --display NAME=SPACE,PEAK,BLACK)";
        return false;
    }
    std::vector<Gamut> user;
    for (const std::string& s : o.inputs.spaces) {
        Gamut g;
        if (!parse_space(s, g, error))
            return false;
        user.push_back(g);
    }
    const std::vector<Gamut> spaces = all_gamuts(user);
    std::vector<HdrDisplay> out;
    for (const std::string& value : o.displays) {
        HdrDisplay d;
        if (!parse_display(value, spaces, d, error))
            return false;
        out.push_back(d);
    }
    for (const std::string& path : o.inputs.measurements) {
        Measurements m;
        HdrDisplay d;
        std::string reason;
        if (!read_solid_measurements(path, m, error))
            return false;
        if (!(o.five_point ? five_point_display(m, d, reason) : measured_display(m, d, reason))) {
            error = path + ": " + reason;
            return false;
        }
        out.push_back(d);
    }
    for (size_t i = 0; i < out.size(); i++) {
        HdrDisplay builtin;
        if (builtin_display(out[i].key, builtin)) {
            error = "display " + out[i].key + ": the name of a built-in reference";
            return false;
        }
        for (size_t j = 0; j < i; j++)
            if (same_key(out[i].key, out[j].key)) {
                error = "two displays named " + out[i].key;
                return false;
            }
    }
    std::vector<HdrDisplay> refs;
    for (const std::string& key : o.references.empty() ? hdr_reference_keys : o.references) {
        HdrDisplay d;
        bool found = builtin_display(key, d);
        for (size_t i = 0; i < out.size() && !found; i++)
            if (same_key(out[i].key, key))
                d = out[i], found = true;
        if (!found) {
            std::string keys;
            for (const std::string& k : hdr_reference_keys)
                keys += (keys.empty() ? "" : ", ") + k;
            for (const HdrDisplay& u : out)
                keys += ", " + u.key;
            error = "--reference " + key + ": none of " + keys;
            return false;
        }
        for (const HdrDisplay& r : refs)
            if (r.key == d.key) {
                error = "--reference " + key + ": given twice";
                return false;
            }
        refs.push_back(d);
    }
    if (out.empty())
        for (const std::string& key : hdr_reference_keys) {
            HdrDisplay d;
            builtin_display(key, d);
            out.push_back(d);
        }
    rows = std::move(out);
    references = std::move(refs);
    return true;
}
