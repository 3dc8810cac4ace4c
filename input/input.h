// Readers of the files and values a user brings: primaries, ICC profiles, measurement
// files (CGATS) and spectra. They turn untrusted bytes into gamuts and points; nothing
// else in the program reads a file it did not write.
//
// Every reader returns false with one line in `error` naming the file, the line where
// there is one, and the reason ("FOGRA39L.ti3: line 12: 'x' is not a number"), and then
// leaves its result untouched: never a partial gamut. Files are read whole into memory
// first, up to max_input_bytes; the *_memory forms take the bytes (the fuzz targets call
// them) and `name` for the messages.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gamut/gamut.h"

constexpr std::size_t max_input_bytes = 64u << 20; // a larger file is refused unread

// Reads a whole file of at most max_input_bytes; false with "FILE: reason" otherwise.
bool read_file(const std::string& path, std::string& bytes, std::string& error);

// --space NAME=xr,yr,xg,yg,xb,yb,xw,yw: an RGB matrix gamut from the chromaticities of
// its primaries and white, formed exactly as the built-in spaces are (white name
// "given"). NAME: letters, digits, '-', '_' and '.', at most 32.
bool parse_space(const std::string& value, Gamut& g, std::string& error);

// matrix_gamut with the checks it needs and makes none of: false with the reason, and g
// untouched, when the primaries lie on one line or the white on the line through two of
// them (no invertible matrix). Chromaticities with y = 0 are the caller's to refuse.
bool checked_matrix_gamut(const std::string& key, const std::string& name, Point2d red,
                          Point2d green, Point2d blue, const std::string& white_name, Point2d white,
                          Gamut& g, std::string& reason);

// --profile FILE: an ICC profile (v2 or v4) of an RGB or CMYK device, of the display,
// output or input class, read with Little CMS. The gamut is a mesh: the device space's
// boundary on a grid (device_surface) through the profile's relative colorimetric
// transform to PCS XYZ (D50, the media white at Y = 1), so that its black, its curves and
// any clipping are the profile's. A matrix/TRC RGB profile (with no LUT) has its colours
// adapted back to the media white, its adapted colorants as red, green and blue and their
// triangle as its outline; any other profile's outline is full_drive_outline of its
// colours. An RGB profile also gets display_levels, the cube's surface at 11 levels an
// edge through the same transform. A grey profile is refused: its colours lie on one line.
bool read_profile(const std::string& path, Gamut& g, std::string& error);
bool read_profile_memory(const void* data, std::size_t size, const std::string& name, Gamut& g,
                         std::string& error);

// --measurements FILE: CGATS text (.ti3, .txt, .it8) with device values (RGB_R/G/B or
// CMYK_C/M/Y/K, 0..1, 0..100 or 8-bit codes 0..255, by their largest) and XYZ_X/Y/Z
// (relative or in cd/m2) or LAB_L/A/B. Each patch becomes a point, XYZ relative to the
// white at Y = 1: the white patch (device white: RGB at its maximum, CMYK all zero), or
// for a reflective display (CGV_DISPLAY_TYPE REFLECTIVE) the perfect diffuse reflector
// the file gives; where the patches hold the device cube's surface on a grid, `gamut`
// gets that surface as its solid (has_solid true). What the reader had to assume (the
// scale, absolute XYZ) is in `notes`.
struct Measurements {
    std::vector<ColourPoint> patches;
    bool has_solid = false;
    Gamut gamut; // key and name from the file's name; outline always; solid if has_solid
    std::vector<std::string> notes; // what the reader assumed ("NAME: ..."), one line each
    double white_luminance = 0;     // cd/m2, 0 unknown
    int channels = 0;               // 3 (RGB) or 4 (CMYK)
    std::vector<double> device;     // beside patches: `channels` device values each, 0..1
};
bool read_measurements(const std::string& path, Measurements& m, std::string& error);
bool read_measurements_memory(const void* data, std::size_t size, const std::string& name,
                              Measurements& m, std::string& error);

// The same, refused unless the patches hold a solid: an RGB set whose patches hold a grid
// of the cube's surface (levels alike in R, G and B, Y rising along each edge from black,
// repeated points averaged; other patches may lie off the grid or inside), or a CMYK set
// press_solid takes. The reason names the grid or the faces that are missing.
bool read_solid_measurements(const std::string& path, Measurements& m, std::string& error);
bool read_solid_measurements_memory(const void* data, std::size_t size, const std::string& name,
                                    Measurements& m, std::string& error);

