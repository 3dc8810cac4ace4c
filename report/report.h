// gamutxy-report: the numbers behind the pictures, as text, CSV or JSON.
//
//     gamutxy-report                      the coverage table
//     gamutxy-report --json               the same for programs (or --csv)
//     gamutxy-report --loci loci.csv      the optimal-colour loci of all 401 levels
//     gamutxy-report --inside < colours   is each colour a possible surface colour?
//     gamutxy-report --volumes            CIELAB volumes as displays are measured
//     gamutxy-report --hdr-volumes        absolute volumes of HDR displays (ICtCp, ...)
//
// Every figure comes from the gamut library; this folder only reads the command line
// and formats.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "gamut/gamut.h"
#include "hdr/hdr.h"
#include "input/input.h"
#include "volume/volume.h"

enum class Format { text, csv, json };

struct ReportOptions {
    Format format = Format::text;
    std::string loci;      // --loci: the CSV file to write ("-": standard output)
    bool inside = false;   // --inside: answer the colours on standard input
    bool lab = false;      // --lab: those colours are CIELAB, not XYZ
    long monte_carlo = 0;  // --monte-carlo N: add the Monte Carlo volumes (0: none)
    unsigned long seed = 1;
    std::string illuminant = "D65"; // --illuminant, as gamutxy-render takes it
    int observer = 2;               // --observer 2 or 10
    InputOptions inputs;            // --space, --profile, --measurements, --spectra
    bool volumes = false;           // --volumes: the volume table instead of the coverage table
    VolumeOptions volume;           // --method, --adaptation
    std::vector<std::string> references; // --reference LIST (empty: default_references)
    bool hdr_volumes = false;             // --hdr-volumes: the HDR volume table
    std::vector<std::string> displays;    // --display NAME=...
    bool five_point = false;              // --five-point: measurement files by R, G, B, W, K
    bool help = false, version = false;
};

extern const char* const report_usage;

// Reads argv[1..argc-1]; false with a one-line message for a wrong command line.
bool parse_report_options(int argc, const char* const* argv, ReportOptions& o,
                          std::string& error);

// The coverage table in the chosen format.
void print_figures(std::FILE* out, const Figures& f, Format format);

// The volume table (--volumes) of the user's gamuts when there are any, else of the
// built-in spaces, against `references` (default_references when empty); the optimal solid
// is made only when it is a reference. False with a one-line message.
bool volume_table(const std::vector<Gamut>& user, const std::vector<std::string>& references,
                  const VolumeOptions& o, VolumeFigures& f, std::string& error);
// The volume table in the chosen format.
void print_volumes(std::FILE* out, const VolumeFigures& f, Format format);

// The HDR volume table (--hdr-volumes) in the chosen format.
void print_hdr_volumes(std::FILE* out, const HdrFigures& f, Format format);
// Its rows (the user's displays: --display, --measurements files in cd/m2; else the
// built-in references) and references (--reference keys, default hdr_reference_keys);
// false with a one-line message.
bool hdr_displays(const ReportOptions& o, std::vector<HdrDisplay>& rows,
                  std::vector<HdrDisplay>& references, std::string& error);

// Writes the loci (level, Y, sampling, start wavelength, X, Y, Z, x, y) through fileout;
// false with a message if the file cannot be written (then no file is left).
bool write_loci(const std::string& path, std::string& error);

// Answers each line of `in` on `out` as CSV, errors (with their line numbers) on `err`.
// A UTF-8 byte-order mark before the first line is skipped; a line longer than
// inside_line_bound bytes (its line ending aside) is an error, of which the message shows
// a short prefix. Unless `out` is a regular file, each answer is flushed as it is written.
// Returns 0, 1 if some lines could not be understood, 2 if the input could not be read.
constexpr std::size_t inside_line_bound = 4096;
int answer_inside(std::FILE* in, std::FILE* out, std::FILE* err, const OptimalSolid& s,
                  bool lab, const std::vector<Gamut>& gamuts = all_gamuts({}));

// Shared by the outputs: a CSV field as RFC 4180 quotes it (when it holds a comma, a
// quote, CR or LF; inner quotes doubled); a string as JSON text (quotes, backslashes and
// control characters escaped); in, on or out.
void put_field(std::FILE* out, const std::string& field);
std::string json_text(const std::string& t);
const char* where_word(Where w);
// A finite double as the shortest decimal that reads back as it, in the form
// std::to_chars(chars_format::general) gives (which the web build's library lacks): "0.5",
// "100000", "1.234567e+06", "1e-05".
std::string shortest_decimal(double v);

// One row a spectrum, in the chosen format. A reflectance: its name, X, Y, Z, x, y, u',
// v', the answers of --inside for the optimal solid and each gamut's solid, L*, a*, b*
// (of the illuminant's white) and a note (why it is out of the optimal solid; a measured
// range extended). A light (emission): its name, X, Y, Z, x, y, u', v', in, on or out of
// the spectral locus and of each gamut's outline on xy, its CCT and Duv when near white,
// and the note. `facts`: the reader's, one a sample (empty: no notes of them).
void print_spectra(std::FILE* out, const std::vector<ColourPoint>& samples,
                   const std::vector<SpectrumFacts>& facts, const OptimalSolid& s,
                   const std::vector<Gamut>& gamuts, Format format, bool emission);
// The reflectances with no facts.
void print_spectra(std::FILE* out, const std::vector<ColourPoint>& samples, const OptimalSolid& s,
                   const std::vector<Gamut>& gamuts, Format format);

// A light of CIE 1960 chromaticity uv near the Planckian locus: the temperature T (K) of
// the locus's nearest point, between 1000 and 100000 K, and the signed distance duv to it
// (positive above the locus, towards green), the locus summed with the CIE 1931 functions
// as emission spectra are (Ohno's cascade search). False when the nearest point lies
// beyond that range. A light counts as near white within near_white_duv.
bool cct_duv(Point2d uv, double& T, double& duv);
constexpr double near_white_duv = 0.05;

// The whole tool: returns the exit status.
int report_main(int argc, const char* const* argv);
