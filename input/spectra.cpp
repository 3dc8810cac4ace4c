// Spectra from CSV or CGATS text. Each sample is resampled to the 0.5 nm grid of
// 380..780 nm and becomes a colour: a reflectance under the selected illuminant and
// observer on the optimal solid's scale, or an emission relative to the brightest sample.
//
// CSV, in either of two layouts, told apart by the header row: one column a sample (the
// wavelength column's name, then a name a sample; each following row a wavelength and a
// value a sample), or one row a sample, as instruments export them (after its first
// cell a header of numbers from 100 to 3000, the wavelengths; each following row a name,
// then a value a wavelength). The text: UTF-8 (a byte-order mark skipped), lines ending
// in LF, CR LF or CR; blank lines and lines starting with '#' skipped. The separator is
// the first comma, semicolon or tab of the header row outside quotes; a field may be
// quoted ("a, b", "" for a quote), spaces around it are dropped. With a semicolon or tab
// between fields a decimal comma is read as a point, as spreadsheets in many locales
// write it.
//
// CGATS (a file whose first line is one word in capitals, its type: SPECT, CTI3,
// CGATS.17, ...), as spectrophotometers and their tools write it: the fields SPEC_380 ...
// or nm380 ... give the wavelengths (SPECTRAL_BANDS, when given, must count them;
// SPECTRAL_START_NM and SPECTRAL_END_NM must be numbers, and real files get them wrong),
// the values are divided by SPECTRAL_NORM (100: percent); each row a sample, named by its
// SAMPLE_NAME, else its SAMPLE_ID, else its row number.
//
// The values: wavelengths in nm in any order (instruments often write 780 down to 380);
// they are sorted, and one given twice is refused. Reflectance factors 0..1 (0..100 with
// percent). A fluorescent sample's factor exceeds 1 where it emits, and an instrument's
// noise dips a little below 0 at the ends of its range: both are kept as measured (such a
// sample may then lie outside the optimal solid, as it does physically), but a factor
// below -0.05 or above 3 (-5 % and 300 %) is no reflectance and is refused: most often
// percent values read without percent. Emission values are relative powers of any unit;
// a noisy negative value is kept.
//
// Resampling to the 0.5 nm grid, one rule for every sampling, even or not: the monotone
// piecewise cubic Hermite interpolant (Fritsch and Carlson's, with the slopes of Fritsch
// and Butland: at a node between two rises or two falls the weighted harmonic mean of the
// two secants, Brodlie's weights for uneven steps; zero at a peak, a trough or next to a
// flat step; at the ends the three-point slope, limited as Moler's pchip limits it). Each
// interval's cubic then runs monotonically from one node's value to the next, so the
// resampled data never leave the range of their two nodes: a reflectance within [0, 1]
// stays within it, and a block (0 outside a band, 1 inside) has no overshoot at its
// edges, which the cubic Lagrange polynomial of the colour-matching functions' resampling
// has (a 0/1 block at 5 nm dipped to -0.064 there). The price is on smooth data, where
// it errs more than that polynomial: the smooth curve of the tests, at 10 nm, 5e-5 in Z
// against 9e-6 (at 5 nm, 3e-6 against 6e-7), well under the 1e-4 held. Each value is
// written as the interval's first node's value plus weighted differences, so a constant
// stays exactly constant and a node's value is kept exactly. Beyond the first and last
// wavelengths the end values are repeated, as CIE 15 advises for reflectances measured
// over a shorter range; wavelengths outside 380..780 nm shape the interpolation next to
// the range and are otherwise cut.
//
// XYZ of a reflectance R: (light_h * sum) / light_yy0 over the grid with the trapezoid
// weights of trapezoid_sum, the sum that white_point takes for R = 1, so that a
// reflectance of 1 everywhere gives the white exactly and a band of 1 gives a point of
// the optimal solid.
#include <algorithm>
#include <cmath>

#include "cgats/cgats.h"
#include "colorimetry/colorimetry.h"
#include "input/input.h"
#include "input/text.h"
#include "state/state.h"

