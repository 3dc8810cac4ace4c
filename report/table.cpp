// The coverage table as aligned text, CSV (one figure a row) or JSON.
#include <algorithm>
#include <string>

#include "report/report.h"

static const char* const locus_words =
    "the spectral locus 380-780 nm at 0.5 nm (801 points) closed by the purple line";
static const char* const solid_words =
    "401 levels, each section the 1602 points of both samplings seen from the grey of its "
    "luminance, the radius in each direction interpolated linearly in Y between levels";

static const char* observer_words(const Figures& f)
{
    return f.observer == 10 ? "CIE 1964 10 degree" : "CIE 1931 2 degree";
}

static int count(const Figures& f)
{
    return (int)f.gamuts.size();
}

// The name column: 16 wide, or as wide as the longest name.
static int name_width(const Figures& f)
{
    size_t w = 16;
    for (const Gamut& g : f.gamuts)
        w = g.name.size() > w ? g.name.size() : w;
    return (int)w;
}

// The coverage tables' first column: 10 wide, or as wide as the longest key; and each
// gamut's column: 9 wide, or as wide as its key, so that a long key keeps its column.
static int key_width(const Figures& f)
{
    size_t w = 10;
    for (const Gamut& g : f.gamuts)
        w = g.key.size() > w ? g.key.size() : w;
    return (int)w;
}

static int column_width(const Figures& f, int j)
{
    return f.gamuts[j].key.size() > 9 ? (int)f.gamuts[j].key.size() : 9;
}

static double pc(double share)
{
    return 100.0 * share;
}

// A Monte Carlo share of the optimal solid is known once some point fell inside it; with
// none (a handful of points) it is 0 / 0 and printed as absent: "-", an empty CSV field,
// null in JSON.
static bool mc_share_known(const Volumes& v)
{
    return v.optimal > 0;
}

static void print_text(std::FILE* out, const Figures& f)
{
    std::fprintf(out, "Illuminant %s, %s observer.\n", f.illuminant.c_str(), observer_words(f));
    std::fprintf(out, "Locus: %s;\n  area %.6f on xy, %.6f on u'v'.\n", locus_words, f.locus_xy,
                 f.locus_uv);
    std::fprintf(out, "Optimal colour solid: 401 levels of 1602 points (both samplings), the\n"
                      "  radius from the grey interpolated linearly in Y between levels;\n"
                      "  CIELAB volume %.0f.\n\n",
                 f.optimal_volume);
    const int w = name_width(f);
    int ww = 5; // the white column: 5 wide, or as wide as a chromaticity printed there
    for (int i = 0; i < count(f); i++)
        ww = std::max(ww, (int)white_label(f.gamuts[i], i < space_count).size());
    std::fprintf(out, "%-*s %-*s %8s %8s %8s %8s %11s %9s\n", w, "space", ww, "white", "xy area",
                 "% locus", "u'v'", "% locus", "CIELAB vol", "% optimal");
    std::string adapted;
    for (int i = 0; i < count(f); i++) {
        const SpaceFigures& g = f.space[i];
        std::fprintf(out, "%-*s %-*s %8.5f %8.2f %8.5f %8.2f", w, f.gamuts[i].name.c_str(), ww,
                     white_label(f.gamuts[i], i < space_count).c_str(), g.xy_area, pc(g.xy_share),
                     g.uv_area, pc(g.uv_share));
        if (g.lab_figures)
            std::fprintf(out, " %11.0f %9.2f\n", g.lab.rgb, pc(g.lab.both / g.lab.optimal));
        else
            std::fprintf(out, " %11s %9s\n", "-", "-");
        if (g.adapted)
            adapted += (adapted.empty() ? "" : ", ") + f.gamuts[i].key;
    }
    if (!adapted.empty())
        std::fprintf(out, "CIELAB figures of %s: adapted from their own white to the "
                          "illuminant's by Bradford.\n",
                     adapted.c_str());
    if (f.mc_points > 0) {
        std::fprintf(out, "\nMonte Carlo, %ld points a space (estimate +- standard error):\n",
                     f.mc_points);
        std::fprintf(out, "%-*s %18s %18s %16s\n", w, "space", "CIELAB vol", "optimal vol",
                     "% optimal");
        for (int i = 0; i < count(f); i++) {
            const Volumes& v = f.space[i].lab_mc;
            if (!f.space[i].mc_figures)
                continue;
            std::fprintf(out, "%-*s %11.0f +- %4.0f %11.0f +- %4.0f", w, f.gamuts[i].name.c_str(), v.rgb,
                         v.rgb_se, v.optimal, v.optimal_se);
            if (mc_share_known(v))
                std::fprintf(out, " %8.2f +- %4.2f\n", pc(v.both / v.optimal),
                             pc(v.both_se / v.optimal));
            else
                std::fprintf(out, " %16s\n", "-");
        }
    }
    for (int uv = 0; uv < 2; uv++) {
        std::fprintf(out, "\nCoverage on %s: %% of the column's triangle inside the row's\n",
                     uv ? "u'v'" : "xy");
        const int kw = key_width(f);
        std::fprintf(out, "%-*s", kw, "");
        for (int j = 0; j < count(f); j++)
            std::fprintf(out, " %*s", column_width(f, j), f.gamuts[j].key.c_str());
        std::fprintf(out, "\n");
        for (int i = 0; i < count(f); i++) {
            std::fprintf(out, "%-*s", kw, f.gamuts[i].key.c_str());
            for (int j = 0; j < count(f); j++)
                std::fprintf(out, " %*.2f", column_width(f, j),
                             pc(uv ? f.cover_uv[i][j] : f.cover_xy[i][j]));
            std::fprintf(out, "\n");
        }
    }
    // Chromaticities are compared as they are: a press on D50 paper against D65 displays
    // is not adapted here, as the volumes are.
    std::string other;
    for (int i = space_count; i < count(f); i++)
        if (white_label(f.gamuts[i], false) != "D65")
            other += (other.empty() ? "" : ", ") + f.gamuts[i].key + " (" +
                     white_label(f.gamuts[i], false) + ")";
    if (!other.empty())
        std::fprintf(out,
                     "\nNot the displays' D65 white: %s. Coverage above compares\n"
                     "  chromaticities unadapted; gamutxy-report --volumes compares the solids "
                     "adapted to one white.\n",
                     other.c_str());
}

