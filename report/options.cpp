// The command line of gamutxy-report.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "colorimetry/colorimetry.h"
#include "report/report.h"

static const char* const report_usage_format =
    "usage: gamutxy-report [--csv|--json] [--monte-carlo N [--seed S]]\n"
    "       gamutxy-report --loci FILE.csv\n"
    "       gamutxy-report --inside [--lab] < colours\n"
    "       gamutxy-report --spectra FILE [--percent|--emission] [--csv|--json]\n"
    "       gamutxy-report --volumes [--method idms|converged] [--adaptation bradford|none]\n"
    "                      [--reference LIST] [--csv|--json]\n"
    "       gamutxy-report --hdr-volumes [--display NAME=...] [--five-point]\n"
    "                      [--reference LIST] [--csv|--json]\n"
    "With any of them: [--space ...] [--profile FILE] [--measurements FILE], each a\n"
    "row of the tables and a column of --inside.\n"
    "\n"
    "The coverage table: each space's triangle as a share of the area inside the\n"
    "spectral locus (380-780 nm at 0.5 nm, closed by the purple line) on xy and u'v',\n"
    "the share of one triangle that another covers, and for the spaces whose white is\n"
    "the illuminant the CIELAB volume of the RGB solid and the share of the optimal\n"
    "colour solid's CIELAB volume that it covers.\n"
    "\n"
    "  --illuminant I  the optimal solid's light: D65 (default), D50, D55, D75, A, C, E,\n"
    "                  F1..F12, or D4000..D25000 (daylight of that temperature)\n"
    "  --observer O    2 (CIE 1931, default) or 10 (CIE 1964) degrees\n"
    "  --csv           the table as CSV, one figure a row (measure,space,of,value)\n"
    "  --json          the table as JSON\n"
    "  --monte-carlo N the CIELAB volumes also by a seeded Monte Carlo estimate of N\n"
    "                  points, with its standard error (a share no point reached: -)\n"
    "  --seed S        the Monte Carlo seed (default 1)\n"
    "  --volumes       the volume table instead: each gamut's CIELAB volume as displays\n"
    "                  are measured (cylindrical integration over 100 L* x 360 hue cells,\n"
    "                  D50 by Bradford) and the % of sRGB, DCI-P3, Rec. 2020, the optimal\n"
    "                  solid under D50 and Pointer's gamut it covers, and of it inside each;\n"
    "                  --measurements files must then hold a solid: a grid of the RGB\n"
    "                  cube's surface (the 602-patch layout, or any other), or a press's\n"
    "                  CMYK faces\n"
    "  --method M      with --volumes: idms (default; the RGB cube's surface at 11 encoded\n"
    "                  levels an edge, 602 points) or converged (refined until the volume\n"
    "                  moves by under 0.01 %)\n"
    "  --adaptation A  with --volumes: bradford (default; to D50) or none (CIELAB of each\n"
    "                  gamut's own white; the optimal solid of --illuminant)\n"
    "  --reference L   with --volumes: the references, a comma-separated list of spaces,\n"
    "                  optimal, pointer and your gamuts' keys (default\n"
    "                  srgb,dci-p3,rec2020,optimal,pointer); with your own gamuts given,\n"
    "                  the rows are theirs; with --hdr-volumes, the HDR references\n"
    "  --hdr-volumes   the HDR volume table instead: each display's colour volume in\n"
    "                  absolute units, ICtCp in dE ITP units^3 (distinguishable colours,\n"
    "                  and in millions), CIELAB of its peak white and of the diffuse white\n"
    "                  (203 cd/m2), CAM16-UCS and Jzazbz, and the % of each reference's\n"
    "                  ICtCp volume inside it; rows: --display and --measurements files in\n"
    "                  cd/m2, else the references bt709-100, p3-1000, bt2020-1000,\n"
    "                  bt2020-4000 and bt2020-10000 (--reference LIST to choose)\n"
    "  --display D     with --hdr-volumes: NAME=SPACE,PEAK,BLACK (a space's primaries and\n"
    "                  white, additive between black and the peak, in cd/m2) or\n"
    "                  NAME=st2086:Rx,Ry,Gx,Gy,Bx,By,Wx,Wy,MAX,MIN (mastering metadata:\n"
    "                  chromaticities, then luminances in cd/m2); repeatable\n"
    "  --five-point    with --hdr-volumes: measurement files by the additive model of their\n"
    "                  red, green, blue, white and black patches, not their surface\n"
    "  --loci FILE     writes the optimal-colour loci of all 401 levels as CSV\n"
    "                  (level,level_Y,sampling,start_nm,X,Y,Z,x,y); - for standard output\n"
    "  --inside        reads colours from standard input, one a line, 'X Y Z' with the\n"
    "                  white at Y = 1, and answers in, out or on (the boundary) for the\n"
    "                  optimal solid and each RGB solid, one CSV line each (lines of\n"
    "                  at most 4096 bytes; each answer flushed unless to a file)\n"
    "  --lab           with --inside: the colours are 'L* a* b*' (the illuminant's white)\n"
    "  -h, --help      this text\n"
    "  --version       the version\n"
    "%s"
    "\n"
    "With --spectra, a row a sample: X, Y, Z, x, y, u', v', in, on or out of the optimal\n"
    "solid and each solid, L*a*b* and a note (why out; a measured range extended); with\n"
    "--emission, in, on or out of the spectral locus and each outline on xy, and CCT and\n"
    "Duv for a near-white light.\n"
    "\n"
    "Spaces: 1 sRGB, 2 P3-D65, 3 Adobe RGB, 4 Rec. 2020, 5 the viewer's model 5\n"
    "primaries, ntsc (NTSC 1953, white C), dci-p3 (white 0.314, 0.351), prophoto\n"
    "(ROMM, D50), acescg (AP1, ACES white). The CIELAB figures are given for the spaces\n"
    "whose white is the illuminant, with the 2 degree observer.\n"
    "\n"
    "Exit status: 0; 1 when --inside met lines it could not understand; 2 for a wrong\n"
    "command line, an output that cannot be written or an input that cannot be read.\n";

