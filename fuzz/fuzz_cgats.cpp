// libFuzzer target: the CGATS parser alone on any bytes. Besides what the sanitizers find,
// every broken promise aborts: a refusal without a reason, with a control byte in it or
// with a line past the text's, a result touched on failure; and of what it accepts, a
// table whose values are not its rows times its fields, rows whose lines do not rise
// within the table's data, a keyword without a name, a value that reads as a number that
// is not finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cgats/cgats.h"
#include "input/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text((const char*)data, size);
    CgatsFile f;
    f.type = "untouched";
    CgatsError e;
    if (!parse_cgats(text, f, e)) {
        if (e.reason.empty() || e.line < 0 || (size_t)e.line > size + 1 || f.type != "untouched")
            std::abort();
        for (char c : e.reason)
            if ((unsigned char)c < 32 || c == 127)
                std::abort();
        return 0;
    }
    if (f.type.empty())
        std::abort();
    int last_line = 0;
    for (const CgatsTable& t : f.tables) {
        if (t.fields.empty() || t.values.size() != t.rows() * t.fields.size())
            std::abort();
        if (!(t.format_line > last_line && t.data_line > t.format_line && t.end_line > t.data_line))
            std::abort();
        int line = t.data_line;
        for (int row_line : t.row_lines) {
            if (row_line <= line || row_line >= t.end_line)
                std::abort();
            line = row_line;
        }
        for (const CgatsKeyword& k : t.keywords)
            if (k.name.empty() || k.line <= 0 || k.line > t.end_line)
                std::abort();
        for (std::string_view v : t.values) {
            double x = 0;
            if (parse_number(v, x) && !std::isfinite(x))
                std::abort();
        }
        last_line = t.end_line;
    }
    return 0;
}
