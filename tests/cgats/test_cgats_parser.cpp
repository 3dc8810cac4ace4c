// The CGATS parser on its own: what it keeps (type, keywords with their lines, the data
// format, rows as written with their lines, several tables), the forms real writers use,
// and each refusal with its line.
#include <gtest/gtest.h>

#include <string>

#include "cgats/cgats.h"

static CgatsFile parsed(const std::string& text)
{
    CgatsFile f;
    CgatsError e;
    EXPECT_TRUE(parse_cgats(text, f, e)) << "line " << e.line << ": " << e.reason;
    return f;
}

// An Argyll .ti3 as it writes one: a data table, then a CAL table with its own type line.
TEST(CgatsParser, KeepsKeywordsFieldsRowsAndTables)
{
    const std::string text = "CTI3   \n"                                       // 1
                             "\n"                                              // 2
                             "DESCRIPTOR \"Argyll # Calibration \"\n"          // 3
                             "INSTRUMENT\tKonica-Minolta\tCA-410\t\t\n"        // 4
                             "KEYWORD \"SAMPLE_NAME\"   # a declaration\n"     // 5
                             "LUMINANCE_XYZ_CDM2 \"95.1 100.0 108.9\"\n"       // 6
                             "BEGIN_DATA_FORMAT\n"                             // 7
                             "SAMPLE_ID SAMPLE_NAME\n"                         // 8
                             "  RGB_R   # the rest on the next line\n"         // 9
                             "END_DATA_FORMAT\n"                               // 10
                             "BEGIN_DATA\n"                                    // 11
                             "1 \"A 1\" 100\n"                                 // 12
                             "\n"                                              // 13
                             "2\t\"#B\"\t0.5\n"                                // 14
                             "END_DATA\n"                                      // 15
                             "CAL\n"                                           // 16
                             "DESCRIPTOR \"calibration\"\n"                    // 17
                             "BEGIN_DATA_FORMAT RGB_I RGB_R END_DATA_FORMAT\n" // 18
                             "NUMBER_OF_SETS 1\n"                              // 19
                             "BEGIN_DATA\n0 0\nEND_DATA\n";                    // 20-22
    const CgatsFile f = parsed(text);
    EXPECT_EQ(f.type, "CTI3");
    ASSERT_EQ(f.tables.size(), 2u);
    const CgatsTable& t = f.tables[0];
    EXPECT_EQ(t.type, "CTI3");
    const struct {
        const char* name;
        const char* value;
        bool quoted;
        int line;
    } keywords[] = {
        {"DESCRIPTOR", "Argyll # Calibration ", true, 3},
        {"INSTRUMENT", "Konica-Minolta CA-410", false, 4},
        {"KEYWORD", "SAMPLE_NAME", true, 5},
        {"LUMINANCE_XYZ_CDM2", "95.1 100.0 108.9", true, 6},
    };
    ASSERT_EQ(t.keywords.size(), 4u);
    for (size_t i = 0; i < t.keywords.size(); i++) {
        SCOPED_TRACE(keywords[i].name);
        EXPECT_EQ(t.keywords[i].name, keywords[i].name);
        EXPECT_EQ(t.keywords[i].value, keywords[i].value);
        EXPECT_EQ(t.keywords[i].quoted, keywords[i].quoted);
        EXPECT_EQ(t.keywords[i].line, keywords[i].line);
    }
    ASSERT_EQ(t.fields.size(), 3u);
    EXPECT_EQ(t.fields[2], "RGB_R");
    EXPECT_EQ(t.field("rgb_r"), 2);
    EXPECT_EQ(t.field("RGB_G"), -1);
    EXPECT_EQ(t.format_line, 7);
    EXPECT_EQ(t.data_line, 11);
    EXPECT_EQ(t.end_line, 15);
    ASSERT_EQ(t.rows(), 2u);
    EXPECT_EQ(t.row_lines[0], 12);
    EXPECT_EQ(t.row_lines[1], 14);
    EXPECT_EQ(t.value(0, 1), "A 1");
    EXPECT_EQ(t.value(1, 1), "#B");
    EXPECT_EQ(t.value(1, 2), "0.5");
    const CgatsTable& cal = f.tables[1];
    EXPECT_EQ(cal.type, "CAL");
    ASSERT_NE(cal.keyword("descriptor"), nullptr);
    EXPECT_EQ(cal.keyword("DESCRIPTOR")->value, "calibration");
    EXPECT_EQ(cal.keyword("INSTRUMENT"), nullptr); // the first table's
    EXPECT_EQ(cal.fields.size(), 2u);
    EXPECT_EQ(cal.rows(), 1u);
    EXPECT_EQ(cal.row_lines[0], 21);
}