static const std::string usage_string = with_input_usage(report_usage_format);
const char* const report_usage = usage_string.c_str();

static bool number(const std::string& name, const char* text, long lo, long& value,
                   std::string& error)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < lo) {
        error = name + " needs a whole number of at least " + std::to_string(lo) + ", not '" +
                text + "'";
        return false;
    }
    value = v;
    return true;
}

bool parse_report_options(int argc, const char* const* argv, ReportOptions& options,
                          std::string& error)
{
    ReportOptions o;
    bool format_given = false, method_given = false, reference_given = false;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        const bool takes_value = arg == "--loci" || arg == "--monte-carlo" || arg == "--seed" ||
                                 arg == "--illuminant" || arg == "--observer" ||
                                 arg == "--method" || arg == "--adaptation" ||
                                 arg == "--reference" || arg == "--display";
        if (takes_value && (i + 1 >= argc || argv[i + 1][0] == '\0')) {
            error = arg + " needs a value";
            return false;
        }
        long v = 0;
        if (arg == "-h" || arg == "--help") {
            options = ReportOptions{};
            options.help = true;
            return true;
        } else if (arg == "--version") {
            options = ReportOptions{};
            options.version = true;
            return true;
        } else if (arg == "--csv" || arg == "--json") {
            if (format_given) {
                error = "give one of --csv and --json";
                return false;
            }
            format_given = true;
            o.format = arg == "--csv" ? Format::csv : Format::json;
        } else if (arg == "--loci") {
            o.loci = argv[++i];
        } else if (arg == "--illuminant") {
            double power[81];
            o.illuminant = argv[++i];
            if (!illuminant_spectrum(o.illuminant.c_str(), power)) {
                error = "--illuminant must be one of " + std::string(illuminant_choices) +
                        ", not '" + o.illuminant + "'";
                return false;
            }
        } else if (arg == "--observer") {
            const std::string value = argv[++i];
            if (value != "2" && value != "10") {
                error = "--observer must be 2 or 10, not '" + value + "'";
                return false;
            }
            o.observer = value == "2" ? 2 : 10;
        } else if (arg == "--volumes") {
            o.volumes = true;
        } else if (arg == "--hdr-volumes") {
            o.hdr_volumes = true;
        } else if (arg == "--display") {
            o.displays.push_back(argv[++i]);
        } else if (arg == "--five-point") {
            o.five_point = true;
        } else if (arg == "--method") {
            const std::string value = argv[++i];
            if (value != "idms" && value != "converged") {
                error = "--method must be idms or converged, not '" + value + "'";
                return false;
            }
            method_given = true;
            o.volume.method = value == "idms" ? VolumeMethod::idms : VolumeMethod::converged;
        } else if (arg == "--adaptation") {
            const std::string value = argv[++i];
            if (value != "bradford" && value != "none") {
                error = "--adaptation must be bradford or none, not '" + value + "'";
                return false;
            }
            method_given = true;
            o.volume.adaptation = value == "none" ? Adaptation::none : Adaptation::bradford;
        } else if (arg == "--reference") {
            reference_given = true;
            o.references = comma_list(argv[++i]);
            for (const std::string& r : o.references)
                if (r.empty()) {
                    error = "--reference needs a comma-separated list of names, not '" +
                            std::string(argv[i]) + "'";
                    return false;
                }
        } else if (arg == "--inside") {
            o.inside = true;
        } else if (arg == "--lab") {
            o.lab = true;
        } else if (arg == "--monte-carlo") {
            if (!number(arg, argv[++i], 1, v, error))
                return false;
            o.monte_carlo = v;
        } else if (arg == "--seed") {
            if (!number(arg, argv[++i], 0, v, error))
                return false;
            o.seed = (unsigned long)v;
        } else {
            bool taken = false;
            if (!take_input_option(argc, argv, i, o.inputs, taken, error))
                return false;
            if (!taken) {
                error = arg.size() > 1 && arg[0] == '-'
                            ? unknown_option(arg, report_usage)
                            : "unexpected argument '" + arg + "' (see --help)";
                return false;
            }
        }
    }
    const bool table = format_given || o.monte_carlo > 0;
    if (o.lab && !o.inside)
        error = "--lab goes with --inside";
    else if (o.inside && (table || !o.loci.empty()))
        error = "--inside answers colours: leave out --csv, --json, --monte-carlo and --loci";
    else if (!o.loci.empty() && table)
        error = "--loci writes the loci: leave out --csv, --json and --monte-carlo";
    else if (o.hdr_volumes && o.volumes)
        error = "give one of --volumes and --hdr-volumes";
    else if ((method_given && !o.volumes) || (reference_given && !o.volumes && !o.hdr_volumes))
        error = "--method, --adaptation and --reference go with --volumes";
    else if ((!o.displays.empty() || o.five_point) && !o.hdr_volumes)
        error = "--display and --five-point go with --hdr-volumes";
    else if (o.five_point && o.inputs.measurements.empty())
        error = "--five-point models the --measurements files: give one";
    else if (o.hdr_volumes && !o.inputs.spaces.empty() && o.displays.empty())
        error = "--space gives --hdr-volumes a space for a --display NAME=SPACE,PEAK,BLACK: "
                "give one";
    else if (o.hdr_volumes && (o.inside || !o.loci.empty() || o.monte_carlo > 0 ||
                               !o.inputs.spectra.empty()))
        error = "--hdr-volumes prints the HDR volume table: leave out --inside, --loci, "
                "--monte-carlo and --spectra";
    else if (o.volumes && (o.inside || !o.loci.empty() || o.monte_carlo > 0 ||
                           !o.inputs.spectra.empty()))
        error = "--volumes prints the volume table: leave out --inside, --loci, --monte-carlo "
                "and --spectra";
    else if (!o.inputs.solid.empty())
        error = "--solid is for the pictures (gamutxy-render, gamutxy)";
    else if (!o.inputs.spectra.empty() && (o.inside || !o.loci.empty() || o.monte_carlo > 0))
        error = "--spectra answers its spectra: leave out --inside, --loci and --monte-carlo";
    else if ((o.inputs.spectra_options.percent || o.inputs.spectra_options.emission) &&
             o.inputs.spectra.empty())
        error = "--percent and --emission go with --spectra";
    else if (o.inputs.spectra_options.percent && o.inputs.spectra_options.emission)
        error = "give one of --percent and --emission";
    else {
        o.inputs.surface_layout = o.volumes || o.hdr_volumes;
        options = o;
        return true;
    }
    return false;
}
