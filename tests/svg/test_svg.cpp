// The SVG writer: numbers, escaping, the document's elements, and writing through fileout.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "svg/svg.h"

namespace {

TEST(Svg, NumbersToTheHundredthWithNoTrailingZeros)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double v;
        const char* text;
    } cases[] = {
        {0.0, "0"},          {-0.0, "0"},       {-0.004, "0"},     {12.5, "12.5"},
        {12.50001, "12.5"},  {3.0, "3"},        {-7.125, "-7.12"}, {0.996, "1"},
        {1e300, "10000000"}, {-inf, "0"},       {std::nan(""), "0"}, {599.99, "599.99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "v = " << c.v);
        EXPECT_EQ(svg::number(c.v), c.text);
    }
}

TEST(Svg, EscapesMarkupAndControlsAndKeepsUtf8)
{
    const struct {
        std::string in, out;
    } cases[] = {
        {"sRGB", "sRGB"},
        {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&#39;"},
        {"\xc3\x89" "cran", "\xc3\x89" "cran"}, // UTF-8 as it is
        {"caf\xe9", "caf\xc3\xa9"},      // a byte of ISO 8859-1, as the bitmap font shows it
        {"a\x80\xc3", "a\xef\xbf\xbd\xc3\x83"}, // a C1 control; a sequence cut short
        {"x\ny\tz\x7f", "x?y?z?"},     // no control character reaches the XML
        {std::string("a\0b", 3), "a?b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        EXPECT_EQ(svg::escape(c.in), c.out);
    }
}

TEST(Svg, DocumentHoldsTheElementsInOrder)
{
    svg::Document d(320, 240, {80, 81, 82});
    d.polygon({{1, 2}, {30.25, 2}, {10, 20.5}}, svg::filled({255, 0, 16}));
    d.polygon({{1, 2}}, svg::filled({0, 0, 0})); // nothing: a point is no shape
    svg::Style dashed = svg::stroked({1, 2, 3});
    dashed.dash = {8, 5};
    d.polyline({{0.5, 0.5}, {9.5, 0.5}}, dashed);
    d.text(10, 25, "L* <10>", {200, 201, 202}, svg::Anchor::start, 15, 63);
    d.comment("a -- b");
    const std::string s = d.str();
    EXPECT_EQ(s.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
    EXPECT_NE(s.find("width=\"320\" height=\"240\" viewBox=\"0 0 320 240\""), std::string::npos);
    const char* in_order[] = {
        "<rect width=\"320\" height=\"240\" fill=\"#505152\"/>",
        "<polygon points=\"1,2 30.25,2 10,20.5\" fill=\"#ff0010\" fill-rule=\"evenodd\"/>",
        "<polyline points=\"0.5,0.5 9.5,0.5\" fill=\"none\" stroke=\"#010203\" stroke-width=\"1\" "
        "stroke-linejoin=\"round\" stroke-dasharray=\"8 5\"/>",
        "<text x=\"10\" y=\"25\" font-size=\"15\" fill=\"#c8c9ca\" textLength=\"63\" "
        "lengthAdjust=\"spacingAndGlyphs\">L* &lt;10&gt;</text>",
        "<!-- a - - b -->",
        "</svg>\n",
    };
    size_t at = 0;
    for (const char* part : in_order) {
        SCOPED_TRACE(part);
        const size_t found = s.find(part, at);
        ASSERT_NE(found, std::string::npos);
        at = found + 1;
    }
    EXPECT_EQ(s.find("<polygon", s.find("<polygon") + 1), std::string::npos);
}

TEST(Svg, WritesThroughFileout)
{
    const std::filesystem::path dir = testing::TempDir() + "svg-write";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    svg::Document d(320, 240, {0, 0, 0});
    std::string error;
    ASSERT_TRUE(svg::write((dir / "a.svg").string(), d, error)) << error;
    std::ifstream f(dir / "a.svg");
    std::stringstream text;
    text << f.rdbuf();
    EXPECT_EQ(text.str(), d.str());
    EXPECT_FALSE(svg::write((dir / "no/such/b.svg").string(), d, error));
    EXPECT_EQ(error.rfind("cannot write " + (dir / "no/such/b.svg").string() + ": ", 0), 0u)
        << error;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                            std::filesystem::directory_iterator()),
              1); // no temporary file left
    std::filesystem::remove_all(dir);
}

} // namespace
