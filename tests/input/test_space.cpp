// --space NAME=xr,yr,xg,yg,xb,yb,xw,yw: the built-in spaces given by their numbers come
// back exactly as the built-in ones, and every malformed value is refused with a reason.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "input/input.h"

static std::string space_value(const std::string& name, const Space& s)
{
    char text[400];
    std::snprintf(text, sizeof text, "%s=%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g",
                  name.c_str(), s.red.x, s.red.y, s.green.x, s.green.y, s.blue.x, s.blue.y,
                  s.white.x, s.white.y);
    return text;
}

// The matrix from primaries read back from text is the built-in one to the last bit.
// A white away from every built-in space's white is "given".
TEST(InputSpace, AnUnnamedWhiteIsGiven)
{
    Gamut g;
    std::string error;
    ASSERT_TRUE(parse_space("w=0.64,0.33,0.3,0.6,0.15,0.06,0.3,0.3", g, error)) << error;
    EXPECT_EQ(g.white_name, "given");
    ASSERT_TRUE(parse_space("w=0.64,0.33,0.3,0.6,0.15,0.06,0.3131,0.3294", g, error)) << error;
    EXPECT_EQ(g.white_name, "D65"); // within 0.0005 of D65's
}

TEST(InputSpace, BuiltInSpacesComeBackExactly)
{
    for (int i = 0; i < space_count; i++) {
        SCOPED_TRACE(spaces[i].key);
        const std::string name = std::string("My.") + spaces[i].key;
        Gamut g;
        std::string error;
        ASSERT_TRUE(parse_space(space_value(name, spaces[i]), g, error)) << error;
        const Gamut want = gamut_of(spaces[i]);
        for (int e = 0; e < 9; e++)
            EXPECT_EQ(g.m[e], want.m[e]) << "element " << e;
        EXPECT_TRUE(g.matrix);
        EXPECT_EQ(g.key, name);
        EXPECT_EQ(g.name, name);
        EXPECT_EQ(g.white_name, spaces[i].white_name); // named after the built-in white
        EXPECT_EQ(g.white.x, spaces[i].white.x);
        EXPECT_EQ(g.white.y, spaces[i].white.y);
        ASSERT_EQ(g.outline.size(), want.outline.size());
        for (std::size_t k = 0; k < g.outline.size(); k++) {
            EXPECT_EQ(g.outline[k].x, want.outline[k].x);
            EXPECT_EQ(g.outline[k].y, want.outline[k].y);
        }
    }
}

TEST(InputSpace, NamesOfEveryAllowedCharacter)
{
    const std::string numbers = "=0.64,0.33,0.3,0.6,0.15,0.06,0.3127,0.329";
    for (const std::string& name : {std::string("a"), std::string("Z9-_."), std::string(32, 'x')}) {
        SCOPED_TRACE(name);
        Gamut g;
        std::string error;
        EXPECT_TRUE(parse_space(name + numbers, g, error)) << error;
        EXPECT_EQ(g.key, name);
    }
}

// The numbers are a list: a blank after a comma, or around a number, changes nothing.
TEST(InputSpace, BlanksAroundTheNumbers)
{
    Gamut tight, loose;
    std::string error;
    ASSERT_TRUE(parse_space("s=0.64,0.33,0.3,0.6,0.15,0.06,0.3127,0.329", tight, error)) << error;
    ASSERT_TRUE(parse_space("s= 0.64, 0.33 ,\t0.3, 0.6, 0.15, 0.06, 0.3127, 0.329 ", loose, error))
        << error;
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(loose.m[i], tight.m[i]) << i;
    EXPECT_EQ(loose.white.x, tight.white.x);
    EXPECT_EQ(loose.white.y, tight.white.y);
    EXPECT_EQ(loose.key, "s");
}

