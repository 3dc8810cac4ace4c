// The readers' messages and numbers.
#include "input/text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

bool input_fail(const std::string& name, int line, const std::string& reason, std::string& error)
{
    error = name + ": ";
    if (line > 0)
        error += "line " + std::to_string(line) + ": ";
    error += reason;
    return false;
}

std::string quoted(std::string_view s)
{
    std::string q = "'";
    for (size_t i = 0; i < s.size() && i < 40; i++)
        q += (unsigned char)s[i] < 32 || s[i] == 127 ? '?' : s[i];
    return q + (s.size() > 40 ? "...'" : "'");
}

std::string printable(std::string_view s)
{
    std::string out;
    for (size_t i = 0; i < s.size() && out.size() < 64; i++)
        out += (unsigned char)s[i] < 32 || s[i] == 127 ? ' ' : s[i];
    return out;
}

bool parse_number_by_strtod(std::string_view s, double& v)
{
    size_t i = s.size() > 0 && s[0] == '-' ? 1 : 0, digits = 0;
    bool point = false;
    for (; i < s.size() && (std::isdigit((unsigned char)s[i]) || (s[i] == '.' && !point)); i++)
        s[i] == '.' ? (void)(point = true) : (void)digits++;
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        i += i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-') ? 2 : 1;
        const size_t exponent = i;
        while (i < s.size() && std::isdigit((unsigned char)s[i]))
            i++;
        if (i == exponent)
            return false;
    }
    if (i != s.size())
        return false;
    const std::string text(s);
    v = std::strtod(text.c_str(), nullptr);
    return std::isfinite(v);
}

bool parse_number(std::string_view s, double& v)
{
    if (s.size() > 1 && s[0] == '+' && s[1] != '-')
        s.remove_prefix(1);
#if defined(__EMSCRIPTEN__)
    // The web build's C++ library has no from_chars for doubles.
    return parse_number_by_strtod(s, v);
#else
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
#endif
}

std::string number_text(double v)
{
    char s[32];
    std::snprintf(s, sizeof s, "%g", v);
    return s;
}

std::string file_stem(const std::string& path)
{
    std::string s = path.substr(path.find_last_of('/') + 1);
    const size_t dot = s.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        s.erase(dot);
    return s.empty() ? path : s;
}
