// CGATS.17 text, read one line at a time: each line split into words (a quoted string is
// one word), and the words taken by where the reader is: the type line, a table's
// keywords, its data format, its rows, or between tables.
#include "cgats/cgats.h"

namespace {

struct Word {
    std::string_view text;
    bool quoted;
};

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
}

bool separator(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool line_end(char c)
{
    return c == '\n' || c == '\r';
}

// The words of the line that starts at `i`, and `i` past its end (LF, CR LF or CR). '#'
// at a word's start comments out the rest of the line; a quoted word runs to the next
// '"' on its line. ^Z ends the text, as old DOS editors wrote it.
bool split_line(std::string_view text, std::size_t& i, std::vector<Word>& words,
                std::string& reason)
{
    words.clear();
    while (i < text.size() && !line_end(text[i]) && text[i] != '\x1a') {
        const char c = text[i];
        if (separator(c)) {
            i++;
        } else if (c == '#') {
            while (i < text.size() && !line_end(text[i]))
                i++;
        } else if (c == '"') {
            const std::size_t start = ++i;
            while (i < text.size() && text[i] != '"' && !line_end(text[i]))
                i++;
            if (i == text.size() || text[i] != '"') {
                reason = "a quoted value is not closed on its line";
                return false;
            }
            words.push_back({text.substr(start, i - start), true});
            i++;
        } else {
            const std::size_t start = i;
            while (i < text.size() && !separator(text[i]) && !line_end(text[i]) &&
                   text[i] != '\x1a')
                i++;
            words.push_back({text.substr(start, i - start), false});
        }
    }
    if (i < text.size() && text[i] == '\x1a')
        i = text.size();
    else if (i < text.size()) {
        i += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    }
    return true;
}

bool is(const Word& w, std::string_view name)
{
    return !w.quoted && cgats_same_name(w.text, name);
}

// The words that shape the file, never a keyword's or a table's type.
bool structural(const Word& w)
{
    return is(w, "BEGIN_DATA_FORMAT") || is(w, "END_DATA_FORMAT") || is(w, "BEGIN_DATA") ||
           is(w, "END_DATA");
}

// A piece of the file for a message: in single quotes, control bytes shown as '?', at most
// 40 bytes.
std::string shown(std::string_view s)
{
    std::string q = "'";
    for (std::size_t i = 0; i < s.size() && i < 40; i++)
        q += (unsigned char)s[i] < 32 || s[i] == 127 ? '?' : s[i];
    return q + (s.size() > 40 ? "...'" : "'");
}

// A count as a keyword gives it: digits only, at most nine.
bool count_of(std::string_view s, std::size_t& n)
{
    if (s.empty() || s.size() > 9)
        return false;
    n = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (std::size_t)(c - '0');
    }
    return true;
}

struct Parser {
    std::string_view text;
    CgatsFile file;
    CgatsTable table;
    bool open = false; // `table` has been started
    enum { type_line, header, format, data, between } state = type_line;
    int line = 0;
    CgatsError error;

    bool fail(int at, std::string reason)
    {
        error.line = at;
        error.reason = std::move(reason);
        return false;
    }

    void start_table(std::string_view type)
    {
        table = CgatsTable{};
        table.type = std::string(type);
        open = true;
    }

    bool keyword(const std::vector<Word>& w);
    bool format_words(const std::vector<Word>& w, std::size_t first);
    bool header_line(const std::vector<Word>& w);
    bool data_line(const std::vector<Word>& w);
    bool close_table();
    bool take(const std::vector<Word>& w);
    bool finish();
};

bool Parser::keyword(const std::vector<Word>& w)
{
    if (w[0].quoted)
        return fail(line, "a quoted string where a keyword belongs");
    const std::string_view name = w[0].text;
    if ((name[0] == '.' || name[0] == '$') && cgats_same_name(name.substr(1), "INCLUDE"))
        return fail(line, name[0] + std::string("INCLUDE is not allowed"));
    CgatsKeyword k;
    k.name = std::string(name);
    k.line = line;
    k.quoted = w.size() == 2 && w[1].quoted;
    for (std::size_t i = 1; i < w.size(); i++) {
        if (i > 1)
            k.value += ' ';
        k.value += w[i].text;
    }
    table.keywords.push_back(std::move(k));
    return true;
}

// Field names from w[first] on, up to END_DATA_FORMAT (which may follow on a later line).
bool Parser::format_words(const std::vector<Word>& w, std::size_t first)
{
    for (std::size_t i = first; i < w.size(); i++) {
        if (is(w[i], "END_DATA_FORMAT")) {
            if (i + 1 != w.size())
                return fail(line, "words after END_DATA_FORMAT on its line");
            if (table.fields.empty())
                return fail(table.format_line, "the data format names no field");
            state = header;
            return true;
        }
        if (structural(w[i]))
            return fail(line, std::string(w[i].text) + " inside the data format (no " +
                                  "END_DATA_FORMAT before it)");
        table.fields.push_back(w[i].text);
    }
    return true;
}