static void print_csv(std::FILE* out, const Figures& f)
{
    std::fprintf(out, "measure,space,of,value\n");
    std::fprintf(out, "illuminant,,,%s\nobserver,,,%d\n", f.illuminant.c_str(), f.observer);
    auto row = [&](const char* measure, const char* space, const char* of, double value) {
        std::fprintf(out, "%s,%s,%s,%.10g\n", measure, space, of, value);
    };
    auto absent = [&](const char* measure, const char* space, const char* of) {
        std::fprintf(out, "%s,%s,%s,\n", measure, space, of);
    };
    row("locus_area_xy", "locus", "", f.locus_xy);
    row("locus_area_uv", "locus", "", f.locus_uv);
    row("lab_volume", "optimal", "", f.optimal_volume);
    for (int i = 0; i < count(f); i++) {
        const SpaceFigures& g = f.space[i];
        const char* k = f.gamuts[i].key.c_str();
        row("area_xy", k, "", g.xy_area);
        row("percent_of_locus_xy", k, "locus", pc(g.xy_share));
        row("area_uv", k, "", g.uv_area);
        row("percent_of_locus_uv", k, "locus", pc(g.uv_share));
        if (g.lab_figures) {
            if (g.adapted)
                std::fprintf(out, "adapted,%s,bradford,1\n", k);
            row("lab_volume", k, "", g.lab.rgb);
            row("percent_of_optimal_lab_volume", k, "optimal", pc(g.lab.both / g.lab.optimal));
            if (g.mc_figures) {
                row("lab_volume_mc", k, "", g.lab_mc.rgb);
                row("lab_volume_mc_se", k, "", g.lab_mc.rgb_se);
                if (mc_share_known(g.lab_mc)) {
                    row("percent_of_optimal_lab_volume_mc", k, "optimal",
                        pc(g.lab_mc.both / g.lab_mc.optimal));
                    row("percent_of_optimal_lab_volume_mc_se", k, "optimal",
                        pc(g.lab_mc.both_se / g.lab_mc.optimal));
                } else {
                    absent("percent_of_optimal_lab_volume_mc", k, "optimal");
                    absent("percent_of_optimal_lab_volume_mc_se", k, "optimal");
                }
            }
        }
    }
    for (int uv = 0; uv < 2; uv++)
        for (int i = 0; i < count(f); i++)
            for (int j = 0; j < count(f); j++)
                row(uv ? "percent_covered_uv" : "percent_covered_xy", f.gamuts[i].key.c_str(),
                    f.gamuts[j].key.c_str(), pc(uv ? f.cover_uv[i][j] : f.cover_xy[i][j]));
}

