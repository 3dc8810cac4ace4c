// --spectra: one row a spectrum, its colour and what it is.
//
// A reflectance: whether the optimal solid and each gamut's solid hold its colour (a
// surface colour must lie inside the optimal solid), its CIELAB, and a note that says
// why it is out of the optimal solid (a factor above 1 or below 0 at given wavelengths,
// or a luminance above the white's) and whether its measured range was extended.
//
// A light (--emission) is no surface colour, so no solid applies: it is answered by its
// chromaticity, inside the spectral locus (its convex hull, closed by the purple line)
// and each gamut's outline on xy, and when it is near white by its correlated colour
// temperature and distance from the Planckian locus.
#include <algorithm>
#include <cmath>
#include <limits>

#include "colorimetry/colorimetry.h"
#include "report/report.h"
#include "state/state.h"

// The shortest decimal that reads back as v; "null" (JSON) or "" (CSV) for no number.
static std::string shortest(double v, const char* none = "")
{
    return std::isfinite(v) ? shortest_decimal(v) : none;
}

// ---- Correlated colour temperature ---------------------------------------------------

// c2 of Planck's law in nm K (ITS-90), with which illuminant A is a Planckian of 2856 K.
static constexpr double planck_c2 = 1.4388e7;
static constexpr double cct_low = 1000.0, cct_high = 100000.0; // the range searched, K

// CIE 1960 uv of a Planckian radiator at T kelvin, summed as emission spectra are: the
// CIE 1931 functions on the 0.5 nm grid of 380..780 nm, the end samples counting half.
static Point2d planck_uv(double T)
{
    double X = 0.0, Y = 0.0, Z = 0.0;
    for (int j = 0; j < nmax10; j++) {
        const double nm = 380.0 + 0.5 * j;
        const double w = j == 0 || j == nmax10 - 1 ? 0.5 : 1.0;
        const double p = (1.0 / (((nm * nm) * (nm * nm)) * nm)) / std::expm1(planck_c2 / (nm * T));
        X = X + (xxbar[j] * p) * w;
        Y = Y + (yybar[j] * p) * w;
        Z = Z + (zzbar[j] * p) * w;
    }
    const double d = (X + 15.0 * Y) + 3.0 * Z;
    return {(4.0 * X) / d, (6.0 * Y) / d};
}

static double distance(Point2d a, Point2d b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool cct_duv(Point2d uv, double& T, double& duv)
{
    // Ohno's cascade: the nearest of a table of temperatures in even steps of ln T, then
    // ten steps across the two intervals around it, again and again, each round a fifth
    // of the last, until the step is far below a millikelvin.
    double lo = std::log(cct_low), hi = std::log(cct_high);
    int steps = 100;
    double at = lo, best = std::numeric_limits<double>::infinity();
    for (int round = 0; round < 14; round++) {
        const double step = (hi - lo) / steps;
        int nearest = 0;
        best = std::numeric_limits<double>::infinity();
        for (int i = 0; i <= steps; i++) {
            const double d = distance(uv, planck_uv(std::exp(lo + step * i)));
            if (d < best)
                best = d, nearest = i;
        }
        if (round == 0 && (nearest == 0 || nearest == steps))
            return false; // nearest beyond the range
        at = lo + step * nearest;
        lo = at - step, hi = at + step, steps = 10;
    }
    T = std::exp(at);
    duv = uv.y >= planck_uv(T).y ? best : -best;
    return true;
}

// ---- Rows ------------------------------------------------------------------------------

// Whether p lies inside the closed polygon (either orientation; by crossings), or within
// boundary_tolerance of an edge.
static Where inside_polygon(const std::vector<Point2d>& poly, Point2d p)
{
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Point2d a = poly[j], b = poly[i];
        const double ex = b.x - a.x, ey = b.y - a.y, len2 = ex * ex + ey * ey;
        const double t =
            len2 > 0 ? std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / len2, 0.0, 1.0) : 0.0;
        if (distance(p, {a.x + t * ex, a.y + t * ey}) <= boundary_tolerance)
            return Where::on;
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + ((p.y - a.y) * ex) / ey)
            in = !in;
    }
    return in ? Where::in : Where::out;
}

