// libFuzzer target: read_spectra_memory on any bytes (CSV in either layout, or CGATS when
// the first line is a file type), the options taken from the input's length (bit 0:
// percent, bit 1: emission) so that the text itself is the file. Besides what the
// sanitizers find, every broken promise of the reader aborts: a message that is empty or
// more than one printable line, a result touched on failure, no samples, a number that
// is not finite (a colour, a measured range, a run of wavelengths), facts that do not
// match the samples, an emission whose brightest sample is not at Y = 1, a name that is
// not valid UTF-8 once the outputs have made it so (fileout::utf8).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fileout/fileout.h"
#include "gamut/gamut.h"
#include "input/input.h"

// Whether s is well-formed UTF-8 (no overlong forms, surrogates or code points above
// U+10FFFF).
static bool valid_utf8(const std::string& s)
{
    static const unsigned long least[] = {0, 0x80, 0x800, 0x10000};
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = (unsigned char)s[i];
        int n;
        unsigned long cp;
        if (c < 0x80) {
            i++;
            continue;
        } else if ((c >> 5) == 6) {
            n = 1, cp = c & 0x1f;
        } else if ((c >> 4) == 14) {
            n = 2, cp = c & 0x0f;
        } else if ((c >> 3) == 30) {
            n = 3, cp = c & 0x07;
        } else {
            return false;
        }
        if (i + n >= s.size())
            return false;
        for (int k = 1; k <= n; k++) {
            const unsigned char d = (unsigned char)s[i + k];
            if ((d >> 6) != 2)
                return false;
            cp = (cp << 6) | (d & 0x3f);
        }
        if (cp < least[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += n + 1;
    }
    return true;
}

static bool finite_run(const std::pair<double, double>& r)
{
    return std::isfinite(r.first) && std::isfinite(r.second) && r.first >= 380 &&
           r.first <= r.second && r.second <= 780;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    prepare_tables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SpectraOptions o;
    o.percent = size & 1;
    o.emission = size & 2;
    std::vector<ColourPoint> samples = {{"untouched", 1, 2, 3}};
    std::vector<SpectrumFacts> facts;
    std::string error;
    if (!read_spectra_memory(data, size, "fuzz.csv", o, samples, error, &facts)) {
        if (error.empty() || samples.size() != 1 || samples[0].label != "untouched" ||
            !facts.empty())
            std::abort();
        for (char c : error)
            if ((unsigned char)c < 32 || c == 127)
                std::abort();
        return 0;
    }
    if (samples.empty() || facts.size() != samples.size())
        std::abort();
    double brightest = -1;
    for (size_t s = 0; s < samples.size(); s++) {
        const ColourPoint& p = samples[s];
        if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.Z))
            std::abort();
        if (!valid_utf8(fileout::utf8(p.label)))
            std::abort();
        const SpectrumFacts& f = facts[s];
        if (!std::isfinite(f.from) || !std::isfinite(f.to) || !(f.from < f.to))
            std::abort();
        if (!std::all_of(f.above_one.begin(), f.above_one.end(), finite_run) ||
            !std::all_of(f.below_zero.begin(), f.below_zero.end(), finite_run))
            std::abort();
        brightest = std::max(brightest, p.Y);
    }
    if (o.emission && brightest != 1.0)
        std::abort();
    return 0;
}
