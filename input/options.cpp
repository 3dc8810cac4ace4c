// The options that bring a user's data, shared by gamutxy-render, gamutxy-report and the
// viewer, and the loading of everything they name.
#include "input/input.h"

const char* const input_usage =
    "  --space NAME=xr,yr,xg,yg,xb,yb,xw,yw\n"
    "                  an RGB space from the chromaticities of its primaries and white\n"
    "  --profile FILE  an ICC profile (v2 or v4) of an RGB or CMYK device\n"
    "  --measurements FILE\n"
    "                  CGATS measurements (.ti3, .txt, .it8): device values with XYZ or\n"
    "                  LAB; each patch a point, the device cube's surface a gamut\n"
    "  --spectra FILE  spectra: CSV (a column or a row a sample) or spectral CGATS\n"
    "  --percent       the spectra are reflectances in per cent\n"
    "  --emission      the spectra are light sources, relative to the brightest\n"
    "  --solid NAME    the solid of the user's gamut NAME (its key) as model 6\n"
    "                  Each of --space, --profile, --measurements, --spectra may be\n"
    "                  given more than once.\n";

std::string with_input_usage(const char* help)
{
    const std::string text = help;
    const size_t at = text.find("%s");
    return text.substr(0, at) + input_usage + text.substr(at + 2);
}

bool take_input_option(int argc, const char* const* argv, int& i, InputOptions& o, bool& taken,
                       std::string& error)
{
    const std::string arg = argv[i];
    taken = true;
    if (arg == "--percent") {
        o.spectra_options.percent = true;
        return true;
    }
    if (arg == "--emission") {
        o.spectra_options.emission = true;
        return true;
    }
    std::vector<std::string>* list = arg == "--space"          ? &o.spaces
                                     : arg == "--profile"      ? &o.profiles
                                     : arg == "--measurements" ? &o.measurements
                                     : arg == "--spectra"      ? &o.spectra
                                                               : nullptr;
    if (list == nullptr && arg != "--solid") {
        taken = false;
        return true;
    }
    if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        error = arg + " needs a value";
        return false;
    }
    const std::string value = argv[++i];
    if (list != nullptr)
        list->push_back(value);
    else
        o.solid = without_blanks_around(value); // as a list's item: "--solid ' panel'"
    return true;
}

// A file's bytes when they were given in memory, else null: read it from disk.
static const std::string* given(const InputOptions& o, const std::string& path)
{
    if (o.given == nullptr)
        return nullptr;
    const auto at = o.given->find(path);
    return at == o.given->end() ? nullptr : &at->second;
}

bool read_input(const InputOptions& o, InputKind kind, const std::string& value, InputRead& r,
                std::string& error)
{
    InputRead out;
    const std::string* bytes = kind == InputKind::space ? nullptr : given(o, value);
    if (kind == InputKind::space) {
        Gamut g;
        if (!parse_space(value, g, error))
            return false;
        out.gamuts.push_back(g);
    } else if (kind == InputKind::profile) {
        Gamut g;
        if (bytes != nullptr ? !read_profile_memory(bytes->data(), bytes->size(), value, g, error)
                             : !read_profile(value, g, error))
            return false;
        out.gamuts.push_back(g);
    } else if (kind == InputKind::measurements) {
        Measurements m;
        const bool read =
            bytes != nullptr
                ? (o.surface_layout
                       ? read_solid_measurements_memory(bytes->data(), bytes->size(), value, m,
                                                        error)
                       : read_measurements_memory(bytes->data(), bytes->size(), value, m, error))
                : (o.surface_layout ? read_solid_measurements(value, m, error)
                                    : read_measurements(value, m, error));
        if (!read)
            return false;
        m.gamut.patches = m.patches; // drawn in CIELAB of their own white
        out.patches = std::move(m.patches);
        out.notes = std::move(m.notes);
        out.gamuts.push_back(std::move(m.gamut)); // its outline at least; its solid when it has one
    } else {
        if (bytes != nullptr
                ? !read_spectra_memory(bytes->data(), bytes->size(), value, o.spectra_options,
                                       out.spectra, error, &out.spectra_facts)
                : !read_spectra(value, o.spectra_options, out.spectra, error, &out.spectra_facts))
            return false;
    }
    r = std::move(out);
    return true;
}

bool combine_inputs(const std::vector<const InputRead*>& reads, const std::string& solid,
                    UserInputs& u, std::string& error)
{
    UserInputs out;
    for (const InputRead* r : reads) {
        out.gamuts.insert(out.gamuts.end(), r->gamuts.begin(), r->gamuts.end());
        out.patches.insert(out.patches.end(), r->patches.begin(), r->patches.end());
        out.spectra.insert(out.spectra.end(), r->spectra.begin(), r->spectra.end());
        out.spectra_facts.insert(out.spectra_facts.end(), r->spectra_facts.begin(),
                                 r->spectra_facts.end());
        out.notes.insert(out.notes.end(), r->notes.begin(), r->notes.end());
    }
    // One name per gamut: its key, made unique as the tables make them (without regard to
    // case, among the built-in spaces' keys and each other's), the one every option takes;
    // a key that had to change is said once. The name every table, legend and picture
    // prints is the key, with the description beside it where it says more.
    const std::vector<Gamut> listed = all_gamuts(out.gamuts);
    for (size_t i = 0; i < out.gamuts.size(); i++) {
        Gamut& g = out.gamuts[i];
        const std::string given = g.key, key = listed[space_count + i].key;
        if (key != given)
            out.notes.push_back("the gamut '" + given + "' is called '" + key +
                                "': its name is taken (keys match without regard to case)");
        g.key = key;
        g.name = g.name.empty() || same_key(g.name, given) || same_key(g.name, key)
                     ? key
                     : key + " (" + g.name + ")";
    }
    if (!solid.empty()) {
        for (size_t i = 0; i < out.gamuts.size() && out.solid < 0; i++)
            if (same_key(out.gamuts[i].key, solid))
                out.solid = (int)i;
        if (out.solid < 0) {
            error = "--solid " + solid + ": none of the gamuts given (" +
                    (out.gamuts.empty() ? std::string("none") : key_list(out.gamuts)) + ")";
            return false;
        }
        const Gamut& g = out.gamuts[out.solid];
        if (!has_solid(g)) {
            error = "--solid " + solid + ": its patches do not hold the device cube's " +
                    "surface on a grid, so it has no solid";
            return false;
        }
    }
    u = std::move(out);
    return true;
}

bool load_inputs(const InputOptions& o, UserInputs& u, std::string& error)
{
    const std::pair<InputKind, const std::vector<std::string>*> lists[] = {
        {InputKind::space, &o.spaces},
        {InputKind::profile, &o.profiles},
        {InputKind::measurements, &o.measurements},
        {InputKind::spectra, &o.spectra}};
    std::vector<InputRead> reads;
    for (const auto& [kind, values] : lists)
        for (const std::string& value : *values) {
            reads.emplace_back();
            if (!read_input(o, kind, value, reads.back(), error))
                return false;
        }
    std::vector<const InputRead*> in_order;
    for (const InputRead& r : reads)
        in_order.push_back(&r);
    return combine_inputs(in_order, o.solid, u, error);
}