// The same, held to the layout of a display's volume measurement: exactly the 602 patches
// of the RGB cube's surface at 11 levels an edge (each once), RGB_R/G/B and XYZ_X/Y/Z, the
// levels rising and alike in R, G and B, and Y rising along each edge from black. False
// with the line of the first patch that breaks it. Each grid square of the solid is split
// along the diagonal joining its corners where one channel is up and the other down, as
// display volume measurements triangulate it.
bool read_surface_measurements(const std::string& path, Measurements& m, std::string& error);
bool read_surface_measurements_memory(const void* data, std::size_t size, const std::string& name,
                                      Measurements& m, std::string& error);

// --spectra FILE: CSV (one column a sample and a row a wavelength, or one row a sample
// under a header of wavelengths) or spectral CGATS (SPEC_380 ... fields; SPECTRAL_NORM
// divides), wavelengths in nm in either order. Reflectance (0..1, or 0..100 with percent)
// gives XYZ under the selected illuminant and observer on the optimal solid's scale (the
// white at Y = 1); emission gives XYZ relative to the brightest sample (Y = 1). Each
// sample is resampled to the 0.5 nm grid of 380..780 nm (resample_spectrum); samples
// outside the range are cut.
struct SpectraOptions {
    bool percent = false;
    bool emission = false;
};
// What the reader saw of a sample besides its colour, for answers that explain it: the
// range it was measured over, and the runs of its given wavelengths within 380..780 nm
// where a reflectance is above 1 or below 0, as (first, last) nm (none for emission).
struct SpectrumFacts {
    double from = 0, to = 0;
    std::vector<std::pair<double, double>> above_one, below_zero;
};
bool read_spectra(const std::string& path, const SpectraOptions& o,
                  std::vector<ColourPoint>& samples, std::string& error,
                  std::vector<SpectrumFacts>* facts = nullptr);
bool read_spectra_memory(const void* data, std::size_t size, const std::string& name,
                         const SpectraOptions& o, std::vector<ColourPoint>& samples,
                         std::string& error, std::vector<SpectrumFacts>* facts = nullptr);
// Values at the wavelengths nm (strictly rising, at least two) on the 0.5 nm grid of
// 380..780 nm, as the reader resamples them: the monotone cubic, the ends repeated.
void resample_spectrum(const std::vector<double>& nm, const std::vector<double>& values,
                       double out[801]);

// The boundary of a device space [0, 1]^n (3 channels: RGB, the cube's six faces; 4: CMYK,
// twelve faces, the choice explained in surface.cpp) sampled on a grid of `steps` cells
// an edge: each vertex's device values (channels a vertex, in order) and triangles over
// them, each grid square split in two, edges shared between faces merged, every edge in
// exactly two triangles and all triangles oriented alike. Whether that is outward depends
// on the device's map to XYZ: flip them all when mesh_volume comes out negative.
struct DeviceSurface {
    int channels = 0;
    std::vector<double> device;
    std::vector<int> triangles;
};
DeviceSurface device_surface(int channels, int steps);
// The chromaticity outline of a device that is not a pure matrix display: the convex hull
// of the colours at full drive of a channel, so that near-black colours, whose
// chromaticity is mostly noise, cannot widen it. RGB: the colours with a channel at 1 (the
// three faces of the cube through white; for an additive display exactly the primaries'
// triangle). CMYK: the colours with no black and one of C, M, Y at 1 (the primaries,
// secondaries and their overprints). `device`: `channels` values a colour in [0, 1];
// `xyz`: 3 a colour. Colours with X + Y + Z <= 0 are skipped; fewer than three points
// off one line give an empty outline.
std::vector<Point2d> full_drive_outline(int channels, const std::vector<double>& device,
                                        const std::vector<double>& xyz);
// A measured patch of a device: its device values scaled to [0, 1] (RGB, or CMYK with
// K last) and its XYZ relative to the device white (paper, or RGB at full drive) at Y = 1.
struct DevicePatch {
    double device[4];
    double X, Y, Z;
};
// The solid of a CMYK press from its characterisation data (press.cpp): false with the
// reason when the patches do not hold the device boundary's faces.
bool press_solid(const std::vector<DevicePatch>& patches, Mesh& solid, std::string& reason);