// The same file in the forms real files take reads the same: its line ends, separators,
// a byte-order mark, counts left out.
TEST(CgatsParser, ToleratedForms)
{
    const std::string base = "CGATS.17\nORIGINATOR \"me\"\nNUMBER_OF_FIELDS 2\n"
                             "BEGIN_DATA_FORMAT\nSAMPLE_ID XYZ_Y\nEND_DATA_FORMAT\n"
                             "NUMBER_OF_SETS 2\nBEGIN_DATA\n1 10\n2 20\nEND_DATA\n";
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = base;
        for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
            s.replace(at, from.size(), to);
        return s;
    };
    const struct {
        const char* what;
        std::string text;
        int last_row_line;
    } cases[] = {
        {"LF", base, 10},
        {"CR LF", replaced("\n", "\r\n"), 10},
        {"CR", replaced("\n", "\r"), 10},
        {"tabs", replaced(" ", "\t"), 10},
        {"byte-order mark", "\xEF\xBB\xBF" + base, 10},
        {"no NUMBER_OF_FIELDS", replaced("NUMBER_OF_FIELDS 2\n", ""), 9},
        {"no NUMBER_OF_SETS", replaced("NUMBER_OF_SETS 2\n", ""), 9},
        {"no final line end", base.substr(0, base.size() - 1), 10},
        {"^Z at the end", base + "\x1a", 10},
        {"lower-case words", replaced("BEGIN_DATA", "begin_data"), 10},
        {"blank lines and comments", replaced("\n", "\n  # note\n\n"), 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CgatsFile f = parsed(c.text);
        EXPECT_EQ(f.type, "CGATS.17");
        ASSERT_EQ(f.tables.size(), 1u);
        const CgatsTable& t = f.tables[0];
        ASSERT_EQ(t.rows(), 2u);
        EXPECT_EQ(t.value(1, 1), "20");
        EXPECT_EQ(t.row_lines[1], c.last_row_line);
        ASSERT_NE(t.keyword("ORIGINATOR"), nullptr);
        EXPECT_EQ(t.keyword("ORIGINATOR")->value, "me");
    }
}

// Each refusal once, with its line.
TEST(CgatsParser, Refusals)
{
    const std::string format = "BEGIN_DATA_FORMAT\nA B\nEND_DATA_FORMAT\n"; // lines 2-4
    const struct {
        std::string text;
        int line;
        const char* reason;
    } cases[] = {
        {"", 0, "not a CGATS file (its first line names no file type)"},
        {"two words\nA 1\n", 0, "not a CGATS file (its first line names no file type)"},
        {"\"CGATS.17\"\n", 0, "not a CGATS file (its first line names no file type)"},
        {std::string("CGATS.17\nX 1\n\0\n", 14), 3, "a NUL byte: not a text file"},
        {"CGATS.17\nDESCRIPTOR \"open\n", 2, "a quoted value is not closed on its line"},
        {"CGATS.17\n.INCLUDE \"/etc/passwd\"\n", 2, ".INCLUDE is not allowed"},
        {"CGATS.17\n" + format + "BEGIN_DATA\n1 2\nEND_DATA\n$Include x\n", 8,
         "$INCLUDE is not allowed"},
        {"CGATS.17\n\"NAME\" 1\n", 2, "a quoted string where a keyword belongs"},
        {"CGATS.17\nBEGIN_DATA\n", 2, "BEGIN_DATA before any data format (BEGIN_DATA_FORMAT)"},
        {"CGATS.17\nEND_DATA\n", 2, "END_DATA with no BEGIN_DATA before it"},
        {"CGATS.17\nBEGIN_DATA_FORMAT\nA\n", 2, "the data format has no END_DATA_FORMAT"},
        {"CGATS.17\nBEGIN_DATA_FORMAT\nA\nBEGIN_DATA\n", 4,
         "BEGIN_DATA inside the data format (no END_DATA_FORMAT before it)"},
        {"CGATS.17\nBEGIN_DATA_FORMAT END_DATA_FORMAT\n", 2, "the data format names no field"},
        {"CGATS.17\n" + format, 2, "a data format with no BEGIN_DATA after it"},
        {"CGATS.17\n" + format + "BEGIN_DATA\n1 2\n", 5, "the data has no END_DATA"},
        {"CGATS.17\n" + format + "BEGIN_DATA\n1 2 3\nEND_DATA\n", 6,
         "3 values where the data format has 2 fields"},
        {"CGATS.17\n" + format + "BEGIN_DATA\n1\nEND_DATA\n", 6,
         "1 values where the data format has 2 fields"},
        {"CGATS.17\nNUMBER_OF_FIELDS 3\n" + format + "BEGIN_DATA\n1 2\nEND_DATA\n", 2,
         "NUMBER_OF_FIELDS is '3' but the data format has 2 fields"},
        {"CGATS.17\nNUMBER_OF_FIELDS 2\x01\n" + format + "BEGIN_DATA\n1 2\nEND_DATA\n", 2,
         "NUMBER_OF_FIELDS is '2?' but the data format has 2 fields"}, // a control byte shown
        {"CGATS.17\n" + format + "NUMBER_OF_SETS two\nBEGIN_DATA\n1 2\nEND_DATA\n", 8,
         "NUMBER_OF_SETS is 'two' but the data has 1 rows"},
        {"CGATS.17\n" + format + "BEGIN_DATA\n1 2\nBEGIN_DATA\n", 7,
         "BEGIN_DATA inside the data (no END_DATA before it)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CgatsFile f;
        f.type = "kept";
        CgatsError e;
        EXPECT_FALSE(parse_cgats(c.text, f, e));
        EXPECT_EQ(e.line, c.line);
        EXPECT_EQ(e.reason, c.reason);
        EXPECT_EQ(f.type, "kept"); // untouched
    }
}

// An include directive's words inside a value, or as a value, are text.
TEST(CgatsParser, IncludeInsideAValueIsText)
{
    const CgatsFile f = parsed("CGATS.17\nDESCRIPTOR \"made with .INCLUDE off\"\n"
                               "NOTE $include\nBEGIN_DATA_FORMAT\nA\nEND_DATA_FORMAT\n"
                               "BEGIN_DATA\n.include\nEND_DATA\n");
    ASSERT_EQ(f.tables.size(), 1u);
    EXPECT_EQ(f.tables[0].keywords[0].value, "made with .INCLUDE off");
    EXPECT_EQ(f.tables[0].keywords[1].value, "$include");
    EXPECT_EQ(f.tables[0].value(0, 0), ".include");
}