struct SpectrumRow {
    double X, Y, Z, x, y, u, v;
    Lab lab;                  // reflectance only
    double cct, duv;          // emission only; NaN: not near white
    std::vector<Where> where; // the optimal solid (or, for a light, the locus), then each gamut
    std::string note;
};

static std::string nm_text(double nm)
{
    char b[32];
    std::snprintf(b, sizeof b, "%g", nm);
    return b;
}

static std::string nm_range(double a, double b)
{
    return a == b ? nm_text(a) : nm_text(a) + "-" + nm_text(b);
}

// "above 1 at 612-640 nm", the runs joined by commas.
static std::string runs_text(const char* what, const std::vector<std::pair<double, double>>& runs)
{
    std::string t = std::string(what) + " at ";
    for (size_t i = 0; i < runs.size(); i++)
        t += (i ? ", " : "") + nm_range(runs[i].first, runs[i].second);
    return t + " nm";
}

static std::string note_of(const SpectrumRow& r, const SpectrumFacts* f, bool emission)
{
    std::vector<std::string> notes;
    if (!emission && r.where[0] == Where::out) {
        if (f && !f->above_one.empty())
            notes.push_back(runs_text("above 1", f->above_one));
        if (f && !f->below_zero.empty())
            notes.push_back(runs_text("below 0", f->below_zero));
        if (r.Y > 1)
            notes.push_back("brighter than the white");
    }
    if (emission && !(r.X + r.Y + r.Z > 0))
        notes.push_back("no chromaticity: X + Y + Z is not positive");
    if (f && (f->from > 380.0 || f->to < 780.0)) {
        const std::string measured = "measured " + nm_range(f->from, f->to) + " nm: ";
        notes.push_back(measured + (f->from > 380.0 && f->to < 780.0 ? "ends repeated"
                                    : f->from > 380.0 ? "first value repeated to 380 nm"
                                                      : "last value repeated to 780 nm"));
    }
    std::string t;
    for (const std::string& n : notes)
        t += (t.empty() ? "" : "; ") + n;
    return t;
}

static SpectrumRow row_of(const ColourPoint& c, const SpectrumFacts* facts, const OptimalSolid& s,
                          const std::vector<Gamut>& gamuts, const GamutMembership& membership,
                          const std::vector<Point2d>& locus, bool emission)
{
    SpectrumRow r{c.X, c.Y, c.Z, 0, 0, 0, 0, {0, 0, 0}, NAN, NAN, {}, ""};
    const double S = (c.X + c.Y) + c.Z;
    r.x = S > 0 ? c.X / S : 0;
    r.y = S > 0 ? c.Y / S : 0;
    const Point2d uv = to_uv({r.x, r.y});
    r.u = uv.x, r.v = uv.y;
    if (!emission) {
        double Xn, Yn, Zn;
        white_point(Xn, Yn, Zn);
        r.lab = xyz_to_lab(c.X, c.Y, c.Z, Xn, Zn);
        r.where.push_back(inside_optimal(s, c.X, c.Y, c.Z));
        for (size_t i = 0; i < gamuts.size(); i++)
            r.where.push_back(membership.at(i, c.X, c.Y, c.Z));
    } else {
        const Point2d xy{r.x, r.y};
        r.where.push_back(S > 0 ? inside_polygon(locus, xy) : Where::out);
        for (const Gamut& g : gamuts)
            r.where.push_back(S > 0 ? inside_polygon(outline_of(g, false), xy) : Where::out);
        // CIE 1960 uv is u' and 2/3 v'; the temperature is defined for the 2 degree observer.
        double T, duv;
        if (S > 0 && selected_observer() == 2 && cct_duv({r.u, (2.0 * r.v) / 3.0}, T, duv) &&
            std::fabs(duv) <= near_white_duv)
            r.cct = T, r.duv = duv;
    }
    r.note = note_of(r, facts, emission);
    return r;
}