bool Parser::header_line(const std::vector<Word>& w)
{
    if (is(w[0], "BEGIN_DATA_FORMAT")) {
        if (table.format_line)
            return fail(line, "a second data format in one table");
        table.format_line = line;
        state = format;
        return format_words(w, 1);
    }
    if (is(w[0], "BEGIN_DATA")) {
        if (!table.format_line)
            return fail(line, "BEGIN_DATA before any data format (BEGIN_DATA_FORMAT)");
        if (w.size() > 1)
            return fail(line, "words after BEGIN_DATA on its line");
        table.data_line = line;
        state = data;
        return true;
    }
    if (structural(w[0]))
        return fail(line, std::string(w[0].text) + " with no " +
                              (is(w[0], "END_DATA") ? "BEGIN_DATA" : "BEGIN_DATA_FORMAT") +
                              " before it");
    return keyword(w);
}

bool Parser::data_line(const std::vector<Word>& w)
{
    if (is(w[0], "END_DATA")) {
        if (w.size() > 1)
            return fail(line, "words after END_DATA on its line");
        table.end_line = line;
        return close_table();
    }
    if (structural(w[0]))
        return fail(line, std::string(w[0].text) + " inside the data (no END_DATA before it)");
    if (w.size() != table.fields.size())
        return fail(line, std::to_string(w.size()) + " values where the data format has " +
                              std::to_string(table.fields.size()) + " fields");
    for (const Word& v : w)
        table.values.push_back(v.text);
    table.row_lines.push_back(line);
    return true;
}

// The counts a table declares, where it declares them, against what it holds.
bool Parser::close_table()
{
    std::size_t n = 0;
    if (const CgatsKeyword* k = table.keyword("NUMBER_OF_FIELDS"))
        if (!count_of(k->value, n) || n != table.fields.size())
            return fail(k->line, "NUMBER_OF_FIELDS is " + shown(k->value) +
                                     " but the data format has " +
                                     std::to_string(table.fields.size()) + " fields");
    if (const CgatsKeyword* k = table.keyword("NUMBER_OF_SETS"))
        if (!count_of(k->value, n) || n != table.rows())
            return fail(table.end_line, "NUMBER_OF_SETS is " + shown(k->value) +
                                            " but the data has " + std::to_string(table.rows()) +
                                            " rows");
    file.tables.push_back(std::move(table));
    open = false;
    state = between;
    return true;
}

bool Parser::take(const std::vector<Word>& w)
{
    switch (state) {
    case type_line:
        if (w.size() != 1 || w[0].quoted || structural(w[0]))
            return fail(0, "not a CGATS file (its first line names no file type)");
        file.type = std::string(w[0].text);
        start_table(w[0].text);
        state = header;
        return true;
    case header:
        return header_line(w);
    case format:
        return format_words(w, 0);
    case data:
        return data_line(w);
    case between:
        // A word alone names the next table's type (Argyll's "CAL"); anything else
        // starts a table of the file's type.
        if (w.size() == 1 && !w[0].quoted && !structural(w[0]) && w[0].text[0] != '.' &&
            w[0].text[0] != '$') {
            start_table(w[0].text);
            state = header;
            return true;
        }
        start_table(file.type);
        state = header;
        return header_line(w);
    }
    return true;
}

bool Parser::finish()
{
    if (state == type_line)
        return fail(0, "not a CGATS file (its first line names no file type)");
    if (state == format)
        return fail(table.format_line, "the data format has no END_DATA_FORMAT");
    if (state == data)
        return fail(table.data_line, "the data has no END_DATA");
    if (open && table.format_line)
        return fail(table.format_line, "a data format with no BEGIN_DATA after it");
    if (open)
        file.trailing = std::move(table.keywords);
    return true;
}

} // namespace

bool cgats_same_name(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); i++)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

int CgatsTable::field(std::string_view name) const
{
    for (std::size_t i = 0; i < fields.size(); i++)
        if (cgats_same_name(fields[i], name))
            return (int)i;
    return -1;
}

const CgatsKeyword* CgatsTable::keyword(std::string_view name) const
{
    for (const CgatsKeyword& k : keywords)
        if (cgats_same_name(k.name, name))
            return &k;
    return nullptr;
}

bool parse_cgats(std::string_view text, CgatsFile& out, CgatsError& error)
{
    Parser p;
    p.text = text;
    if (text.find('\0') != std::string_view::npos) {
        int line = 1;
        for (std::size_t i = 0; text[i] != '\0'; i++)
            if (text[i] == '\n' || (text[i] == '\r' && text[i + 1] != '\n'))
                line++;
        error = CgatsError{line, "a NUL byte: not a text file"};
        return false;
    }
    std::size_t i = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0; // UTF-8 byte-order mark
    std::vector<Word> words;
    while (i < text.size()) {
        p.line++;
        std::string reason;
        if (!split_line(text, i, words, reason)) {
            error = CgatsError{p.line, reason};
            return false;
        }
        if (!words.empty() && !p.take(words)) {
            error = p.error;
            return false;
        }
    }
    if (!p.finish()) {
        error = p.error;
        return false;
    }
    out = std::move(p.file);
    return true;
}
