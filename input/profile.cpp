// ICC profiles through Little CMS: the checks that say which profiles describe a device's
// colours, and the mesh of any RGB or CMYK device from its relative colorimetric
// transform, with the primaries of a matrix/TRC display as its outline. Little CMS reads
// and evaluates the profile; the only bytes read here are the header's size field, to
// report truncation.
#include <lcms2.h>
#include <lcms2_plugin.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "input/input.h"
#include "input/text.h"

namespace {

// Messages from the file's bytes (tag names, descriptions) as printable ASCII.
std::string printable(const std::string& s, std::size_t limit)
{
    std::string out;
    for (char c : s.substr(0, limit))
        out += (c >= 0x20 && c < 0x7f) ? c : '?';
    return out;
}

// Little CMS allocates what a profile's tables declare before it reads them: a 1.4 KB file
// whose CLUT claims 10^8 grid points had it zero 400 MB for two seconds (the fuzzer's
// find). The allocator of our context holds its live allocations to a budget that grows
// with the file (a table in memory takes at most a few times its bytes in the file), and
// Little CMS fails a refused allocation as it fails any other.
struct Budget {
    std::size_t left;
    bool exceeded = false;
};
thread_local Budget* budget = nullptr; // the reading context's, on this thread
constexpr std::size_t block_header =
    16; // each block's size, in front of it; keeps malloc's alignment

void* budget_malloc(cmsContext, cmsUInt32Number size)
{
    if (budget && size > budget->left) {
        budget->exceeded = true;
        return nullptr;
    }
    unsigned char* block = static_cast<unsigned char*>(std::malloc(block_header + size));
    if (!block)
        return nullptr;
    const std::size_t n = size;
    std::memcpy(block, &n, sizeof n);
    if (budget)
        budget->left -= n;
    return block + block_header;
}

void budget_free(cmsContext, void* p)
{
    if (!p)
        return;
    unsigned char* block = static_cast<unsigned char*>(p) - block_header;
    std::size_t n;
    std::memcpy(&n, block, sizeof n);
    if (budget)
        budget->left += n;
    std::free(block);
}

void* budget_realloc(cmsContext c, void* p, cmsUInt32Number size)
{
    void* q = budget_malloc(c, size);
    if (q && p) {
        std::size_t n;
        std::memcpy(&n, static_cast<unsigned char*>(p) - block_header, sizeof n);
        std::memcpy(q, p, std::min<std::size_t>(n, size));
        budget_free(c, p);
    }
    return q; // null: the old block stays the caller's
}

cmsPluginMemHandler budget_plugin = {
    {cmsPluginMagicNumber, LCMS_VERSION, cmsPluginMemHandlerSig, nullptr},
    budget_malloc,
    budget_free,
    budget_realloc,
    nullptr, // zeroed, array and copy allocations: Little CMS's own, over budget_malloc
    nullptr,
    nullptr,
};

// A Little CMS context of our own, for one profile: its allocations held to a budget, and
// a log handler that keeps the first message instead of printing it, so that the library
// never writes to the terminal and the message can end our error line.
class Lcms {
public:
    explicit Lcms(std::size_t memory) : budget_{memory}, outer_(budget)
    {
        budget = &budget_;
        ctx_ = cmsCreateContext(&budget_plugin, this);
        if (ctx_) // a null context would set the process-wide handler
            cmsSetLogErrorHandlerTHR(ctx_, log);
    }
    ~Lcms()
    {
        if (ctx_)
            cmsDeleteContext(ctx_);
        budget = outer_;
    }
    Lcms(const Lcms&) = delete;
    Lcms& operator=(const Lcms&) = delete;
    cmsContext ctx() const { return ctx_; }
    // ": the message" when there was one.
    std::string reason() const { return first_.empty() ? "" : ": " + printable(first_, 120); }
    int messages() const { return messages_; }
    bool over_budget() const { return budget_.exceeded; }

private:
    static void log(cmsContext c, cmsUInt32Number, const char* text)
    {
        Lcms* self = static_cast<Lcms*>(cmsGetContextUserData(c));
        if (!self)
            return;
        self->messages_++;
        if (self->first_.empty() && text)
            self->first_ = text;
    }
    Budget budget_;
    Budget* outer_;
    cmsContext ctx_ = nullptr;
    std::string first_;
    int messages_ = 0;
};

struct ProfileCloser {
    void operator()(void* h) const { cmsCloseProfile(h); }
};
struct TransformCloser {
    void operator()(void* t) const { cmsDeleteTransform(t); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;
using Transform = std::unique_ptr<void, TransformCloser>;

std::string signature(cmsUInt32Number s)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text += (char)((s >> shift) & 0xff);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return printable(text, 4);
}

// The profile classes that describe no device's colours, as the refusal names them.
std::string class_name(cmsUInt32Number c)
{
    switch (c) {
    case cmsSigLinkClass:
        return "a device link";
    case cmsSigAbstractClass:
        return "an abstract";
    case cmsSigColorSpaceClass:
        return "a colour space conversion";
    case cmsSigNamedColorClass:
        return "a named colour";
    default:
        return "a '" + signature(c) + "' class";
    }
}

// The profile's description, printable, without surrounding spaces, at most 40
// characters; the stem when it has none.
std::string description(cmsHPROFILE h, const std::string& fallback)
{
    char text[256] = "";
    cmsGetProfileInfoASCII(h, cmsInfoDescription, "en", "US", text, sizeof text);
    text[sizeof text - 1] = '\0';
    std::string d(text);
    const std::size_t first = d.find_first_not_of(' ');
    if (first == std::string::npos)
        return fallback;
    d = printable(d.substr(first), 40);
    return d.substr(0, d.find_last_not_of(' ') + 1);
}

// A media white by name, D65 or D50 within white_tolerance, else "media".
std::string white_name_of(Point2d w)
{
    const char* name = named_white(w, white_tolerance);
    return name != nullptr ? name : "media";
}

bool chromaticity(const cmsCIEXYZ& c, Point2d& xy)
{
    const double sum = c.X + c.Y + c.Z;
    if (!(sum > 0) || !std::isfinite(sum))
        return false;
    xy = {c.X / sum, c.Y / sum};
    return xy.y != 0;
}

constexpr double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// XYZ through a 3 x 3 matrix, row-major, each row's sum in one order.
void apply(const double m[9], const double in[3], double out[3])
{
    for (int r = 0; r < 3; r++)
        out[r] = (m[3 * r] * in[0] + m[3 * r + 1] * in[1]) + m[3 * r + 2] * in[2];
}

// The adaptation that takes a matrix/TRC profile's PCS colours (D50) back to the device's
// own white: the inverse of the chromatic adaptation tag where the profile has one (every
// v4 profile, whose media white tag holds D50), else Bradford from D50 to the media white
// tag (Little CMS's cmsAdaptToIlluminant, linear, so its columns are the unit vectors'
// images), as v2 profiles that store the real media white were made; with neither, none.
bool media_adaptation(const Lcms& lcms, cmsHPROFILE h, const std::string& name, double m[9],
                      std::string& error)
{
    // The chad tag reads as 9 doubles, row by row. A tag of fewer numbers is an error that
    // older Little CMS only reports and returns all the same: take a tag only when its read
    // reported nothing.
    const int before = lcms.messages();
    const double* chad = static_cast<const double*>(cmsReadTag(h, cmsSigChromaticAdaptationTag));
    const cmsCIEXYZ* media = static_cast<const cmsCIEXYZ*>(cmsReadTag(h, cmsSigMediaWhitePointTag));
    if ((cmsIsTag(h, cmsSigChromaticAdaptationTag) && !chad) ||
        (cmsIsTag(h, cmsSigMediaWhitePointTag) && !media) || lcms.messages() != before) {
        error = name + ": unreadable chromatic adaptation or media white tag" + lcms.reason();
        return false;
    }
    if (chad) {
        if (!invert3(chad, m)) {
            error = name + ": the chromatic adaptation tag has no inverse";
            return false;
        }
        return true;
    }
    std::copy(identity, identity + 9, m);
    if (!media)
        return true;
    for (int c = 0; c < 3; c++) {
        const cmsCIEXYZ unit = {identity[c], identity[3 + c], identity[6 + c]};
        cmsCIEXYZ image;
        if (!cmsAdaptToIlluminant(&image, cmsD50_XYZ(), media, &unit)) {
            error = name + ": no adaptation from D50 to the media white";
            return false;
        }
        m[c] = image.X, m[3 + c] = image.Y, m[6 + c] = image.Z;
    }
    return true;
}

// A matrix/TRC RGB profile's primaries: its colorants, the primaries adapted to D50 for
// the PCS, taken back to the device's white by `adapt`. The white is the sum of the
// adapted colorants, the device's R = G = B = 1. g gets key, name, white, the primaries
// and their triangle as its outline, formed as a matrix gamut's.
bool colorant_triangle(const Lcms& lcms, cmsHPROFILE h, const std::string& name,
                       const double adapt[9], Gamut& g, std::string& error)
{
    const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                     cmsSigBlueColorantTag};
    const char* what[3] = {"red", "green", "blue"};
    cmsCIEXYZ col[3];
    for (int c = 0; c < 3; c++) {
        const cmsCIEXYZ* t = static_cast<const cmsCIEXYZ*>(cmsReadTag(h, tags[c]));
        if (!t) {
            error = name + ": unreadable " + what[c] + " colorant" + lcms.reason();
            return false;
        }
        const double pcs[3] = {t->X, t->Y, t->Z};
        double own[3];
        apply(adapt, pcs, own);
        col[c] = {own[0], own[1], own[2]};
    }
    Point2d p[3], white;
    const cmsCIEXYZ sum = {col[0].X + col[1].X + col[2].X, col[0].Y + col[1].Y + col[2].Y,
                           col[0].Z + col[1].Z + col[2].Z};
    for (int c = 0; c < 3; c++)
        if (!chromaticity(col[c], p[c])) {
            error = name + ": the " + std::string(what[c]) + " colorant has no chromaticity";
            return false;
        }
    if (!chromaticity(sum, white)) {
        error = name + ": the colorants add up to no white";
        return false;
    }
    std::string reason;
    if (!checked_matrix_gamut(file_stem(name), description(h, file_stem(name)), p[0], p[1], p[2],
                              white_name_of(white), white, g, reason)) {
        error = name + ": " + reason;
        return false;
    }
    return true;
}

// Little CMS's transform straight from the profile's tables, evaluated in double precision.
// Optimisation may join curves and matrices and resample a pipeline onto a grid of its
// own; on the profiles we measured (LUT RGB and CMYK, Little CMS 2.14) it changed no bit
// and no time with double formats, and with it off that holds for any profile and
// version. The one-pixel cache (cmsFLAGS_NOCACHE) serves 16-bit transforms only.
constexpr cmsUInt32Number transform_flags = cmsFLAGS_NOOPTIMIZE;

#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
// A fuzzing build runs the same code on coarse grids, so that the fuzzer tries a hundred
// times more inputs in its time: the glue does not depend on the grid's size.
constexpr int rgb_steps = 4, cmyk_steps = 4;
#else
constexpr int rgb_steps = rgb_grid_steps, cmyk_steps = cmyk_grid_steps;
#endif

// A device space's boundary on its grid, made once: the device values in [0, 1], and as
// Little CMS's floating-point formats take them (RGB 0..1, CMYK 0..100, percent).
struct Grid {
    DeviceSurface unit;
    std::vector<double> lcms;
};
const Grid& grid(bool cmyk)
{
    static const Grid rgb = [] {
        Grid g{device_surface(3, rgb_steps), {}};
        g.lcms = g.unit.device;
        return g;
    }();
    static const Grid percent = [] {
        Grid g{device_surface(4, cmyk_steps), {}};
        g.lcms = g.unit.device;
        for (double& v : g.lcms)
            v *= 100.0;
        return g;
    }();
    return cmyk ? percent : rgb;
}

// The RGB cube's surface at 11 levels an edge (0, 0.1, .., 1), 602 points, the vertices
// its device values: each grid square split along the diagonal joining the corners where
// one free channel is up and the other down, as display volume measurements triangulate
// their 602 patches (cube_surface joins the lowest and highest corners instead).
const Mesh& display_cube()
{
    static const Mesh cube = [] {
        Mesh m = cube_surface(identity, 10);
        for (std::size_t k = 0; k + 5 < m.triangles.size(); k += 6) {
            int* q = &m.triangles[k]; // (q0, q1, q2), (q0, q2, q3) of the square q0 q1 q2 q3
            const int q0 = q[0], q1 = q[1], q2 = q[2], q3 = q[5];
            const int split[6] = {q0, q1, q3, q1, q2, q3};
            std::copy(split, split + 6, q);
        }
        return m;
    }();
    return cube;
}

// Little CMS's allowance of memory for a profile: this, and 16 bytes more for each byte of
// the file.
constexpr std::size_t lcms_memory = 32u << 20;

// `count` device colours through the transform, then through `adapt`: false when one is
// not a finite number.
bool device_xyz(cmsHTRANSFORM t, const double* device, int count, const double adapt[9],
                std::vector<double>& xyz)
{
    xyz.resize((std::size_t)count * 3);
    cmsDoTransform(t, device, xyz.data(), (cmsUInt32Number)count);
    for (std::size_t v = 0; v < xyz.size(); v += 3) {
        const double pcs[3] = {xyz[v], xyz[v + 1], xyz[v + 2]};
        apply(adapt, pcs, &xyz[v]);
    }
    for (double v : xyz)
        if (!std::isfinite(v))
            return false;
    return true;
}

// The mesh facing outwards: a device whose channels map the cube with the opposite
// handedness turns it inside out. Its volume in XYZ, before the turn.
double face_outwards(Mesh& mesh)
{
    const double volume = mesh_volume(mesh);
    if (volume < 0)
        for (int i = 0; i < mesh.triangle_count(); i++)
            std::swap(mesh.triangles[3 * i + 1], mesh.triangles[3 * i + 2]);
    return volume;
}

// Every RGB or CMYK profile: the device space's boundary (device_surface) through the
// relative colorimetric transform to XYZ of the D50 PCS, the media white at Y = 1, so that
// the black, the curves and any clipping are the profile's own. A matrix/TRC profile's
// colours are then adapted back to the device's white, and its outline is its primaries'
// triangle; any other profile stays in the PCS, its outline from its colours at full drive
// (full_drive_outline), so that near-black noise cannot widen it. An RGB profile also
// gets the cube's surface at 11 levels through the same transform (display_levels).
bool profile_gamut(const Lcms& lcms, cmsHPROFILE h, bool cmyk, bool matrix_trc,
                   const std::string& name, Gamut& g, std::string& error)
{
    Gamut made;
    double adapt[9];
    std::copy(identity, identity + 9, adapt);
    if (matrix_trc) {
        if (!media_adaptation(lcms, h, name, adapt, error) ||
            !colorant_triangle(lcms, h, name, adapt, made, error))
            return false;
        made.matrix = false; // the primaries' matrix ignores the curves and the black
        std::fill(made.m, made.m + 9, 0.0);
    } else {
        made.key = file_stem(name);
        made.name = description(h, made.key);
        made.white_name = "D50";
        made.white = {cmsD50_xyY()->x, cmsD50_xyY()->y};
    }
    Profile xyz(cmsCreateXYZProfileTHR(lcms.ctx()));
    Transform t;
    if (xyz)
        t.reset(cmsCreateTransformTHR(lcms.ctx(), h, cmyk ? TYPE_CMYK_DBL : TYPE_RGB_DBL, xyz.get(),
                                      TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC, transform_flags));
    if (!t) {
        error = name + ": Little CMS cannot transform its colours" + lcms.reason();
        return false;
    }
    const Grid& s = grid(cmyk);
    const int channels = s.unit.channels;
    Mesh mesh, levels;
    mesh.triangles = s.unit.triangles;
    bool finite =
        device_xyz(t.get(), s.lcms.data(), (int)(s.lcms.size() / channels), adapt, mesh.xyz);
    if (finite && !cmyk) {
        const Mesh& cube = display_cube();
        levels.triangles = cube.triangles;
        finite = device_xyz(t.get(), cube.xyz.data(), cube.vertex_count(), adapt, levels.xyz);
    }
    if (!finite) {
        error = name + ": the profile gives colours that are not finite numbers";
        return false;
    }
    if (!matrix_trc)
        made.outline = full_drive_outline(channels, s.unit.device, mesh.xyz);
    // The PCS encodes XYZ in steps of 1/32768 of the white: a solid smaller than a cube a
    // thousandth of the white on a side (a near-black table) has the encoding's noise for its
    // chromaticities and its outline, not a gamut's.
    if (!(std::fabs(face_outwards(mesh)) >= 1e-9) || made.outline.size() < 3) {
        error = name + ": the profile's colours enclose no volume";
        return false;
    }
    if (!cmyk)
        face_outwards(levels);
    made.solid = std::move(mesh);
    made.display_levels = std::move(levels);
    g = std::move(made);
    return true;
}

// The profile's checks and its gamut, in the context lcms.
bool read_with(const Lcms& lcms, const void* data, std::size_t size, const std::string& name,
               Gamut& g, std::string& error)
{
    Profile h(cmsOpenProfileFromMemTHR(lcms.ctx(), data, (cmsUInt32Number)size));
    if (!h) {
        error = name + ": not an ICC profile" + lcms.reason();
        return false;
    }
    // The header's signatures as plain numbers: any 32 bits may stand there, and most are
    // no value of Little CMS's enumerations, which C++ may not hold in an enum variable.
    const cmsUInt32Number cls = cmsGetDeviceClass(h.get());
    if (cls != cmsSigDisplayClass && cls != cmsSigOutputClass && cls != cmsSigInputClass) {
        error =
            name + ": " + class_name(cls) + " profile, not a device's (display, output or input)";
        return false;
    }
    const cmsUInt32Number space = cmsGetColorSpace(h.get());
    if (space == cmsSigGrayData) {
        error = name + ": a grey profile has no colour gamut: its colours lie on one line";
        return false;
    }
    if (space != cmsSigRgbData && space != cmsSigCmykData) {
        error = name + ": colour space '" + signature(space) + "', not RGB or CMYK";
        return false;
    }
    // Little CMS takes a LUT before the matrix when a profile has both; so do we.
    const bool lut = cmsIsTag(h.get(), cmsSigAToB0Tag) || cmsIsTag(h.get(), cmsSigAToB1Tag) ||
                     cmsIsTag(h.get(), cmsSigDToB0Tag) || cmsIsTag(h.get(), cmsSigDToB1Tag);
    const bool cmyk = space == cmsSigCmykData;
    return profile_gamut(lcms, h.get(), cmyk, !cmyk && !lut && cmsIsMatrixShaper(h.get()), name, g,
                         error);
}

// Little CMS links a multi-process element tag's elements one by one, each time walking
// the chain so far: a chain of 3,000 elements took it 5 s, and 100,000 elements sharing one
// position in the file (0.8 MB) ran for minutes. Real profiles chain a handful (curves, a
// CLUT, a matrix), so a tag of more than this many is refused before Little CMS reads it.
constexpr unsigned long max_profile_elements = 128;

unsigned long be32(const unsigned char* b)
{
    return (unsigned long)b[0] << 24 | (unsigned long)b[1] << 16 | (unsigned long)b[2] << 8 |
           (unsigned long)b[3];
}

// The first tag of the tag table whose multi-process element chain is longer than
// max_profile_elements: its signature and its count, or false. Tags outside the file are
// left to Little CMS, which refuses them.
bool overlong_element_chain(const unsigned char* b, std::size_t size, std::string& tag,
                            unsigned long& count)
{
    if (size < 132)
        return false;
    const unsigned long tags = std::min<unsigned long>(be32(b + 128), (size - 132) / 12);
    for (unsigned long i = 0; i < tags; ++i) {
        const unsigned char* entry = b + 132 + 12 * i;
        const unsigned long offset = be32(entry + 4);
        if (offset > size || size - offset < 16 || be32(b + offset) != 0x6D706574ul) // 'mpet'
            continue;
        count = be32(b + offset + 12);
        if (count > max_profile_elements) {
            tag = signature(be32(entry));
            return true;
        }
    }
    return false;
}

} // namespace