// ---- Output ----------------------------------------------------------------------------

// The keys of the gamuts whose white is not the illuminant's (0.0005 apart in xy or
// more): their columns compare the colours with their solids unadapted.
static std::string unadapted(const std::vector<Gamut>& gamuts, bool json)
{
    double X, Y, Z;
    white_point(X, Y, Z);
    const double S = (X + Y) + Z;
    const Point2d white{X / S, Y / S};
    std::string keys;
    for (const Gamut& g : gamuts)
        if (distance(g.white, white) >= 0.0005)
            keys += (keys.empty() ? "" : ", ") + (json ? "\"" + json_text(g.key) + "\"" : g.key);
    return keys;
}

static void print_header(std::FILE* out, const std::vector<Gamut>& gamuts, Format format,
                         bool emission)
{
    const char* observer = selected_observer() == 10 ? "CIE 1964 10 degree" : "CIE 1931 2 degree";
    const std::string other = emission ? "" : unadapted(gamuts, format == Format::json);
    if (format == Format::text) {
        if (emission) {
            std::fprintf(out,
                         "Light sources, %s observer; XYZ relative to the brightest (Y = 1); "
                         "in, on or out of the spectral locus and each outline on xy.\n",
                         observer);
            if (selected_observer() != 2)
                std::fputs("CCT and Duv are defined for the 2 degree observer: not given.\n", out);
        } else {
            std::fprintf(out,
                         "Spectra under illuminant %s, %s observer; XYZ with the white at "
                         "Y = 1, L*a*b* of that white.\n",
                         selected_illuminant(), observer);
            if (!other.empty())
                std::fprintf(out,
                             "The columns of %s compare these colours with their solids "
                             "unadapted: their white is not the illuminant's.\n",
                             other.c_str());
        }
        std::fprintf(out, "%-20s %9s %9s %9s %8s %8s %8s %8s %8s", "sample", "X", "Y", "Z", "x",
                     "y", "u'", "v'", emission ? "locus" : "optimal");
        for (const Gamut& g : gamuts)
            std::fprintf(out, " %s", g.key.c_str());
        if (emission)
            std::fprintf(out, " %7s %8s  note\n", "CCT", "Duv");
        else
            std::fprintf(out, " %8s %8s %8s  note\n", "L*", "a*", "b*");
    } else if (format == Format::csv) {
        std::fprintf(out, "sample,X,Y,Z,x,y,u,v,%s", emission ? "locus" : "optimal");
        for (const Gamut& g : gamuts)
            std::fprintf(out, ",%s", g.key.c_str());
        std::fputs(emission ? ",cct,duv,note\n" : ",L,a,b,note\n", out);
    } else if (emission) {
        std::fprintf(out, "{\n  \"emission\": true,\n  \"observer\": \"%s\",\n  \"samples\": [\n",
                     observer);
    } else {
        std::fprintf(out, "{\n  \"illuminant\": \"%s\",\n  \"observer\": \"%s\",\n",
                     selected_illuminant(), observer);
        if (!other.empty())
            std::fprintf(out, "  \"unadapted\": [%s],\n", other.c_str());
        std::fputs("  \"samples\": [\n", out);
    }
}