TEST(InputSpace, RefusesWithTheReason)
{
    const struct {
        const char* value;
        const char* reason; // a part of the message
    } cases[] = {
        {"srgb", "needs NAME=xr,yr,xg,yg,xb,yb,xw,yw, not 'srgb'"},
        {"=0.64,0.33,0.3,0.6,0.15,0.06,0.3127,0.329", "the name '' must be 1 to 32"},
        {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx=0.64,0.33,0.3,0.6,0.15,0.06,0.3127,0.329",
         "must be 1 to 32"},
        {"my space=0.64,0.33,0.3,0.6,0.15,0.06,0.3127,0.329", "the name 'my space'"},
        {"a/b=0.64,0.33,0.3,0.6,0.15,0.06,0.3127,0.329", "the name 'a/b'"},
        {"s=0.64,0.33,0.3,0.6,0.15,0.06,0.3127", "8 numbers xr,yr,xg,yg,xb,yb,xw,yw, not 7"},
        {"s=0.64,0.33,0.3,0.6,0.15,0.06,0.3127,0.329,1", "not 9"},
        {"s=0.64,0.33,0.3,0.6,0.15,0.06,0.3127,0.329,", "not 9"},
        {"s=", "not 1"},
        {"s=0.64,,0.3,0.6,0.15,0.06,0.3127,0.329", "'' is not a finite number"},
        {"s=0.64x,0.33,0.3,0.6,0.15,0.06,0.3127,0.329", "'0.64x' is not a finite number"},
        // Blanks around a number are dropped (a list's items), not those inside it.
        {"s=0.64,0. 33,0.3,0.6,0.15,0.06,0.3127,0.329", "'0. 33' is not"},
        {"s=0.64, ,0.3,0.6,0.15,0.06,0.3127,0.329", "'' is not a finite number"},
        {"s=0.64,0.33,0.3,0.6,0.15,0.06,0.3127,nan", "'nan' is not"},
        {"s=0.64,0.33,0.3,0.6,0.15,0.06,inf,0.329", "'inf' is not"},
        {"s=0.64,0.33,0.3,0.6,0.15,0.06,1e999,0.329", "'1e999' is not"},
        {"s=0,0.33,0.3,0.6,0.15,0.06,0.3127,0.329", "the red chromaticity: x must be above 0"},
        {"s=0.64,0.33,0.3,-0.1,0.15,0.06,0.3127,0.329",
         "the green chromaticity: y must be above 0"},
        {"s=0.64,0.33,0.3,0.6,0.15,0,0.3127,0.329", "the blue chromaticity: y must be above 0"},
        {"s=0.64,0.33,0.3,0.6,0.15,0.06,0.6,0.41", "the white chromaticity: x + y must be at"},
        {"s=0.6,0.3,0.4,0.4,0.2,0.5,0.3127,0.329", "the primaries lie on one line"},
        {"s=0.64,0.33,0.3,0.6,0.15,0.06,0.47,0.465",
         "the white lies on the line through the red and green primaries"},
        {"s=0.64,0.33,0.3,0.6,0.15,0.06,0.225,0.33",
         "the white lies on the line through the green and blue primaries"},
        {"s=0.64,0.33,0.3,0.6,0.15,0.06,0.395,0.195",
         "the white lies on the line through the blue and red primaries"},
        // Nearly collinear primaries with a white off their line: a solid without bound.
        {"near=0.6,0.3,0.3,0.6,0.45,0.450001,0.3127,0.329",
         "the white lies outside the primaries' triangle"},
        {"near=0.6,0.3,0.3,0.6,0.45,0.45000000001,0.3127,0.329",
         "the white lies outside the primaries' triangle"},
        {"s=0.64,0.33,0.3,0.6,0.15,0.06,0.2,0.07", "the white lies outside the primaries' triangle"},
        {"a=0.64,1e308,0.3,0.6,0.15,0.06,0.3127,0.329",
         "the white lies outside the primaries' triangle"},
        {"a=0.64,0.33,0.3,0.6,1e-300,1e-310,0.3127,0.329", "no invertible matrix"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Gamut g;
        g.key = "untouched";
        std::string error;
        EXPECT_FALSE(parse_space(c.value, g, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.rfind("--space", 0), 0u) << error;
        EXPECT_EQ(g.key, "untouched");
    }
}

// One name per gamut: the key every option takes, unique without regard to case among the
// built-in spaces' and the user's (a suffix, said once on standard error), and the name
// every table prints, the key with the description beside it where it says more.
TEST(InputNames, OneKeyPerGamut)
{
    const std::string dir = testing::TempDir();
    const std::string ti3 = dir + "/panel.ti3";
    {
        // Argyll's boilerplate descriptor names no gamut: the file does.
        std::ofstream f(ti3);
        f << "CTI3\nDESCRIPTOR \"Argyll Calibration Target chart information 3\"\n"
             "BEGIN_DATA_FORMAT\nRGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\n"
             "BEGIN_DATA\n100 0 0 41 21 2\n0 100 0 36 72 12\n0 0 100 18 7 95\n"
             "100 100 100 95 100 109\nEND_DATA\n";
    }
    const struct {
        std::vector<std::string> spaces;
        bool measurements;
        std::vector<std::string> keys, names, notes;
    } cases[] = {
        {{"panel=0.64,0.33,0.3,0.6,0.15,0.06,0.3127,0.329"}, false, {"panel"}, {"panel"}, {}},
        // A built-in key in another case, and two alike.
        {{"SRGB=0.64,0.33,0.3,0.6,0.15,0.06,0.3127,0.329",
          "mine=0.64,0.33,0.3,0.6,0.15,0.06,0.3127,0.329",
          "MINE=0.64,0.33,0.3,0.6,0.15,0.06,0.3127,0.329"},
         false,
         {"SRGB-2", "mine", "MINE-2"},
         {"SRGB-2", "mine", "MINE-2"},
         {"the gamut 'SRGB' is called 'SRGB-2': its name is taken (keys match without regard "
          "to case)",
          "the gamut 'MINE' is called 'MINE-2': its name is taken (keys match without regard "
          "to case)"}},
        // The measurement file's stem, and --space named after it.
        {{"Panel=0.64,0.33,0.3,0.6,0.15,0.06,0.3127,0.329"}, true, {"Panel", "panel-2"},
         {"Panel", "panel-2"}, {"the gamut 'panel' is called 'panel-2': its name is taken "
                                "(keys match without regard to case)"}},
    };
    for (const auto& c : cases) {
        InputOptions o;
        o.spaces = c.spaces;
        if (c.measurements)
            o.measurements = {ti3};
        UserInputs u;
        std::string error;
        ASSERT_TRUE(load_inputs(o, u, error)) << error;
        std::vector<std::string> keys, names;
        for (const Gamut& g : u.gamuts)
            keys.push_back(g.key), names.push_back(g.name);
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(names, c.names);
        std::vector<std::string> notes;
        for (const std::string& n : u.notes)
            if (n.find("is called") != std::string::npos)
                notes.push_back(n);
        EXPECT_EQ(notes, c.notes);
    }
    // --solid in any case, and a refusal that lists the keys there are.
    InputOptions o;
    o.spaces = {"mine=0.64,0.33,0.3,0.6,0.15,0.06,0.3127,0.329"};
    o.solid = "MINE";
    UserInputs u;
    std::string error;
    ASSERT_TRUE(load_inputs(o, u, error)) << error;
    EXPECT_EQ(u.solid, 0);
    o.solid = "yours";
    EXPECT_FALSE(load_inputs(o, u, error));
    EXPECT_EQ(error, "--solid yours: none of the gamuts given (mine)");
}

// A profile's description goes beside its key, in every name printed.
TEST(InputNames, DescriptionBesideTheKey)
{
    cmsHPROFILE h = cmsCreate_sRGBProfile();
    const std::string path = testing::TempDir() + "/screen.icc";
    ASSERT_TRUE(cmsSaveProfileToFile(h, path.c_str()));
    cmsCloseProfile(h);
    InputOptions o;
    o.profiles = {path};
    UserInputs u;
    std::string error;
    ASSERT_TRUE(load_inputs(o, u, error)) << error;
    ASSERT_EQ(u.gamuts.size(), 1u);
    EXPECT_EQ(u.gamuts[0].key, "screen");
    EXPECT_EQ(u.gamuts[0].name, "screen (sRGB built-in)");
}