static void print_json(std::FILE* out, const Figures& f)
{
    std::fprintf(out, "{\n  \"illuminant\": \"%s\",\n  \"observer\": \"%s\",\n",
                 f.illuminant.c_str(), observer_words(f));
    std::fprintf(out, "  \"locus\": {\"definition\": \"%s\", \"area_xy\": %.10g, \"area_uv\": %.10g},\n",
                 locus_words, f.locus_xy, f.locus_uv);
    std::fprintf(out, "  \"optimal\": {\"definition\": \"%s\", \"lab_volume\": %.10g},\n",
                 solid_words, f.optimal_volume);
    std::fprintf(out, "  \"spaces\": [\n");
    for (int i = 0; i < count(f); i++) {
        const Gamut& s = f.gamuts[i];
        const SpaceFigures& g = f.space[i];
        std::fprintf(out, "    {\"key\": \"%s\", \"name\": \"%s\", \"white\": \"%s\", ",
                     json_text(s.key).c_str(), json_text(s.name).c_str(),
                     json_text(s.white_name).c_str());
        // A matrix gamut's, and a matrix/TRC profile's colorants (its outline's corners).
        if (s.matrix || s.red.y > 0)
            std::fprintf(out, "\"primaries\": [[%g, %g], [%g, %g], [%g, %g]], ", s.red.x, s.red.y,
                         s.green.x, s.green.y, s.blue.x, s.blue.y);
        std::fprintf(out,
                     "\"white_xy\": [%g, %g],\n"
                     "     \"area_xy\": %.10g, \"percent_of_locus_xy\": %.10g, "
                     "\"area_uv\": %.10g, \"percent_of_locus_uv\": %.10g",
                     s.white.x, s.white.y, g.xy_area, pc(g.xy_share), g.uv_area, pc(g.uv_share));
        if (g.lab_figures) {
            std::fprintf(out, ",\n     \"lab_volume\": %.10g, \"percent_of_optimal_lab_volume\": %.10g",
                         g.lab.rgb, pc(g.lab.both / g.lab.optimal));
            if (g.adapted)
                std::fprintf(out, ", \"adapted\": \"bradford\"");
            if (g.mc_figures) {
                std::fprintf(out,
                             ",\n     \"monte_carlo\": {\"points\": %ld, \"lab_volume\": %.10g, "
                             "\"lab_volume_se\": %.10g, ",
                             f.mc_points, g.lab_mc.rgb, g.lab_mc.rgb_se);
                if (mc_share_known(g.lab_mc))
                    std::fprintf(out,
                                 "\"percent_of_optimal_lab_volume\": %.10g, "
                                 "\"percent_of_optimal_lab_volume_se\": %.10g}",
                                 pc(g.lab_mc.both / g.lab_mc.optimal),
                                 pc(g.lab_mc.both_se / g.lab_mc.optimal));
                else
                    std::fputs("\"percent_of_optimal_lab_volume\": null, "
                               "\"percent_of_optimal_lab_volume_se\": null}",
                               out);
            }
        }
        std::fprintf(out, "}%s\n", i + 1 < count(f) ? "," : "");
    }
    std::fprintf(out, "  ],\n");
    for (int uv = 0; uv < 2; uv++) {
        std::fprintf(out, "  \"percent_covered_%s\": {\n", uv ? "uv" : "xy");
        for (int i = 0; i < count(f); i++) {
            std::fprintf(out, "    \"%s\": {", f.gamuts[i].key.c_str());
            for (int j = 0; j < count(f); j++)
                std::fprintf(out, "\"%s\": %.10g%s", f.gamuts[j].key.c_str(),
                             pc(uv ? f.cover_uv[i][j] : f.cover_xy[i][j]),
                             j + 1 < count(f) ? ", " : "");
            std::fprintf(out, "}%s\n", i + 1 < count(f) ? "," : "");
        }
        std::fprintf(out, "  }%s\n", uv ? "" : ",");
    }
    std::fprintf(out, "}\n");
}

void print_figures(std::FILE* out, const Figures& f, Format format)
{
    if (format == Format::csv)
        print_csv(out, f);
    else if (format == Format::json)
        print_json(out, f);
    else
        print_text(out, f);
}