namespace {

constexpr int grid = 801;                                         // 380, 380.5, ..., 780 nm
constexpr double reflectance_low = -0.05, reflectance_high = 3.0; // see above
constexpr size_t max_samples = 100000; // columns: a header of more is refused
// The numbers a header of wavelengths holds (nm), from the ultraviolet to the infrared
// that spectrometers reach; outside, a header's numbers name samples.
constexpr double header_nm_low = 100.0, header_nm_high = 3000.0;

// One CSV line split at sep, into at most `most` fields (the rest is left unsplit). False
// for a quote left open.
bool split(std::string_view line, char sep, size_t most, std::vector<std::string>& fields)
{
    fields.clear();
    size_t i = 0;
    const auto blank = [&](char c) { return c == ' ' || (c == '\t' && sep != '\t'); };
    for (;;) {
        std::string f;
        while (i < line.size() && blank(line[i]))
            i++;
        if (i < line.size() && line[i] == '"') {
            for (i++;; i++) {
                if (i >= line.size())
                    return false;
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"')
                        f += line[i++];
                    else
                        break;
                } else {
                    f += line[i];
                }
            }
            i++;
            while (i < line.size() && blank(line[i]))
                i++;
            if (i < line.size() && line[i] != sep)
                return false;
        } else {
            const size_t end = std::min(line.find(sep, i), line.size());
            f.assign(line.substr(i, end - i));
            while (!f.empty() && blank(f.back()))
                f.pop_back();
            i = end;
        }
        fields.push_back(std::move(f));
        if (i >= line.size() || fields.size() == most)
            return true;
        i++; // the separator
    }
}

// The separator: the first comma, semicolon or tab of the header outside quotes.
char separator_of(std::string_view header)
{
    bool quote = false;
    for (char c : header) {
        if (c == '"')
            quote = !quote;
        else if (!quote && (c == ',' || c == ';' || c == '\t'))
            return c;
    }
    return ',';
}

bool number_of(std::string f, char sep, double& v)
{
    if (sep != ',' && f.find('.') == std::string::npos) {
        const size_t comma = f.find(',');
        if (comma != std::string::npos && f.find(',', comma + 1) == std::string::npos)
            f[comma] = '.';
    }
    return parse_number(f, v);
}

// -1, 0 or 1: the sign of v.
int sign(double v)
{
    return (v > 0) - (v < 0);
}

// The slope at an end node (secant s0 of the end interval h0, s1 of the next, h1): the
// three-point estimate, zero when it turns against s0, at most 3 s0 where the data turn.
double end_slope(double h0, double h1, double s0, double s1)
{
    const double d = (((2.0 * h0 + h1) * s0) - (h0 * s1)) / (h0 + h1);
    if (sign(d) != sign(s0))
        return 0.0;
    if (sign(s0) != sign(s1) && std::fabs(d) > std::fabs(3.0 * s0))
        return 3.0 * s0;
    return d;
}

// The slopes of the monotone cubic at the nodes (values v[k * stride] at w[k], rising).
void slopes(const std::vector<double>& w, const double* v, size_t stride, std::vector<double>& d)
{
    const size_t m = w.size();
    auto secant = [&](size_t k) {
        return (v[(k + 1) * stride] - v[k * stride]) / (w[k + 1] - w[k]);
    };
    d.assign(m, 0.0);
    if (m == 2) {
        d[0] = d[1] = secant(0);
        return;
    }
    for (size_t k = 1; k + 1 < m; k++) {
        const double s0 = secant(k - 1), s1 = secant(k);
        if (sign(s0) == 0 || sign(s0) != sign(s1))
            continue; // a peak, a trough or a flat step: zero
        const double h0 = w[k] - w[k - 1], h1 = w[k + 1] - w[k];
        const double w0 = 2.0 * h1 + h0, w1 = h1 + 2.0 * h0;
        d[k] = (w0 + w1) / ((w0 / s0) + (w1 / s1));
    }
    d[0] = end_slope(w[1] - w[0], w[2] - w[1], secant(0), secant(1));
    d[m - 1] = end_slope(w[m - 1] - w[m - 2], w[m - 2] - w[m - 3], secant(m - 2), secant(m - 3));
}

