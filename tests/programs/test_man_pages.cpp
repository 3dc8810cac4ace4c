// Each program's manual page against its --help: every option the --help text names is
// in the page's OPTIONS, every option the page's OPTIONS list (their tags) and its
// SYNOPSIS name is one the --help text names, and the page has the sections a user looks
// for. A page written for an option that is gone, or an option added without its page,
// fails here with the option's name.
#include <fstream>
#include <set>
#include <sstream>

#include "tests/programs/programs.h"
#include "tests/support/testing.h"

namespace {

// The options named in text: words that begin with - or -- and a letter, after the start
// of the text, a blank, a bracket, a bar, a comma, a parenthesis or a double quote. (A scan
// by hand: std::regex trips GCC 12's uninitialised-use warning under the sanitizers.)
std::set<std::string> options_in(const std::string& text)
{
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    auto word = [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '-'; };
    std::set<std::string> names;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] != '-' || (i > 0 && std::string(" \t\n\r\v\f[]|,(\"").find(text[i - 1]) ==
                                            std::string::npos))
            continue;
        size_t end = i + 1;
        if (end < text.size() && text[end] == '-')
            end++;
        if (end >= text.size() || !letter(text[end]))
            continue;
        while (end < text.size() && word(text[end]))
            end++;
        names.insert(text.substr(i, end - i));
        i = end - 1;
    }
    return names;
}

// Groff source as the reader sees its words: \- as -, font changes (\fB, \fR, ...) gone.
std::string unescaped(const std::string& line)
{
    std::string out;
    for (size_t i = 0; i < line.size(); i++) {
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '-') {
            out += '-';
            i++;
        } else if (line[i] == '\\' && i + 2 < line.size() && line[i + 1] == 'f') {
            i += 2;
        } else {
            out += line[i];
        }
    }
    return out;
}

struct ManPage {
    std::vector<std::string> sections;    // the .SH titles, in order
    std::string synopsis, options;        // the text of those sections, unescaped
    std::vector<std::string> option_tags; // the tag lines of OPTIONS' .TP paragraphs
};

ManPage read_man_page(const std::string& path)
{
    std::ifstream in(path);
    ManPage page;
    std::string line, section;
    bool tag_next = false;
    while (std::getline(in, line)) {
        if (line.rfind(".SH ", 0) == 0) {
            section = line.substr(4);
            if (section.size() > 1 && section.front() == '"')
                section = section.substr(1, section.size() - 2);
            page.sections.push_back(section);
            continue;
        }
        const std::string text = unescaped(line);
        if (section == "SYNOPSIS")
            page.synopsis += text + "\n";
        if (section != "OPTIONS")
            continue;
        page.options += text + "\n";
        if (tag_next)
            page.option_tags.push_back(text);
        tag_next = line == ".TP";
    }
    return page;
}

std::string list(const std::set<std::string>& names)
{
    std::string s;
    for (const std::string& n : names)
        s += (s.empty() ? "" : " ") + n;
    return s;
}

TEST(ManPages, DocumentEveryOptionOfTheirProgramsHelpAndNoOther)
{
    for (const Program& p : programs()) {
        SCOPED_TRACE(p.name);
        const Finished help = run(p.path, {"--help"});
        ASSERT_EQ(help.status, 0) << help.err;
        const std::set<std::string> in_help = options_in(help.out);
        ASSERT_GT(in_help.size(), 10u) << help.out;

        const ManPage page = read_man_page(std::string(GAMUTXY_MAN_DIR) + "/" + p.name + ".1");
        const std::set<std::string> in_options = options_in(page.options);
        std::set<std::string> tagged;
        for (const std::string& tag : page.option_tags)
            for (const std::string& o : options_in(tag))
                tagged.insert(o);
        const std::set<std::string> in_synopsis = options_in(page.synopsis);

        std::set<std::string> undocumented, unknown_tag, unknown_in_synopsis;
        for (const std::string& o : in_help)
            if (in_options.count(o) == 0)
                undocumented.insert(o);
        for (const std::string& o : tagged)
            if (in_help.count(o) == 0)
                unknown_tag.insert(o);
        for (const std::string& o : in_synopsis)
            if (in_help.count(o) == 0 || tagged.count(o) == 0)
                unknown_in_synopsis.insert(o);
        EXPECT_EQ(list(undocumented), "") << "named by --help, missing from OPTIONS";
        EXPECT_EQ(list(unknown_tag), "") << "an OPTIONS entry that --help does not name";
        EXPECT_EQ(list(unknown_in_synopsis), "")
            << "in SYNOPSIS, but not in --help or without an OPTIONS entry";
    }
}

// A --help text is printed as it is written, never through printf: a "%%" or "%s" left
// in it is a format the text never went through.
TEST(ManPages, HelpTextsCarryNoFormatting)
{
    for (const Program& p : programs()) {
        SCOPED_TRACE(p.name);
        const Finished help = run(p.path, {"--help"});
        ASSERT_EQ(help.status, 0) << help.err;
        for (const char* left : {"%%", "%s", "%d"})
            EXPECT_EQ(help.out.find(left), std::string::npos) << left;
    }
}

TEST(ManPages, HaveTheSectionsAUserLooksFor)
{
    const std::vector<std::string> wanted = {"NAME",        "SYNOPSIS", "DESCRIPTION", "OPTIONS",
                                             "EXIT STATUS", "FILES",    "EXAMPLES",    "SEE ALSO"};
    for (const Program& p : programs()) {
        SCOPED_TRACE(p.name);
        const ManPage page = read_man_page(std::string(GAMUTXY_MAN_DIR) + "/" + p.name + ".1");
        size_t at = 0; // in this order, other sections between them allowed
        for (const std::string& w : wanted) {
            size_t found = at;
            while (found < page.sections.size() && page.sections[found] != w)
                found++;
            EXPECT_LT(found, page.sections.size()) << w << " missing or out of order";
            if (found < page.sections.size())
                at = found + 1;
        }
    }
}

} // namespace
