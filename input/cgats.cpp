// CGATS measurement files (CGATS.17, as instruments and profiling tools write them: .ti3,
// .txt, .it8): each patch a point, and where the RGB patches hold the device cube's
// surface on a grid, that surface as a closed mesh.
//
// Little CMS parses the file: the sheet type, the keywords and properties, the data
// format and the count of sets, with its syntax errors and their line numbers. The rows
// of the table used are then split once more here, as Little CMS splits them, for what
// its table does not keep: the line of each row, each row's count of values (it reads
// the values as one stream, so a short row shifts every value after it into the wrong
// field) and each value as written (it keeps numbers as text re-formatted to ten digits,
// and reads "-" as 0 and "0x1F" as 31).
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "input/input.h"
#include "input/text.h"

namespace {

// One row of the data: its line and where its values begin in Layout::values.
struct Row {
    int line;
    size_t first, count;
};

// The reader's messages, with the file's name.
struct Messages {
    const std::string& name;
    std::string& error;
    bool fail(int line, const std::string& reason) const
    {
        return input_fail(name, line, reason, error);
    }
};

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
}

bool same_name(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

// The line of the first include directive (".INCLUDE" or "$INCLUDE" in any case),
// anywhere in the text, or 0; `mark` gets its first character.
int include_line(std::string_view text, char& mark)
{
    int line = 1;
    for (size_t i = 0; i < text.size(); i++) {
        const char c = text[i];
        if (c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            line++;
        else if ((c == '.' || c == '$') && same_name(text.substr(i + 1, 7), "INCLUDE")) {
            mark = c;
            return line;
        }
    }
    return 0;
}

// Little CMS's messages read ": Line 12, reason" (the file name empty, read from memory).
void on_lcms_error(cmsContext context, cmsUInt32Number, const char* text)
{
    auto* first = static_cast<std::string*>(cmsGetContextUserData(context));
    if (first->empty())
        *first = text && *text ? text : "unreadable";
}

bool lcms_failure(const Messages& msg, const std::string& text)
{
    std::string_view t = text;
    int line = 0;
    const size_t at = t.find("Line ");
    if (at != std::string_view::npos && at <= 2) {
        size_t i = at + 5;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9' && line < 100000000)
            line = line * 10 + (t[i++] - '0');
        if (i < t.size() && t[i] == ',')
            i++;
        while (i < t.size() && t[i] == ' ')
            i++;
        t.remove_prefix(i);
    }
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r' || t.back() == ' '))
        t.remove_suffix(1);
    std::string reason;
    for (size_t i = 0; i < t.size() && i < 160; i++)
        reason += (unsigned char)t[i] < 32 || t[i] == 127 ? ' ' : t[i];
    return msg.fail(line, reason);
}

// Where table `table` (0-based) has its BEGIN_DATA_FORMAT, BEGIN_DATA and END_DATA, and
// its rows, by the rules of Little CMS's tokeniser: space and tab separate, '#' starts a
// comment, a string runs from a quote to the same quote or the end of the line, a line
// ends at LF, CR or CR LF, and the text at NUL or ^Z. A first line of a single word is the
// sheet type and is not split.
struct Layout {
    int format_line = 0, data_line = 0, end_line = 0;
    std::vector<Row> rows;
    std::vector<std::string_view> values;
    std::string_view value(size_t row, int field) const { return values[rows[row].first + field]; }
};

Layout layout_of(std::string_view text, int table)
{
    Layout out;
    size_t i = 0;
    int line = 1;
    const size_t first_end = text.find_first_of("\r\n");
    const std::string_view first = text.substr(0, first_end);
    const size_t word = first.find_first_not_of(" \t");
    if (word != std::string_view::npos &&
        first.find_first_not_of(" \t", first.find_first_of(" \t", word)) == std::string_view::npos)
        i = first_end == std::string_view::npos ? text.size() : first_end;
    enum { header, data, done } state = header;
    int tables = 0;
    Row row{line, 0, 0};
    auto end_line = [&]() {
        if (state == data && row.count)
            out.rows.push_back(row);
        line++;
        row = Row{line, out.values.size(), 0};
    };
    while (i < text.size() && state != done) {
        const char c = text[i];
        if (c == '\0' || c == '\x1a')
            break;
        if (c == '\n' || c == '\r') {
            i += c == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
            end_line();
            continue;
        }
        if (c == ' ' || c == '\t') {
            i++;
            continue;
        }
        if (c == '#') {
            while (i < text.size() && text[i] != '\n' && text[i] != '\r')
                i++;
            continue;
        }
        std::string_view token;
        bool string = c == '"' || c == '\'';
        if (string) {
            const size_t start = ++i;
            while (i < text.size() && text[i] != c && text[i] != '\n' && text[i] != '\r' &&
                   text[i] != '\0')
                i++;
            token = text.substr(start, i - start);
            if (i < text.size() && text[i] == c)
                i++;
        } else {
            const size_t start = i;
            while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\n' &&
                   text[i] != '\r' && text[i] != '#' && text[i] != '"' && text[i] != '\'' &&
                   text[i] != '\0' && text[i] != '\x1a')
                i++;
            token = text.substr(start, i - start);
        }
        if (state == header && !string) {
            if (same_name(token, "BEGIN_DATA_FORMAT") && tables == table)
                out.format_line = line;
            else if (same_name(token, "BEGIN_DATA") && tables++ == table) {
                out.data_line = line;
                state = data;
            }
        } else if (state == data) {
            if (!string && same_name(token, "END_DATA")) {
                if (row.count)
                    out.rows.push_back(row);
                out.end_line = line;
                state = done;
            } else {
                if (!row.count)
                    row.first = out.values.size();
                out.values.push_back(token);
                row.count++;
            }
        }
    }
    return out;
}

// The fields a reader needs, by their index in the data format (-1: absent).
struct Fields {
    int device[4] = {-1, -1, -1, -1};
    int channels = 0; // 3 RGB, 4 CMYK, 0 neither
    int colour[3] = {-1, -1, -1};
    bool lab = false;
    bool has_colour = false;
    int id = -1;
};

int field_index(char** names, int n, const char* want)
{
    for (int i = 0; names && i < n; i++)
        if (names[i] && same_name(names[i], want))
            return i;
    return -1;
}

Fields fields_of(cmsHANDLE it8)
{
    Fields f;
    char** names = nullptr;
    const int n = cmsIT8EnumDataFormat(it8, &names);
    static const char* const rgb[3] = {"RGB_R", "RGB_G", "RGB_B"};
    static const char* const cmyk[4] = {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"};
    static const char* const xyz[3] = {"XYZ_X", "XYZ_Y", "XYZ_Z"};
    static const char* const lab[3] = {"LAB_L", "LAB_A", "LAB_B"};
    int r[3], k[4];
    bool has_rgb = true, has_cmyk = true, has_xyz = true, has_lab = true;
    for (int c = 0; c < 3; c++) {
        has_rgb = (r[c] = field_index(names, n, rgb[c])) >= 0 && has_rgb;
        has_xyz = (f.colour[c] = field_index(names, n, xyz[c])) >= 0 && has_xyz;
    }
    for (int c = 0; c < 4; c++)
        has_cmyk = (k[c] = field_index(names, n, cmyk[c])) >= 0 && has_cmyk;
    // Both sets of device fields: the colour representation the header names decides
    // (COLOR_REP "CMYK_LAB"), else RGB.
    const char* rep = cmsIT8GetProperty(it8, "COLOR_REP");
    const bool says_cmyk = rep && std::strncmp(rep, "CMYK", 4) == 0;
    if (has_rgb && !(has_cmyk && says_cmyk)) {
        f.channels = 3;
        std::copy(r, r + 3, f.device);
    } else if (has_cmyk) {
        f.channels = 4;
        std::copy(k, k + 4, f.device);
    }
    if (!has_xyz) {
        for (int c = 0; c < 3; c++)
            has_lab = (f.colour[c] = field_index(names, n, lab[c])) >= 0 && has_lab;
        f.lab = has_lab;
    }
    f.has_colour = has_xyz || has_lab;
    f.id = field_index(names, n, "SAMPLE_ID");
    return f;
}

const char* const device_names[2][4] = {{"RGB_R", "RGB_G", "RGB_B", ""},
                                        {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"}};

// The white LAB values are relative to: D50 unless the header's weighting function
// names D65 (WEIGHTING_FUNCTION "ILLUMINANT, D65"). CIE 15 tristimulus values, 2 degrees.
bool lab_white(cmsHANDLE it8, const Messages& msg, int line, double& Xn, double& Zn)
{
    const char* w = cmsIT8GetPropertyMulti(it8, "WEIGHTING_FUNCTION", "ILLUMINANT");
    if (!w || same_name(w, "D50")) {
        Xn = 0.96422, Zn = 0.82521;
        return true;
    }
    if (same_name(w, "D65")) {
        Xn = 0.95047, Zn = 1.08883;
        return true;
    }
    return msg.fail(line, "L*a*b* relative to illuminant " + quoted(w) +
                              ": only D50 and D65 are known (give XYZ_X, XYZ_Y, XYZ_Z)");
}

// The device values of one patch, scaled later, and its XYZ as measured.
struct Patch {
    double device[4];
    double X, Y, Z;
};

// The vertices and triangles of the RGB cube's surface on the grid of `levels` (rising,
// from 0 to the device maximum), each surface point the mean of the patches at it; false
// when a surface point has no patch. Each face's grid squares are split into two
// triangles, counter-clockwise seen from outside the cube, vertices shared between faces.
bool cube_surface(const std::vector<Patch>& p, const std::vector<double>& levels, Mesh& mesh,
                  bool other_diagonal = false)
{
    const int n = (int)levels.size();
    auto level = [&](double v) {
        const auto it = std::lower_bound(levels.begin(), levels.end(), v);
        return it != levels.end() && *it == v ? (int)(it - levels.begin()) : -1;
    };
    auto on_surface = [&](int i, int j, int k) {
        return i == 0 || j == 0 || k == 0 || i == n - 1 || j == n - 1 || k == n - 1;
    };
    std::vector<int> vertex((size_t)n * n * n, -1), count;
    std::vector<double> sum;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            for (int k = 0; k < n; k++)
                if (on_surface(i, j, k)) {
                    vertex[((size_t)i * n + j) * n + k] = (int)count.size();
                    count.push_back(0);
                }
    sum.assign(3 * count.size(), 0.0);
    for (const Patch& q : p) {
        const int i = level(q.device[0]), j = level(q.device[1]), k = level(q.device[2]);
        if (i < 0 || j < 0 || k < 0 || !on_surface(i, j, k))
            continue;
        const int v = vertex[((size_t)i * n + j) * n + k];
        count[v]++;
        sum[3 * v] += q.X, sum[3 * v + 1] += q.Y, sum[3 * v + 2] += q.Z;
    }
    if (std::find(count.begin(), count.end(), 0) != count.end())
        return false;
    mesh.xyz.resize(sum.size());
    for (size_t v = 0; v < count.size(); v++)
        for (int c = 0; c < 3; c++)
            mesh.xyz[3 * v + c] = sum[3 * v + c] / count[v];
    mesh.triangles.clear();
    for (int c = 0; c < 3; c++) {
        // (c, a, b) is a cyclic order of R, G, B, so the face square's corners (a, b) run
        // counter-clockwise seen from +c.
        const int a = (c + 1) % 3, b = (c + 2) % 3;
        for (int side : {0, n - 1}) {
            for (int u = 0; u + 1 < n; u++)
                for (int w = 0; w + 1 < n; w++) {
                    auto corner = [&](int du, int dw) {
                        int ijk[3];
                        ijk[c] = side, ijk[a] = u + du, ijk[b] = w + dw;
                        return vertex[((size_t)ijk[0] * n + ijk[1]) * n + ijk[2]];
                    };
                    const int p00 = corner(0, 0), p10 = corner(1, 0), p11 = corner(1, 1),
                              p01 = corner(0, 1);
                    const int outward[6] = {p00, p10, p11, p00, p11, p01};
                    const int inward[6] = {p00, p11, p10, p00, p01, p11};
                    // Split along p10 - p01 instead, as display volume measurements are.
                    const int outward_other[6] = {p00, p10, p01, p10, p11, p01};
                    const int inward_other[6] = {p00, p01, p10, p10, p01, p11};
                    const int* t = other_diagonal ? (side == 0 ? inward_other : outward_other)
                                                  : (side == 0 ? inward : outward);
                    mesh.triangles.insert(mesh.triangles.end(), t, t + 6);
                }
        }
    }
    // A device whose channels map the cube with the opposite handedness (its primaries
    // clockwise on xy) turns the surface inside out: its triangles are then reversed.
    double volume = 0.0;
    for (size_t t = 0; t < mesh.triangles.size(); t += 3) {
        const double* p0 = &mesh.xyz[3 * mesh.triangles[t]];
        const double* p1 = &mesh.xyz[3 * mesh.triangles[t + 1]];
        const double* p2 = &mesh.xyz[3 * mesh.triangles[t + 2]];
        volume += p0[0] * (p1[1] * p2[2] - p1[2] * p2[1]) +
                  p0[1] * (p1[2] * p2[0] - p1[0] * p2[2]) + p0[2] * (p1[0] * p2[1] - p1[1] * p2[0]);
    }
    if (volume < 0)
        for (size_t t = 0; t < mesh.triangles.size(); t += 3)
            std::swap(mesh.triangles[t + 1], mesh.triangles[t + 2]);
    return true;
}

// The grid of an RGB set: each channel's levels are its values on the patches where the
// other two are 0 (the cube's edges from black), which must be the same for R, G and B, at
// least two, from 0 to the device maximum. A grid too large for the patches to hold its
// surface is refused before anything is allocated.
bool grid_levels(const std::vector<Patch>& p, double top, std::vector<double>& levels)
{
    std::vector<double> edge[3];
    for (const Patch& q : p)
        for (int c = 0; c < 3; c++)
            if (q.device[(c + 1) % 3] == 0 && q.device[(c + 2) % 3] == 0)
                edge[c].push_back(q.device[c]);
    for (auto& e : edge) {
        std::sort(e.begin(), e.end());
        e.erase(std::unique(e.begin(), e.end()), e.end());
    }
    if (edge[0] != edge[1] || edge[0] != edge[2] || edge[0].size() < 2 || edge[0].front() != 0 ||
        edge[0].back() != top)
        return false;
    const double n = (double)edge[0].size();
    if (n * n * n - (n - 2) * (n - 2) * (n - 2) > (double)p.size())
        return false;
    levels = edge[0];
    return true;
}

std::string stem_of(const std::string& name)
{
    const size_t slash = name.find_last_of('/');
    std::string s = slash == std::string::npos ? name : name.substr(slash + 1);
    const size_t dot = s.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        s.erase(dot);
    return s.empty() ? name : s;
}

} // namespace

// The standard's layout of a display's volume measurement: the 602 patches of the RGB
// cube's surface at 11 levels an edge, each once, the levels rising and alike in R, G and
// B, and Y rising along each edge from black to a primary. False at the first patch that
// breaks it (its line), or at the data's end for a count.
static bool check_surface_layout(const std::vector<Patch>& p, const Layout& layout, double scale,
                                 const Messages& msg)
{
    constexpr int levels = 11, points = 602;
    if (p.size() != (size_t)points)
        return msg.fail(layout.end_line, std::to_string(p.size()) +
                                             " patches: a display's volume measurement has 602 "
                                             "(the RGB cube's surface at 11 levels an edge)");
    // The grid: each channel's levels are its values along its edge from black (the other
    // two at 0), which must be 11, from 0 to the device maximum, the same for R, G and B.
    std::vector<std::pair<double, size_t>> edge[3]; // (level, row), black on every edge
    for (size_t r = 0; r < p.size(); r++)
        for (int c = 0; c < 3; c++)
            if (p[r].device[(c + 1) % 3] == 0 && p[r].device[(c + 2) % 3] == 0)
                edge[c].push_back({p[r].device[c], r});
    for (int c = 0; c < 3; c++) {
        std::stable_sort(edge[c].begin(), edge[c].end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        const std::string name = std::string(1, "RGB"[c]);
        for (size_t k = 1; k < edge[c].size(); k++)
            if (edge[c][k].first == edge[c][k - 1].first)
                return msg.fail(layout.rows[edge[c][k].second].line,
                                "the same device values twice");
        bool same = edge[c].size() == (size_t)levels && edge[c].back().first == scale;
        for (size_t k = 0; same && k < edge[c].size(); k++)
            same = edge[c][k].first == edge[0][k].first;
        if (!same)
            return msg.fail(edge[c].empty() ? layout.end_line
                                            : layout.rows[edge[c].back().second].line,
                            "the " + name + " edge from black has " +
                                std::to_string(edge[c].size()) +
                                " levels up to " +
                                number_text(edge[c].empty() ? 0.0 : edge[c].back().first) +
                                ": expected the same 11 on every edge, 0 to " + number_text(scale));
        // The display's response along it: Y rising with the device value, else the
        // device values and colours do not belong together.
        for (size_t k = 1; k < edge[c].size(); k++)
            if (!(p[edge[c][k].second].Y > p[edge[c][k - 1].second].Y))
                return msg.fail(layout.rows[edge[c][k].second].line,
                                "Y does not rise along the " + name + " edge from black (at " +
                                    number_text(edge[c][k].first) + ")");
    }
    std::vector<double> grid(levels);
    for (int k = 0; k < levels; k++)
        grid[k] = edge[0][k].first;
    // Every patch on that grid's surface, each point once.
    std::vector<char> seen(levels * levels * levels, 0);
    for (size_t r = 0; r < p.size(); r++) {
        int g[3];
        for (int c = 0; c < 3; c++) {
            const auto at = std::find(grid.begin(), grid.end(), p[r].device[c]);
            g[c] = at == grid.end() ? -1 : (int)(at - grid.begin());
        }
        if (g[0] < 0 || g[1] < 0 || g[2] < 0)
            return msg.fail(layout.rows[r].line, "device values off the grid's 11 levels");
        const bool surface = g[0] == 0 || g[1] == 0 || g[2] == 0 || g[0] == levels - 1 ||
                             g[1] == levels - 1 || g[2] == levels - 1;
        if (!surface)
            return msg.fail(layout.rows[r].line, "a patch inside the cube, not on its surface");
        char& s = seen[(g[0] * levels + g[1]) * levels + g[2]];
        if (s)
            return msg.fail(layout.rows[r].line, "the same device values twice");
        s = 1;
    }
    return true;
}

static bool read_cgats(const void* data, std::size_t size, const std::string& name,
                       Measurements& m, std::string& error, bool surface_layout)
{
    const Messages msg{name, error};
    const std::string_view text((const char*)data, data ? size : 0);
    if (text.empty())
        return msg.fail(0, "empty file");
    if (text.size() > max_input_bytes)
        return msg.fail(0, "larger than " + std::to_string(max_input_bytes >> 20) + " MiB");
    const size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        return msg.fail(1 + (int)std::count(text.begin(), text.begin() + nul, '\n'),
                        "a NUL byte: not a text file");
    // Little CMS would open the file an include directive names, from anywhere: a
    // measurement file is read on its own.
    char mark = 0;
    if (const int line = include_line(text, mark))
        return msg.fail(line, mark + std::string("INCLUDE is not allowed"));

    std::string lcms_error;
    cmsContext context = cmsCreateContext(nullptr, &lcms_error);
    if (!context)
        return msg.fail(0, "out of memory");
    cmsSetLogErrorHandlerTHR(context, on_lcms_error);
    cmsHANDLE it8 = cmsIT8LoadFromMem(context, text.data(), (cmsUInt32Number)text.size());
    struct Release {
        cmsContext context;
        cmsHANDLE& it8;
        ~Release()
        {
            if (it8)
                cmsIT8Free(it8);
            cmsDeleteContext(context);
        }
    } release{context, it8};
    if (!it8 && lcms_error.empty())
        return msg.fail(0, "not a CGATS file (its first line names no file type)");
    if (!lcms_error.empty())
        return lcms_failure(msg, lcms_error);

    // The first table with device values and colours, else the first with device
    // values, else the first (for the messages).
    const int tables = (int)cmsIT8TableCount(it8);
    int table = 0;
    Fields f;
    for (int t = 0; t < tables && !(f.channels && f.has_colour); t++) {
        cmsIT8SetTable(it8, t);
        const Fields ft = fields_of(it8);
        if (t == 0 || (ft.channels && (!f.channels || ft.has_colour)))
            f = ft, table = t;
    }
    cmsIT8SetTable(it8, table);
    char** format = nullptr;
    const int field_count = cmsIT8EnumDataFormat(it8, &format);
    const Layout layout = layout_of(text, table);
    if (!f.channels)
        return msg.fail(layout.format_line, "no device values (fields RGB_R, RGB_G, RGB_B or "
                                            "CMYK_C, CMYK_M, CMYK_Y, CMYK_K)");
    if (!f.has_colour)
        return msg.fail(layout.format_line,
                        "no colours (fields XYZ_X, XYZ_Y, XYZ_Z or LAB_L, LAB_A, LAB_B)");
    if (layout.rows.empty())
        return msg.fail(layout.data_line, "no patches");
    for (const Row& r : layout.rows)
        if ((int)r.count != field_count)
            return msg.fail(r.line, std::to_string(r.count) + " values where the data format has " +
                                        std::to_string(field_count) + " fields");
    const char* sets = cmsIT8GetProperty(it8, "NUMBER_OF_SETS");
    double declared = 0;
    if (!sets || !parse_number(sets, declared) || declared != (double)layout.rows.size())
        return msg.fail(layout.end_line, "NUMBER_OF_SETS is " + quoted(sets ? sets : "") +
                                             " but the data has " +
                                             std::to_string(layout.rows.size()) + " rows");
    double Xn = 1, Zn = 1;
    if (f.lab && !lab_white(it8, msg, layout.format_line, Xn, Zn))
        return false;

    // The values, each checked where it is.
    std::vector<Patch> patches(layout.rows.size());
    const char* const* device_name = device_names[f.channels == 4];
    double top = 0;
    for (size_t r = 0; r < layout.rows.size(); r++) {
        const Row& row = layout.rows[r];
        Patch& q = patches[r];
        auto number = [&](int field, const char* what, double& v) {
            if (parse_number(layout.value(r, field), v))
                return true;
            return msg.fail(row.line,
                            quoted(layout.value(r, field)) + " is not a number (" + what + ")");
        };
        for (int c = 0; c < f.channels; c++) {
            if (!number(f.device[c], device_name[c], q.device[c]))
                return false;
            if (q.device[c] < 0)
                return msg.fail(row.line, "negative device value " +
                                              quoted(layout.value(r, f.device[c])) + " (" +
                                              device_name[c] + ")");
            top = std::max(top, q.device[c]);
        }
        double v[3];
        static const char* const xyz[3] = {"XYZ_X", "XYZ_Y", "XYZ_Z"};
        static const char* const lab[3] = {"LAB_L", "LAB_A", "LAB_B"};
        for (int c = 0; c < 3; c++)
            if (!number(f.colour[c], f.lab ? lab[c] : xyz[c], v[c]))
                return false;
        if (f.lab)
            lab_to_xyz(Lab{v[0], v[1], v[2]}, Xn, Zn, q.X, q.Y, q.Z);
        else
            q.X = v[0], q.Y = v[1], q.Z = v[2];
        const double t[3] = {q.X, q.Y, q.Z};
        for (int c = 0; c < 3; c++)
            if (t[c] < 0 || !std::isfinite(t[c]))
                return msg.fail(row.line, f.lab ? std::string("L*a*b* gives a negative ") + "XYZ"[c]
                                                : std::string("negative ") + xyz[c] + " " +
                                                      quoted(layout.value(r, f.colour[c])));
    }

    // CGATS.17 gives device values in percent; some tools write 0..1. No header keyword
    // says which, so the largest value decides: at most 1, the scale is 0..1.
    if (top > 100)
        return msg.fail(0, "device values up to " + number_text(top) +
                               ": expected 0..100 (percent) or 0..1");
    const double scale = top <= 1 ? 1.0 : 100.0;
    if (surface_layout) {
        if (f.channels != 3 || f.lab)
            return msg.fail(layout.format_line, "a display's volume measurement needs the fields "
                                                "RGB_R, RGB_G, RGB_B and XYZ_X, XYZ_Y, XYZ_Z");
        if (!check_surface_layout(patches, layout, scale, msg))
            return false;
    }

    // The device white (RGB all at the maximum, CMYK all 0), the mean of every patch of
    // it (a target repeats its white to follow drift), else the brightest patch.
    double white[3] = {0, 0, 0};
    int whites = 0;
    for (const Patch& q : patches) {
        bool is_white = true;
        for (int c = 0; c < f.channels; c++)
            is_white = is_white && q.device[c] == (f.channels == 3 ? scale : 0.0);
        if (is_white)
            white[0] += q.X, white[1] += q.Y, white[2] += q.Z, whites++;
    }
    if (whites)
        for (double& w : white)
            w = w / whites;
    else
        for (const Patch& q : patches)
            if (q.Y > white[1])
                white[0] = q.X, white[1] = q.Y, white[2] = q.Z;
    if (!(white[1] > 0))
        return msg.fail(0, "no patch has a positive Y");

    Measurements out;
    out.patches.reserve(patches.size());
    std::vector<Point2d> xy;
    for (size_t r = 0; r < patches.size(); r++) {
        Patch& q = patches[r];
        q.X = q.X / white[1], q.Y = q.Y / white[1], q.Z = q.Z / white[1];
        const std::string label =
            f.id >= 0 ? printable(layout.value(r, f.id)) : std::to_string(r + 1);
        out.patches.push_back({label, q.X, q.Y, q.Z});
        const double s = q.X + q.Y + q.Z;
        if (s > 0)
            xy.push_back({q.X / s, q.Y / s});
    }
    Gamut& g = out.gamut;
    g.key = stem_of(name);
    const char* descriptor = cmsIT8GetProperty(it8, "DESCRIPTOR");
    g.name = descriptor && *descriptor ? printable(descriptor) : g.key;
    const double ws = white[0] + white[1] + white[2];
    g.white = {white[0] / ws, white[1] / ws};
    g.white_name = std::hypot(g.white.x - 0.3457, g.white.y - 0.3585) <= 0.005   ? "D50"
                   : std::hypot(g.white.x - 0.3127, g.white.y - 0.3290) <= 0.005 ? "D65"
                                                                                 : "measured";
    g.matrix = false;
    g.outline = convex_hull(xy);
    std::vector<double> levels;
    if (f.channels == 3 && grid_levels(patches, scale, levels))
        out.has_solid = cube_surface(patches, levels, g.solid, surface_layout);
    if (f.channels == 4) {
        std::vector<DevicePatch> device(patches.size());
        for (size_t r = 0; r < patches.size(); r++) {
            for (int c = 0; c < 4; c++)
                device[r].device[c] = patches[r].device[c] / scale;
            device[r].X = patches[r].X, device[r].Y = patches[r].Y, device[r].Z = patches[r].Z;
        }
        std::string reason;
        out.has_solid = press_solid(device, g.solid, reason);
    }
    m = std::move(out);
    return true;
}

bool read_measurements(const std::string& path, Measurements& m, std::string& error)
{
    std::string bytes;
    if (!read_file(path, bytes, error))
        return false;
    return read_measurements_memory(bytes.data(), bytes.size(), path, m, error);
}

bool read_measurements_memory(const void* data, std::size_t size, const std::string& name,
                              Measurements& m, std::string& error)
{
    return read_cgats(data, size, name, m, error, false);
}

bool read_surface_measurements_memory(const void* data, std::size_t size,
                                      const std::string& name, Measurements& m,
                                      std::string& error)
{
    return read_cgats(data, size, name, m, error, true);
}

bool read_surface_measurements(const std::string& path, Measurements& m, std::string& error)
{
    std::string bytes;
    if (!read_file(path, bytes, error))
        return false;
    return read_surface_measurements_memory(bytes.data(), bytes.size(), path, m, error);
}