// One sample (values v[k * stride] at wavelengths w[k], strictly rising) on the 0.5 nm
// grid; see above.
void resample(const std::vector<double>& w, const double* v, size_t stride, double* out)
{
    const size_t m = w.size();
    auto at = [&](size_t k) { return v[k * stride]; };
    std::vector<double> d;
    slopes(w, v, stride, d);
    size_t i = 0; // w[i] <= x < w[i + 1]
    for (int j = 0; j < grid; j++) {
        const double x = 380.0 + 0.5 * j;
        if (x <= w[0]) {
            out[j] = at(0);
            continue;
        }
        if (x >= w[m - 1]) {
            out[j] = at(m - 1);
            continue;
        }
        while (w[i + 1] <= x)
            i++;
        if (x == w[i]) {
            out[j] = at(i);
            continue;
        }
        const double h = w[i + 1] - w[i], t = (x - w[i]) / h, u = 1.0 - t;
        const double v0 = at(i), v1 = at(i + 1);
        const double rise = (t * t) * (3.0 - 2.0 * t);
        const double bend = h * ((((t * u) * u) * d[i]) - (((t * t) * u) * d[i + 1]));
        // The cubic lies between v0 and v1; the bounds only catch the last bit of rounding.
        const double y = v0 + (rise * (v1 - v0) + bend);
        out[j] = std::min(std::max(y, std::min(v0, v1)), std::max(v0, v1));
    }
}

// The table as read: wavelengths (sorted rising by sort_wavelengths), and values row by
// row (a wavelength's row of samples after another); where each wavelength was given,
// for the messages: its line, and its place ("4", a column "3", a field "SPEC_500") of
// the kind "line", "column" or "field".
struct Table {
    std::vector<std::string> names;
    std::vector<double> wavelengths, values;
    std::vector<int> lines;
    std::vector<std::string> places;
    const char* place_kind = "line";
};

// Sorts the wavelengths (with their rows of values) rising; false naming both places of
// a wavelength given twice (neighbours in the sorted order).
bool sort_wavelengths(Table& t, const std::string& name, std::string& error)
{
    const size_t m = t.wavelengths.size(), n = t.names.size();
    std::vector<size_t> order(m);
    for (size_t k = 0; k < m; k++)
        order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return t.wavelengths[a] < t.wavelengths[b]; });
    for (size_t k = 1; k < m; k++) {
        const size_t a = order[k - 1], b = order[k];
        if (t.wavelengths[a] == t.wavelengths[b])
            return input_fail(name, std::max(t.lines[a], t.lines[b]),
                              "wavelength " + number_text(t.wavelengths[b]) + " repeated (" +
                                  t.place_kind + "s " + t.places[std::min(a, b)] + " and " +
                                  t.places[std::max(a, b)] + ")",
                              error);
    }
    Table s;
    for (size_t k : order) {
        s.wavelengths.push_back(t.wavelengths[k]);
        s.lines.push_back(t.lines[k]);
        s.places.push_back(t.places[k]);
        s.values.insert(s.values.end(), t.values.begin() + k * n, t.values.begin() + (k + 1) * n);
    }
    t.wavelengths.swap(s.wavelengths);
    t.lines.swap(s.lines);
    t.places.swap(s.places);
    t.values.swap(s.values);
    return true;
}

// A value as read, divided by `scale`; false with the reason for a reflectance that is
// none. `hint`: whether the message suggests --percent.
bool take_value(double v, double scale, const SpectraOptions& o, const std::string& sample,
                bool hint, double& out, std::string& reason)
{
    out = v / scale;
    if (o.emission || (out >= reflectance_low && out <= reflectance_high))
        return true;
    reason = "reflectance " + number_text(v) + " of " + quoted(sample) + " is outside " +
             number_text(reflectance_low * scale) + ".." + number_text(reflectance_high * scale) +
             (hint ? " (percent values: give --percent)" : "");
    return false;
}

