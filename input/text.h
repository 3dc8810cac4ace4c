// What the readers share: their one-line messages and the numbers they accept.
#pragma once

#include <string>
#include <string_view>

// Sets error to "NAME: line N: reason" ("NAME: reason" when line is 0); returns false.
bool input_fail(const std::string& name, int line, const std::string& reason, std::string& error);

// A piece of a file for a message: in single quotes, control bytes shown as '?', at
// most 40 bytes.
std::string quoted(std::string_view s);

// A label or name from a file: control bytes as spaces, at most 64 bytes.
std::string printable(std::string_view s);

// A decimal number that is the whole of s and finite; '+' allowed in front; no
// hexadecimal, no "inf" or "nan". Independent of the locale.
bool parse_number(std::string_view s, double& v);
// The same by the syntax checked first ('-', digits with at most one point, an exponent
// with digits), then strtod, which rounds correctly: for the web build, whose C++ library
// has no from_chars for doubles. Its locale there is always "C".
bool parse_number_by_strtod(std::string_view s, double& v);

// v as %g.
std::string number_text(double v);

// A file's name without its folders and its last extension ("dir/FOGRA39L.ti3" ->
// "FOGRA39L"): a gamut's key; the whole name when that leaves nothing.
std::string file_stem(const std::string& path);
