// gamutxy-report's run: the data as the viewer makes it, then one of the three outputs.
#include <cerrno>
#include <cstring>

#include "colorimetry/colorimetry.h"
#include "fileout/fileout.h"
#include "report/report.h"

static int fail(const std::string& message)
{
    std::fprintf(stderr, "gamutxy-report: %s\n", message.c_str());
    return 2;
}

// The run's status once what it printed has reached standard output; 2 when it cannot.
static int flushed(int status)
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return fail(std::string("cannot write standard output: ") + std::strerror(errno));
    return status;
}

int report_main(int argc, const char* const* argv)
{
    ReportOptions o;
    std::string error;
    if (!parse_report_options(argc, argv, o, error))
        return fail(error);
    if (o.help || o.version) {
        const int e = fileout::print(o.help ? report_usage : "gamutxy-report " GAMUTXY_VERSION "\n");
        return e == 0 ? 0 : fail(std::string("cannot write standard output: ") + std::strerror(e));
    }
    // The volume table's optimal solid is under D50, where CIELAB is taken (unless no
    // adaptation is asked for: then it is the selected illuminant's).
    if (o.volumes && o.volume.adaptation == Adaptation::bradford)
        set_selection("D50", 2);
    else
        set_selection(o.illuminant.c_str(), o.observer);
    if (!o.loci.empty()) {
        prepare_tables();
        return write_loci(o.loci, error) ? 0 : fail(error);
    }
    if (o.hdr_volumes) {
        std::vector<HdrDisplay> rows, references;
        if (!hdr_displays(o, rows, references, error))
            return fail(error);
        print_hdr_volumes(stdout, hdr_figures(rows, references, HdrOptions{}), o.format);
        return flushed(0);
    }
    prepare_selection(); // the figures walk their own bands: no loci tables
    UserInputs u;
    if (!load_inputs(o.inputs, u, error))
        return fail(error);
    for (const std::string& note : u.notes)
        std::fprintf(stderr, "gamutxy-report: %s\n", note.c_str());
    int status = 0;
    if (o.volumes) {
        VolumeFigures f;
        if (!volume_table(u.gamuts, o.references, o.volume, f, error))
            return fail(error);
        print_volumes(stdout, f, o.format);
        return flushed(0);
    }
    const OptimalSolid s = optimal_from_tables();
    // The answers are about solids: a measurement file whose patches hold none (a press's
    // CMYK set) has a row in the tables but no column here.
    std::vector<Gamut> solids;
    for (const Gamut& g : all_gamuts(u.gamuts))
        if (has_solid(g))
            solids.push_back(g);
    if (o.inside)
        status = answer_inside(stdin, stdout, stderr, s, o.lab, solids);
    else if (!o.inputs.spectra.empty())
        // A light is answered by outlines, which every gamut has.
        print_spectra(stdout, u.spectra, u.spectra_facts, s,
                      o.inputs.spectra_options.emission ? all_gamuts(u.gamuts) : solids, o.format,
                      o.inputs.spectra_options.emission);
    else
        print_figures(stdout, figures(s, default_slices, o.monte_carlo, o.seed, u.gamuts),
                      o.format);
    return flushed(status);
}