// The checks every layout ends with.
bool finish(Table& t, const std::string& name, std::string& error)
{
    if (t.names.empty())
        return input_fail(name, 0, "no header row and no data", error);
    if (!sort_wavelengths(t, name, error))
        return false;
    if (t.wavelengths.size() < 2)
        return input_fail(name, 0, "a spectrum needs at least two wavelengths", error);
    if (t.wavelengths.back() < 380.0 || t.wavelengths.front() > 780.0)
        return input_fail(name, 0,
                          "no wavelength from 380 to 780 nm (the data run from " +
                              number_text(t.wavelengths.front()) + " to " +
                              number_text(t.wavelengths.back()) + " nm)",
                          error);
    return true;
}

// CSV, one row a sample: a row after the header of wavelengths (in t), its name and its
// values appended to t.names and `values` (a sample's after another).
bool take_sample_row(int line, const std::vector<std::string>& f, char sep, const std::string& name,
                     const SpectraOptions& o, Table& t, std::vector<double>& values,
                     std::string& error)
{
    const size_t m = t.wavelengths.size();
    if (f.size() != m + 1)
        return input_fail(
            name, line,
            (f.size() > m + 1 ? "more than " + std::to_string(m + 1) : std::to_string(f.size())) +
                " values where the header has " + std::to_string(m + 1) + " columns",
            error);
    if (f[0].empty())
        return input_fail(name, line, "no sample name in the first column", error);
    if (t.names.size() == max_samples)
        return input_fail(name, line, "more than " + std::to_string(max_samples) + " samples",
                          error);
    t.names.push_back(printable(f[0]));
    for (size_t k = 0; k < m; k++) {
        double v, r;
        std::string reason;
        if (!number_of(f[k + 1], sep, v))
            return input_fail(
                name, line, quoted(f[k + 1]) + " is not a number (" + quoted(t.names.back()) + ")",
                error);
        if (!take_value(v, o.percent ? 100.0 : 1.0, o, t.names.back(), !o.percent, r, reason))
            return input_fail(name, line, reason, error);
        values.push_back(r);
    }
    return true;
}

