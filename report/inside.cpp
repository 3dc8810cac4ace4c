// --inside: one answer a line for colours read from a stream.
//
// The input is untrusted: it is read through one fixed buffer (a line longer than
// inside_line_bound is refused and the rest of it read and dropped, so memory stays the
// same whatever comes in), and what a message echoes of it is a short prefix with every
// byte outside printable ASCII escaped, so that nothing reaches a terminal or splits a
// CSV record.
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "report/report.h"

// At most shown_bytes of the input as a message shows them: printable ASCII as it is, the
// backslash doubled, tab, carriage return and line feed as \t, \r and \n, and every other
// byte (controls, DEL, bytes of UTF-8 sequences) as \xHH; "..." where the rest is cut.
static constexpr size_t shown_bytes = 32;

static std::string shown(const char* p, size_t n)
{
    static const char hex[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n && i < shown_bytes; i++) {
        const unsigned char c = (unsigned char)p[i];
        if (c == '\\')
            s += "\\\\";
        else if (c == '\t')
            s += "\\t";
        else if (c == '\r')
            s += "\\r";
        else if (c == '\n')
            s += "\\n";
        else if (c < 0x20 || c > 0x7e)
            s += {'\\', 'x', hex[c >> 4], hex[c & 15]};
        else
            s += (char)c;
    }
    if (n > shown_bytes)
        s += "...";
    return s;
}

// Three numbers separated by blanks or commas; false with the reason otherwise.
static bool three_numbers(const char* line, double v[3], std::string& why)
{
    int count = 0;
    const char* p = line;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == ',')
            p++;
        if (*p == '\0')
            break;
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t' && *p != ',')
            p++;
        const std::string token(start, p);
        if (count == 3) {
            why = "more than three numbers";
            return false;
        }
        char* end = nullptr;
        const double d = std::strtod(token.c_str(), &end);
        if (end == token.c_str() || *end != '\0') { // nothing read, or something left over
            why = "'" + shown(token.data(), token.size()) + "' is not a number";
            return false;
        }
        if (!std::isfinite(d)) {
            why = "'" + shown(token.data(), token.size()) + "' is not a finite number";
            return false;
        }
        v[count++] = d;
    }
    if (count < 3) {
        why = "expected three numbers, found " + std::to_string(count);
        return false;
    }
    return true;
}

static std::string shortest(double v)
{
    char b[32];
    return std::string(b, std::to_chars(b, b + sizeof b, v, std::chars_format::general).ptr);
}

// What is special about the colour, for the note column.
static const char* note(const OptimalSolid& s, const double in[3], double X, double Y, double Z,
                        bool lab)
{
    if (lab && (in[0] < 0 || in[0] > 100))
        return "L* outside 0..100";
    if (X == 0 && Y == 0 && Z == 0)
        return "black";
    if (X < 0 || Y < 0 || Z < 0)
        return "a negative tristimulus value";
    if (Y > 1)
        return "brighter than the white";
    if (Y == 1)
        return X == s.Xn && Z == s.Zn ? "the white" : "Y = 1: only the white reaches it";
    return "";
}

// One line of `in`, without its line feed, into buffer (at most capacity bytes of it;
// whole is false when there were more, which are read and dropped). False at the end of
// the input, and when it cannot be read (the part of a line read before is dropped).
static bool read_line(std::FILE* in, char* buffer, size_t capacity, size_t& length, bool& whole)
{
    length = 0;
    whole = true;
    int c;
    while ((c = getc_unlocked(in)) != EOF && c != '\n') {
        if (length < capacity)
            buffer[length++] = (char)c;
        else
            whole = false;
    }
    if (c == EOF && (std::ferror(in) || (length == 0 && whole)))
        return false;
    return true;
}

// Answers that another program waits for line by line must not sit in a buffer: every
// output but a regular file (a pipe, a socket, a terminal) gets each answer at once.
static bool regular_file(std::FILE* f)
{
    struct stat st;
    const int fd = fileno(f);
    return fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

static void refuse(std::FILE* out, std::FILE* err, long number, const std::string& why,
                   int columns)
{
    std::fprintf(err, "gamutxy-report: line %ld: %s\n", number, why.c_str());
    std::fprintf(out, "%ld,,,,error", number);
    for (int i = 0; i < columns; i++)
        std::fputc(',', out);
    std::fputc(',', out);
    put_field(out, why);
    std::fputc('\n', out);
}

int answer_inside(std::FILE* in, std::FILE* out, std::FILE* err, const OptimalSolid& s, bool lab,
                  const std::vector<Gamut>& gamuts)
{
    const int columns = (int)gamuts.size();
    const GamutMembership membership(gamuts);
    const bool flush_each = !regular_file(out);
    std::fputs(lab ? "line,L,a,b,optimal" : "line,X,Y,Z,optimal", out);
    for (int i = 0; i < columns; i++)
        std::fprintf(out, ",%s", gamuts[i].key.c_str());
    std::fputs(",note\n", out);
    if (flush_each)
        std::fflush(out);

    // Room for the longest line, a byte-order mark before it and a carriage return after
    // it, and the terminating NUL.
    constexpr size_t capacity = inside_line_bound + 3 + 1;
    char buffer[capacity + 1];
    int status = 0;
    long number = 0;
    size_t length;
    bool whole;
    while (read_line(in, buffer, capacity, length, whole)) {
        number++;
        char* line = buffer;
        if (number == 1 && length >= 3 && std::memcmp(line, "\xEF\xBB\xBF", 3) == 0)
            line += 3, length -= 3; // a UTF-8 byte-order mark
        while (whole && length > 0 && line[length - 1] == '\r')
            length--;
        line[length] = '\0';
        if (!whole || length > inside_line_bound) {
            refuse(out, err, number,
                   "longer than " + std::to_string(inside_line_bound) + " bytes: '" +
                       shown(line, length) + "'",
                   columns);
            status = 1;
            if (flush_each)
                std::fflush(out);
            continue;
        }
        const char* p = line;
        while (*p == ' ' || *p == '\t')
            p++;
        if (*p == '\0' && std::strlen(line) == length)
            continue; // a blank line
        if (*p == '#')
            continue; // a comment
        double v[3];
        std::string why;
        if (std::strlen(line) != length)
            why = "a NUL byte in the line";
        if (!why.empty() || !three_numbers(line, v, why)) {
            refuse(out, err, number, why, columns);
            status = 1;
        } else {
            double X = v[0], Y = v[1], Z = v[2];
            if (lab)
                lab_to_xyz(Lab{v[0], v[1], v[2]}, s.Xn, s.Zn, X, Y, Z);
            std::fprintf(out, "%ld,%s,%s,%s,%s", number, shortest(v[0]).c_str(),
                         shortest(v[1]).c_str(), shortest(v[2]).c_str(),
                         where_word(inside_optimal(s, X, Y, Z)));
            for (int i = 0; i < columns; i++)
                std::fprintf(out, ",%s", where_word(membership.at(i, X, Y, Z)));
            std::fprintf(out, ",%s\n", note(s, v, X, Y, Z, lab));
        }
        if (flush_each)
            std::fflush(out);
    }
    if (std::ferror(in)) {
        std::fprintf(err, "gamutxy-report: cannot read the colours after line %ld: %s\n", number,
                     std::strerror(errno));
        return 2;
    }
    return status;
}