static void print_row(std::FILE* out, const std::string& label, const SpectrumRow& r,
                      const std::vector<Gamut>& gamuts, Format format, bool emission, bool last)
{
    if (format == Format::text) {
        std::fprintf(out, "%-20s %9.6f %9.6f %9.6f %8.5f %8.5f %8.5f %8.5f %8s", label.c_str(), r.X,
                     r.Y, r.Z, r.x, r.y, r.u, r.v, where_word(r.where[0]));
        for (size_t i = 0; i < gamuts.size(); i++)
            std::fprintf(out, " %*s", (int)gamuts[i].key.size(), where_word(r.where[i + 1]));
        if (emission && std::isfinite(r.cct))
            std::fprintf(out, " %7.0f %8.5f", r.cct, std::round(r.duv * 1e5) / 1e5 + 0.0);
        else if (emission)
            std::fprintf(out, " %7s %8s", "-", "-");
        else
            std::fprintf(out, " %8.3f %8.3f %8.3f", r.lab.L, r.lab.a, r.lab.b);
        std::fprintf(out, "%s%s\n", r.note.empty() ? "" : "  ", r.note.c_str());
    } else if (format == Format::csv) {
        put_field(out, label);
        for (double v : {r.X, r.Y, r.Z, r.x, r.y, r.u, r.v})
            std::fprintf(out, ",%s", shortest(v).c_str());
        for (Where w : r.where)
            std::fprintf(out, ",%s", where_word(w));
        if (emission)
            std::fprintf(out, ",%s,%s,", shortest(r.cct).c_str(), shortest(r.duv).c_str());
        else
            std::fprintf(out, ",%s,%s,%s,", shortest(r.lab.L).c_str(), shortest(r.lab.a).c_str(),
                         shortest(r.lab.b).c_str());
        put_field(out, r.note);
        std::fputc('\n', out);
    } else {
        std::fprintf(out,
                     "    {\"name\": \"%s\", \"X\": %s, \"Y\": %s, \"Z\": %s, \"x\": %s, "
                     "\"y\": %s, \"u\": %s, \"v\": %s,\n",
                     json_text(label).c_str(), shortest(r.X, "null").c_str(),
                     shortest(r.Y, "null").c_str(), shortest(r.Z, "null").c_str(),
                     shortest(r.x, "null").c_str(), shortest(r.y, "null").c_str(),
                     shortest(r.u, "null").c_str(), shortest(r.v, "null").c_str());
        if (emission)
            std::fprintf(out, "     \"cct\": %s, \"duv\": %s,\n", shortest(r.cct, "null").c_str(),
                         shortest(r.duv, "null").c_str());
        else
            std::fprintf(out, "     \"L\": %s, \"a\": %s, \"b\": %s,\n",
                         shortest(r.lab.L, "null").c_str(), shortest(r.lab.a, "null").c_str(),
                         shortest(r.lab.b, "null").c_str());
        std::fprintf(out, "     \"inside\": {\"%s\": \"%s\"", emission ? "locus" : "optimal",
                     where_word(r.where[0]));
        for (size_t i = 0; i < gamuts.size(); i++)
            std::fprintf(out, ", \"%s\": \"%s\"", json_text(gamuts[i].key).c_str(),
                         where_word(r.where[i + 1]));
        std::fprintf(out, "}, \"note\": \"%s\"}%s\n", json_text(r.note).c_str(), last ? "" : ",");
    }
}

void print_spectra(std::FILE* out, const std::vector<ColourPoint>& samples,
                   const std::vector<SpectrumFacts>& facts, const OptimalSolid& s,
                   const std::vector<Gamut>& gamuts, Format format, bool emission)
{
    // A light is answered by outlines: no solid is sliced for it.
    static const std::vector<Gamut> none;
    const GamutMembership membership(emission ? none : gamuts);
    // The chromaticities of real lights: the locus's convex hull (a mixture of two lines
    // lies on the chord between them, which the locus bends away from at its red end).
    const std::vector<Point2d> locus =
        emission ? convex_hull(spectral_locus(false)) : std::vector<Point2d>{};
    print_header(out, gamuts, format, emission);
    for (size_t n = 0; n < samples.size(); n++) {
        const SpectrumFacts* f = n < facts.size() ? &facts[n] : nullptr;
        const SpectrumRow r = row_of(samples[n], f, s, gamuts, membership, locus, emission);
        print_row(out, samples[n].label, r, gamuts, format, emission, n + 1 == samples.size());
    }
    if (format == Format::json)
        std::fputs("  ]\n}\n", out);
}

void print_spectra(std::FILE* out, const std::vector<ColourPoint>& samples, const OptimalSolid& s,
                   const std::vector<Gamut>& gamuts, Format format)
{
    print_spectra(out, samples, {}, s, gamuts, format, false);
}