bool parse_csv(std::string_view text, const std::string& name, const SpectraOptions& o, Table& t,
               std::string& error)
{
    auto fail = [&](int line, const std::string& reason) {
        return input_fail(name, line, reason, error);
    };
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    const double scale = o.percent ? 100.0 : 1.0;
    std::vector<std::string> fields;
    size_t columns = 0; // the header's
    int header_line = 0;
    bool by_rows = false;
    std::vector<double> by_sample; // one row a sample: the values a sample after another
    char sep = 0;
    size_t i = 0;
    for (int line = 1; i < text.size(); line++) {
        size_t end = text.find_first_of("\r\n", i);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view row = text.substr(i, end - i);
        i = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
        if (row.find('\0') != std::string_view::npos)
            return fail(line, "a NUL byte: not a text file");
        const size_t first = row.find_first_not_of(" \t");
        if (first == std::string_view::npos || row[first] == '#')
            continue;
        if (!sep)
            sep = separator_of(row);
        // At most one field more than a line may have: a long line of separators is refused
        // rather than multiplied in memory.
        const size_t limit = columns ? columns : max_samples + 1;
        if (!split(row, sep, limit + 1, fields))
            return fail(line, "a quoted field is not closed");
        if (!header_line && fields.size() > limit)
            return fail(line, "more than " + std::to_string(max_samples) + " samples");
        if (!header_line) {
            if (fields.size() < 2)
                return fail(line, "no samples: the header row names the wavelength column, "
                                  "then each sample, separated by commas");
            // Numbers after the first cell: wavelengths when all are such (one row a
            // sample), else the names of numbered samples ("nm,1,2,3").
            double v;
            bool numbers = true, wavelengths = true;
            for (size_t c = 1; c < fields.size(); c++) {
                numbers = numbers && number_of(fields[c], sep, v);
                wavelengths = numbers && wavelengths && v >= header_nm_low && v <= header_nm_high;
            }
            if (numbers && number_of(fields[0], sep, v))
                return fail(line, "no header row: the first row names the wavelength column "
                                  "and the samples");
            columns = fields.size();
            header_line = line;
            by_rows = wavelengths;
            for (size_t c = 1; c < fields.size() && by_rows; c++) {
                number_of(fields[c], sep, v);
                t.wavelengths.push_back(v);
                t.lines.push_back(line);
                t.places.push_back(std::to_string(c + 1));
            }
            if (by_rows)
                t.place_kind = "column";
            for (size_t c = 1; c < fields.size() && !by_rows; c++) {
                if (fields[c].empty())
                    return fail(line, "column " + std::to_string(c + 1) + " has no name");
                t.names.push_back(printable(fields[c]));
            }
            continue;
        }
        if (by_rows) {
            if (!take_sample_row(line, fields, sep, name, o, t, by_sample, error))
                return false;
            continue;
        }
        if (fields.size() != columns)
            return fail(line, (fields.size() > limit ? "more than " + std::to_string(limit)
                                                     : std::to_string(fields.size())) +
                                  " values where the header has " + std::to_string(limit) +
                                  " columns");
        double nm;
        if (!number_of(fields[0], sep, nm))
            return fail(line, quoted(fields[0]) + " is not a wavelength");
        t.wavelengths.push_back(nm);
        t.lines.push_back(line);
        t.places.push_back(std::to_string(line));
        for (size_t c = 1; c < fields.size(); c++) {
            double v, r;
            std::string reason;
            if (!number_of(fields[c], sep, v))
                return fail(line, quoted(fields[c]) + " is not a number (" +
                                      quoted(t.names[c - 1]) + ")");
            if (!take_value(v, scale, o, t.names[c - 1], !o.percent, r, reason))
                return fail(line, reason);
            t.values.push_back(r);
        }
    }
    if (by_rows && t.names.empty())
        return fail(header_line, "no samples: each row after the wavelengths names a sample, "
                                 "then gives its values");
    if (by_rows) { // a wavelength's row of samples after another, as the other layout
        const size_t m = t.wavelengths.size(), n = t.names.size();
        t.values.resize(m * n);
        for (size_t k = 0; k < m; k++)
            for (size_t s = 0; s < n; s++)
                t.values[k * n + s] = by_sample[s * m + k];
    }
    return finish(t, name, error);
}

// Whether the text is CGATS: its first line (after a byte-order mark) one word of
// capitals, digits and . / - _, with a capital: the file type ("SPECT", "CGATS.17").
bool cgats_text(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    const std::string_view first = text.substr(0, text.find_first_of("\r\n"));
    const size_t a = first.find_first_not_of(" \t"), b = first.find_last_not_of(" \t");
    if (a == std::string_view::npos)
        return false;
    bool capital = false;
    for (char c : first.substr(a, b - a + 1)) {
        capital = capital || (c >= 'A' && c <= 'Z');
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '/' ||
              c == '-' || c == '_'))
            return false;
    }
    return capital;
}

// The wavelength a field names: SPEC_380, nm380 (any case), else false.
bool spectral_field(std::string_view f, double& nm)
{
    for (std::string_view prefix : {"SPEC_", "NM"})
        if (f.size() > prefix.size() && cgats_same_name(f.substr(0, prefix.size()), prefix))
            return parse_number(f.substr(prefix.size()), nm) && nm > 0;
    return false;
}

// A keyword's value as a number; false with the reason for one that is not.
bool keyword_number(const CgatsTable& table, const char* key, const CgatsKeyword*& k, double& v,
                    std::string& reason)
{
    k = table.keyword(key);
    if (k == nullptr)
        return true;
    if (parse_number(k->value, v))
        return true;
    reason = std::string(key) + " " + quoted(k->value) + " is not a number";
    return false;
}