// The grids of read_profile's meshes: fine enough that halving the step changes the CIELAB
// volume by under 0.1 %. An RGB solid's faces bend most in CIELAB at a black of Y = 0
// (L* goes as the cube root of Y), a press's black is far from it; 32 steps also put a
// vertex on every node of the 17- and 33-point CLUTs that printer profiles hold.
constexpr int rgb_grid_steps = 64;
constexpr int cmyk_grid_steps = 32;

// The volume a closed mesh encloses in CIELAB of the white (Xn, 1, Zn), the triangles
// flat in CIELAB (divergence theorem; mesh_volume gives it in XYZ).
double mesh_lab_volume(const Mesh& m, double Xn, double Zn);

// ---- The options that bring them, as every front end takes them ----------------------

struct InputOptions {
    std::vector<std::string> spaces;       // --space NAME=xr,yr,xg,yg,xb,yb,xw,yw
    std::vector<std::string> profiles;     // --profile FILE
    std::vector<std::string> measurements; // --measurements FILE
    std::vector<std::string> spectra;      // --spectra FILE (CSV or CGATS)
    SpectraOptions spectra_options;        // --percent, --emission
    std::string solid;                     // --solid NAME: a user gamut's key
    bool surface_layout = false;           // measurement files must hold a solid
                                           // (read_solid_measurements), as volumes need
    // Files already in memory, by the name the lists above give them (the web page's
    // chosen files, which it has no file system for): read from here, not from disk.
    const std::map<std::string, std::string>* given = nullptr;
    bool any() const
    {
        return !spaces.empty() || !profiles.empty() || !measurements.empty() || !spectra.empty();
    }
};

// The usage lines of these options, for --help texts; and a --help text with them in place
// of its "%s".
extern const char* const input_usage;
std::string with_input_usage(const char* help);

// A list with commas between ("srgb, rec2020"): its items in order, the blanks around
// each dropped; an empty item stays, for the caller to refuse.
std::vector<std::string> comma_list(const std::string& text);
std::string without_blanks_around(const std::string& text);

// The option of a --help text closest to one the program does not know, by the keys a
// slip changes ("--volume": "--volumes"; case aside), or "" when none is that close; and
// the program's one-line refusal, "unknown option 'ARG' (did you mean X?)" or, with none
// close, "unknown option 'ARG' (see --help)".
std::string closest_option(const std::string& arg, const char* help);
std::string unknown_option(const std::string& arg, const char* help);

// Takes the input option at argv[i] with its value (i then at the value): taken false
// when argv[i] is not one; false with a message when its value is missing or empty.
bool take_input_option(int argc, const char* const* argv, int& i, InputOptions& o, bool& taken,
                       std::string& error);

// What the files and values come to: the gamuts in the order given (spaces, then
// profiles, then measurement files, with a solid where their patches hold one), every
// measured patch, every
// spectrum's colour, and which gamut --solid names (-1: none). Spectra need the
// illuminant and observer set up (prepare_tables). False with the first reader's message.
struct UserInputs {
    std::vector<Gamut> gamuts;
    std::vector<ColourPoint> patches;
    std::vector<ColourPoint> spectra;
    std::vector<SpectrumFacts> spectra_facts; // beside spectra, one a sample
    int solid = -1;
    std::vector<std::string> notes; // the measurement files' notes, for standard error
};
bool load_inputs(const InputOptions& o, UserInputs& u, std::string& error);

// load_inputs in two steps, for a front end that reads each input once and keeps it (the
// web page): what one --space value or file brings on its own (kind: the option's list;
// the file's bytes from o.given, else from disk; o's spectra options and surface_layout
// apply), and then the reads of all of them, in the order of load_inputs's lists,
// combined as load_inputs combines them (the keys made unique, --solid's gamut found).
enum class InputKind { space, profile, measurements, spectra };
struct InputRead {
    std::vector<Gamut> gamuts; // one, or none for spectra
    std::vector<ColourPoint> patches;
    std::vector<ColourPoint> spectra;
    std::vector<SpectrumFacts> spectra_facts;
    std::vector<std::string> notes;
};
bool read_input(const InputOptions& o, InputKind kind, const std::string& value, InputRead& r,
                std::string& error);
bool combine_inputs(const std::vector<const InputRead*>& reads, const std::string& solid,
                    UserInputs& u, std::string& error);
