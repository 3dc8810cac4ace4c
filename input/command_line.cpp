// What every program's command line shares beyond the input options: lists with commas
// between, and a suggestion for an option typed nearly right.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "input/input.h"

static bool blank(char c)
{
    return c == ' ' || c == '\t';
}

std::string without_blanks_around(const std::string& text)
{
    size_t from = 0, to = text.size();
    while (from < to && blank(text[from]))
        from++;
    while (to > from && blank(text[to - 1]))
        to--;
    return text.substr(from, to - from);
}

std::vector<std::string> comma_list(const std::string& text)
{
    std::vector<std::string> items;
    size_t from = 0;
    for (;;) {
        const size_t comma = text.find(',', from);
        items.push_back(without_blanks_around(text.substr(from, comma - from)));
        if (comma == std::string::npos)
            return items;
        from = comma + 1;
    }
}

// The options a --help text names: its words that begin with - or -- and a letter, after
// the start of a line, a blank, a bracket, a bar or a comma; each once, in the text's order.
static std::vector<std::string> options_named_in(const char* help)
{
    std::vector<std::string> names;
    const size_t n = std::strlen(help);
    for (size_t i = 0; i < n; i++) {
        const bool after_break = i == 0 || std::strchr("\n \t[|,(", help[i - 1]) != nullptr;
        if (!after_break || help[i] != '-')
            continue;
        size_t j = i + (i + 1 < n && help[i + 1] == '-' ? 2 : 1);
        if (j >= n || !std::isalpha((unsigned char)help[j]))
            continue;
        while (j < n && (std::isalnum((unsigned char)help[j]) || help[j] == '-'))
            j++;
        const std::string name(help + i, j - i);
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
        i = j - 1;
    }
    return names;
}

// The optimal string alignment distance without regard to case: insertions, deletions,
// substitutions and swaps of two neighbours, each 1 ("--volmues" is 1 from "--volumes").
static size_t typing_distance(const std::string& a, const std::string& b)
{
    auto same = [](char x, char y) {
        return std::tolower((unsigned char)x) == std::tolower((unsigned char)y);
    };
    const size_t w = b.size() + 1;
    std::vector<size_t> d((a.size() + 1) * w);
    for (size_t i = 0; i <= a.size(); i++)
        for (size_t j = 0; j <= b.size(); j++) {
            if (i == 0 || j == 0) {
                d[i * w + j] = i + j;
                continue;
            }
            size_t best = std::min(d[(i - 1) * w + j], d[i * w + j - 1]) + 1;
            best = std::min(best, d[(i - 1) * w + j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1));
            if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1]))
                best = std::min(best, d[(i - 2) * w + j - 2] + 1);
            d[i * w + j] = best;
        }
    return d[a.size() * w + b.size()];
}

std::string closest_option(const std::string& arg, const char* help)
{
    std::string best;
    size_t best_distance = 0;
    for (const std::string& name : options_named_in(help)) {
        const size_t letters = name.size() - name.find_first_not_of('-');
        // A slip is one or two keys; in a short name two would make another word.
        const size_t allowed = letters < 3 ? 0 : letters <= 4 ? 1 : 2;
        const size_t d = typing_distance(arg, name);
        if (name != arg && d <= allowed && (best.empty() || d < best_distance)) {
            best = name;
            best_distance = d;
        }
    }
    return best;
}

std::string unknown_option(const std::string& arg, const char* help)
{
    const std::string close = closest_option(arg, help);
    return "unknown option '" + arg + "' " +
           (close.empty() ? "(see --help)" : "(did you mean " + close + "?)");
}
