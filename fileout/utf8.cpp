// Text as every output writes it: valid UTF-8, whatever bytes a user's file named a gamut
// or a sample with.
#include "fileout/fileout.h"

namespace fileout {

// The length of the well-formed UTF-8 sequence at s[i] (Unicode's table of well-formed
// byte sequences: no overlong forms, no surrogates, nothing past U+10FFFF), or 0.
static std::size_t sequence(std::string_view s, std::size_t i)
{
    const unsigned char c = (unsigned char)s[i];
    if (c < 0x80)
        return 1;
    std::size_t n;
    unsigned char lo = 0x80, hi = 0xbf; // the second byte's range
    if (c >= 0xc2 && c <= 0xdf)
        n = 2;
    else if (c >= 0xe0 && c <= 0xef) {
        n = 3;
        lo = c == 0xe0 ? 0xa0 : 0x80;
        hi = c == 0xed ? 0x9f : 0xbf;
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4;
        lo = c == 0xf0 ? 0x90 : 0x80;
        hi = c == 0xf4 ? 0x8f : 0xbf;
    } else
        return 0;
    if (i + n > s.size())
        return 0;
    const unsigned char second = (unsigned char)s[i + 1];
    if (second < lo || second > hi)
        return 0;
    for (std::size_t k = 2; k < n; k++)
        if (((unsigned char)s[i + k] & 0xc0) != 0x80)
            return 0;
    return n;
}

std::string utf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = sequence(bytes, i);
        if (n == 0) {
            // A byte of another encoding: read as ISO 8859-1, as the programs' bitmap font
            // shows it (older tools write names in it); its C1 controls as U+FFFD.
            const unsigned char c = (unsigned char)bytes[i++];
            if (c < 0xa0)
                out += "\xef\xbf\xbd";
            else
                out += {(char)(0xc0 | c >> 6), (char)(0x80 | (c & 0x3f))};
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

} // namespace fileout