bool parse_cgats_spectra(std::string_view text, const std::string& name, const SpectraOptions& o,
                         Table& t, std::string& error)
{
    auto fail = [&](int line, const std::string& reason) {
        return input_fail(name, line, reason, error);
    };
    CgatsFile file;
    CgatsError e;
    if (!parse_cgats(text, file, e))
        return fail(e.line, e.reason);
    const CgatsTable* table = nullptr;
    std::vector<size_t> columns;
    for (const CgatsTable& candidate : file.tables) {
        for (size_t c = 0; c < candidate.fields.size(); c++) {
            double nm;
            if (spectral_field(candidate.fields[c], nm)) {
                t.wavelengths.push_back(nm);
                t.lines.push_back(candidate.format_line);
                t.places.push_back(std::string(candidate.fields[c]));
                columns.push_back(c);
            }
        }
        if (!columns.empty()) {
            table = &candidate;
            break;
        }
    }
    if (table == nullptr)
        return fail(0, "no spectral fields (SPEC_380 ... or nm380 ...): not a spectral CGATS file");
    t.place_kind = "field";
    const CgatsKeyword* k;
    double bands = 0, start = 0, norm = 1;
    std::string reason;
    if (!keyword_number(*table, "SPECTRAL_BANDS", k, bands, reason))
        return fail(k->line, reason);
    if (k && bands != (double)columns.size())
        return fail(k->line, "SPECTRAL_BANDS is " + k->value + " but the data format has " +
                                 std::to_string(columns.size()) + " spectral fields");
    // The fields name the wavelengths; Argyll's own Office.sp gives SPECTRAL_START_NM 380
    // over fields from SPEC_355, so the range keywords need only be numbers.
    for (const char* key : {"SPECTRAL_START_NM", "SPECTRAL_END_NM"})
        if (!keyword_number(*table, key, k, start, reason))
            return fail(k->line, reason);
    if (!keyword_number(*table, "SPECTRAL_NORM", k, norm, reason))
        return fail(k->line, reason);
    if (k && !(norm > 0))
        return fail(k->line, "SPECTRAL_NORM " + quoted(k->value) + " is not positive");
    const bool normed = k != nullptr;
    const double scale = normed ? norm : o.percent ? 100.0 : 1.0;

    const size_t n = table->rows(), m = columns.size();
    if (n == 0)
        return fail(table->data_line, "no samples: the data has no rows");
    if (n > max_samples)
        return fail(table->row_lines[max_samples],
                    "more than " + std::to_string(max_samples) + " samples");
    int name_field = table->field("SAMPLE_NAME");
    if (name_field < 0)
        name_field = table->field("SAMPLE_ID");
    t.values.assign(m * n, 0.0);
    for (size_t s = 0; s < n; s++) {
        const int line = table->row_lines[s];
        std::string label = name_field >= 0 ? printable(table->value(s, name_field)) : "";
        t.names.push_back(label.empty() ? std::to_string(s + 1) : label);
        for (size_t c = 0; c < m; c++) {
            double v;
            const std::string_view f = table->value(s, columns[c]);
            if (!parse_number(f, v))
                return fail(line, quoted(f) + " is not a number (" + quoted(t.names.back()) + ", " +
                                      t.places[c] + ")");
            if (!take_value(v, scale, o, t.names.back(), !normed && !o.percent, t.values[c * n + s],
                            reason))
                return fail(line, reason);
        }
    }
    return finish(t, name, error);
}

// The runs of a sample's given wavelengths within 380..780 nm where its value is above
// `high` (or, with below, under `low`), as (first, last) nm.
std::vector<std::pair<double, double>> runs(const Table& t, size_t s, bool below, double limit)
{
    std::vector<std::pair<double, double>> r;
    const size_t n = t.names.size();
    bool open = false;
    for (size_t k = 0; k < t.wavelengths.size(); k++) {
        const double nm = t.wavelengths[k], v = t.values[k * n + s];
        const bool hit = nm >= 380.0 && nm <= 780.0 && (below ? v < limit : v > limit);
        if (hit && open)
            r.back().second = nm;
        else if (hit)
            r.emplace_back(nm, nm);
        open = hit;
    }
    return r;
}

} // namespace

