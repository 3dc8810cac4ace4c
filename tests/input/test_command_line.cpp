// The command line's shared parts: lists with commas between, and the option a mistyped
// one was meant to be, against a help text of the programs' form.
#include <gtest/gtest.h>

#include "input/input.h"

namespace {

TEST(CommaList, ItemsWithoutTheBlanksAroundThem)
{
    const struct {
        const char* text;
        std::vector<std::string> items;
    } cases[] = {
        {"srgb", {"srgb"}},
        {"srgb,rec2020", {"srgb", "rec2020"}},
        {"srgb, rec2020", {"srgb", "rec2020"}},
        {" srgb ,\trec2020\t", {"srgb", "rec2020"}},
        {"adobe rgb, x", {"adobe rgb", "x"}}, // blanks inside an item stay
        {"", {""}},
        {" ", {""}},
        {"srgb,", {"srgb", ""}},
        {",srgb", {"", "srgb"}},
        {"a, ,b", {"a", "", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        EXPECT_EQ(comma_list(c.text), c.items);
    }
}

const char* const help = "usage: prog [--volumes] [--csv|--json] [--lab] -o FILE\n"
                         "  --mesh-space S  lab or xyz\n"
                         "  --mesh FILE     the mesh\n"
                         "  -h, --help      this text\n"
                         "Options of GLUT: -display NAME, -sync; x-y and p3-d65 are words\n";

TEST(ClosestOption, OneOrTwoKeysAwayAndNoFurther)
{
    const struct {
        const char* arg;
        const char* closest; // "" for none
    } cases[] = {
        {"--volume", "--volumes"},       // one left out
        {"--volumess", "--volumes"},     // one too many
        {"--volmues", "--volumes"},      // two swapped: one slip
        {"--VOLUMES", "--volumes"},      // case aside
        {"--vlumse", "--volumes"},       // two slips in a long name
        {"--vlmse", ""},                 // three
        {"--jsn", "--json"},             // one in a short name
        {"--josn", "--json"},            // two swapped in a short name: one slip
        {"--jn", ""},                    // two in a short one
        {"--lab", ""},                   // itself is no suggestion
        {"--lib", "--lab"},              //
        {"--mesh-spac", "--mesh-space"}, // the closer of two
        {"--mes", "--mesh"},             //
        {"--display", "-display"},       // one dash or two
        {"-x", ""},                      // names under three letters are never suggested
        {"--o", ""},                     //
        {"--d65", ""},                   // words inside others are no options
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        EXPECT_EQ(closest_option(c.arg, help), c.closest);
    }
    EXPECT_EQ(unknown_option("--jsn", help), "unknown option '--jsn' (did you mean --json?)");
    EXPECT_EQ(unknown_option("--what", help), "unknown option '--what' (see --help)");
}

} // namespace
