// Small pieces of formatting that the outputs share.
#include <cstdlib>
#include <cstring>

#include "fileout/fileout.h"
#include "report/report.h"

void put_field(std::FILE* out, const std::string& text)
{
    const std::string field = fileout::utf8(text);
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        std::fputs(field.c_str(), out);
        return;
    }
    std::fputc('"', out);
    for (char c : field) {
        if (c == '"')
            std::fputc('"', out);
        std::fputc(c, out);
    }
    std::fputc('"', out);
}

std::string json_text(const std::string& text)
{
    std::string out;
    for (unsigned char c : fileout::utf8(text)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += (char)c;
        } else if (c < 0x20 || c == 0x7f) {
            char b[8];
            std::snprintf(b, sizeof b, "\\u%04x", c);
            out += b;
        } else {
            out += (char)c;
        }
    }
    return out;
}

const char* where_word(Where w)
{
    return w == Where::in ? "in" : w == Where::on ? "on" : "out";
}

std::string shortest_decimal(double v)
{
    // The fewest significant digits that read back as v (17 always do), correctly rounded
    // by printf; then fixed notation for a decimal exponent in -4..5, else scientific.
    char b[40];
    int digits = 1;
    for (; digits < 17; digits++) {
        std::snprintf(b, sizeof b, "%.*e", digits - 1, v);
        if (std::strtod(b, nullptr) == v)
            break;
    }
    std::snprintf(b, sizeof b, "%.*e", digits - 1, v);
    const int exponent = std::atoi(std::strchr(b, 'e') + 1);
    if (exponent >= -4 && exponent < 6)
        std::snprintf(b, sizeof b, "%.*f", digits - 1 - exponent > 0 ? digits - 1 - exponent : 0,
                      v);
    return b;
}
