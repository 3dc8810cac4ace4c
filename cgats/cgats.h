// A reader of CGATS.17 text as instruments, profilers and display-measurement tools write
// it: the file type on the first line, keywords with their values, and one or more tables
// of a data format (field names) and rows of values.
//
//     CgatsFile f;
//     CgatsError e;
//     if (!parse_cgats(text, f, e)) // e.line, e.reason: "line 12: 3 values where ..."
//         ...
//     const CgatsTable& t = f.tables[0];
//     int x = t.field("XYZ_X");            // its column, -1 when absent
//     t.value(row, x);                     // as written, a view into `text`
//
// What it accepts, beyond the strict syntax: a UTF-8 byte-order mark before the type;
// space or tab between words; lines ending in LF, CR LF or CR; values of several unquoted
// words (kept joined by one space); NUMBER_OF_FIELDS and NUMBER_OF_SETS left out (they are
// counted; given, they must agree); a data format over several lines; more tables after
// the first, each starting with its type on a line of its own (Argyll's CAL table).
// What it refuses, with the line: a NUL byte, an include directive (.INCLUDE or $INCLUDE
// where a keyword belongs; the same words inside a value are text), a quote left open,
// a row whose count of values is not the data format's, a table left unclosed.
//
// Time and memory are linear in the text's size: nothing is looked up while parsing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct CgatsKeyword {
    std::string name;  // as written
    std::string value; // a quoted value's text, or the unquoted words joined by one space
    bool quoted = false;
    int line = 0;
};

struct CgatsTable {
    std::string type;                   // the file type, or the line that opened this table
    std::vector<CgatsKeyword> keywords; // from the table's start to its END_DATA, in order
    std::vector<std::string_view> fields;
    std::vector<std::string_view> values; // the rows one after another, fields.size() a row
    std::vector<int> row_lines;
    int format_line = 0, data_line = 0, end_line = 0; // BEGIN_DATA_FORMAT, BEGIN_DATA, END_DATA

    std::size_t rows() const { return row_lines.size(); }
    std::string_view value(std::size_t row, std::size_t field) const
    {
        return values[row * fields.size() + field];
    }
    int field(std::string_view name) const; // by name in any case; -1 when absent
    // The first keyword of that name (any case), or null.
    const CgatsKeyword* keyword(std::string_view name) const;
};

struct CgatsFile {
    std::string type; // the first line: "CGATS.17", "CTI3", "IT8.7/2", ...
    std::vector<CgatsTable> tables;
    std::vector<CgatsKeyword> trailing; // keywords after the last table, if any
};

struct CgatsError {
    int line = 0; // 0: the file as a whole
    std::string reason;
};

// Parses `text`; the tables' fields and values are views into it. False with the line and
// the reason, `out` then untouched.
bool parse_cgats(std::string_view text, CgatsFile& out, CgatsError& error);

// Names compare in any case ("rgb_r" is RGB_R).
bool cgats_same_name(std::string_view a, std::string_view b);