bool read_profile_memory(const void* data, std::size_t size, const std::string& name, Gamut& g,
                         std::string& error)
{
    if (size == 0) {
        error = name + ": empty";
        return false;
    }
    if (size > max_input_bytes) {
        error = name + ": larger than the " + std::to_string(max_input_bytes >> 20) +
                " MiB an input file may have";
        return false;
    }
    // The header is 128 bytes and starts with the profile's size; Little CMS reads a
    // short profile up to its end without complaint.
    const unsigned char* b = static_cast<const unsigned char*>(data);
    if (size < 128) {
        error = name + ": too short for an ICC profile (" + std::to_string(size) + " bytes)";
        return false;
    }
    const unsigned long declared = be32(b);
    if (declared > size) {
        error = name + ": truncated: " + std::to_string(size) + " of the " +
                std::to_string(declared) + " bytes its header gives";
        return false;
    }
    std::string tag;
    unsigned long elements = 0;
    if (overlong_element_chain(b, size, tag, elements)) {
        error = name + ": its tag '" + tag + "' chains " + std::to_string(elements) +
                " processing elements, more than the " + std::to_string(max_profile_elements) +
                " a profile may";
        return false;
    }
    Lcms lcms(lcms_memory + 16 * size);
    if (!lcms.ctx()) {
        error = name + ": Little CMS cannot start";
        return false;
    }
    if (read_with(lcms, data, size, name, g, error))
        return true;
    if (lcms.over_budget())
        error = name + ": its tables would take Little CMS more than the " +
                std::to_string((lcms_memory + 16 * size) >> 20) + " MiB a profile of " +
                std::to_string(size) + " bytes may";
    return false;
}

bool read_profile(const std::string& path, Gamut& g, std::string& error)
{
    std::string bytes;
    if (!read_file(path, bytes, error))
        return false;
    return read_profile_memory(bytes.data(), bytes.size(), path, g, error);
}
