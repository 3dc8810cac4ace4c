// Small pieces of formatting that the outputs share.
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