void resample_spectrum(const std::vector<double>& nm, const std::vector<double>& values,
                       double out[801])
{
    resample(nm, values.data(), 1, out);
}

bool read_spectra_memory(const void* data, std::size_t size, const std::string& name,
                         const SpectraOptions& o, std::vector<ColourPoint>& samples,
                         std::string& error, std::vector<SpectrumFacts>* facts)
{
    if (nmax10 != grid || !(light_yy0 > 0))
        return input_fail(name, 0, "the colour tables are not prepared", error);
    if (size > max_input_bytes)
        return input_fail(name, 0, "larger than " + std::to_string(max_input_bytes >> 20) + " MiB",
                          error);
    Table t;
    std::string_view text((const char*)data, data ? size : 0);
    if (!(cgats_text(text) ? parse_cgats_spectra(text, name, o, t, error)
                           : parse_csv(text, name, o, t, error)))
        return false;
    const size_t n = t.names.size();
    std::vector<ColourPoint> out(n);
    double r[grid], gx[grid], gy[grid], gz[grid];
    for (size_t s = 0; s < n; s++) {
        resample(t.wavelengths, &t.values[s], n, r);
        ColourPoint& p = out[s];
        p.label = t.names[s];
        if (!o.emission) {
            for (int j = 0; j < grid; j++)
                gx[j] = cmf_x[j] * r[j], gy[j] = cmf_y[j] * r[j], gz[j] = cmf_z[j] * r[j];
            p.X = (light_h * trapezoid_sum(gx, light)) / light_yy0;
            p.Y = (light_h * trapezoid_sum(gy, light)) / light_yy0;
            p.Z = (light_h * trapezoid_sum(gz, light)) / light_yy0;
        } else {
            // The same trapezoid weights with no illuminant: the end samples count half.
            p.X = p.Y = p.Z = 0.0;
            for (int j = 0; j < grid; j++) {
                const double w = j == 0 || j == grid - 1 ? 0.5 : 1.0;
                p.X = p.X + (cmf_x[j] * r[j]) * w;
                p.Y = p.Y + (cmf_y[j] * r[j]) * w;
                p.Z = p.Z + (cmf_z[j] * r[j]) * w;
            }
        }
    }
    for (const ColourPoint& p : out)
        if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.Z))
            return input_fail(name, 0, "the values of " + quoted(p.label) + " are too large",
                              error);
    if (o.emission) {
        double brightest = 0.0;
        for (const ColourPoint& p : out)
            brightest = std::max(brightest, p.Y);
        if (!(brightest > 0))
            return input_fail(name, 0, "no sample has a positive luminance", error);
        for (ColourPoint& p : out) {
            p.X = p.X / brightest, p.Y = p.Y / brightest, p.Z = p.Z / brightest;
            // A luminance near the smallest doubles leaves a quotient beyond them.
            if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.Z))
                return input_fail(name, 0,
                                  quoted(p.label) +
                                      " has no finite colour relative to the "
                                      "brightest sample (its luminance " +
                                      number_text(brightest) + ")",
                                  error);
        }
    }
    if (facts != nullptr) {
        std::vector<SpectrumFacts> f(n);
        for (size_t s = 0; s < n; s++) {
            f[s].from = t.wavelengths.front();
            f[s].to = t.wavelengths.back();
            if (!o.emission) {
                f[s].above_one = runs(t, s, false, 1.0);
                f[s].below_zero = runs(t, s, true, 0.0);
            }
        }
        *facts = std::move(f);
    }
    samples = std::move(out);
    return true;
}

bool read_spectra(const std::string& path, const SpectraOptions& o,
                  std::vector<ColourPoint>& samples, std::string& error,
                  std::vector<SpectrumFacts>* facts)
{
    std::string bytes;
    if (!read_file(path, bytes, error))
        return false;
    return read_spectra_memory(bytes.data(), bytes.size(), path, o, samples, error, facts);
}
