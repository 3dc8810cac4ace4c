// The SVG writer; see svg/svg.h.
#include "svg/svg.h"

#include "fileout/fileout.h"

#include <cmath>
#include <cstdio>

namespace svg {

Style filled(Colour c)
{
    Style s;
    s.fill = true;
    s.fill_colour = c;
    return s;
}

Style stroked(Colour c, double width)
{
    Style s;
    s.stroke = true;
    s.stroke_colour = c;
    s.stroke_width = width;
    return s;
}

std::string number(double v)
{
    // Far beyond any picture, and not a number, are both put where they do no harm:
    // a reader of the file must never meet "nan" or "inf".
    if (!std::isfinite(v))
        v = 0.0;
    v = v < -1e7 ? -1e7 : v > 1e7 ? 1e7 : v;
    char s[32];
    std::snprintf(s, sizeof s, "%.2f", v);
    std::string t = s;
    while (t.back() == '0')
        t.pop_back();
    if (t.back() == '.')
        t.pop_back();
    return t == "-0" ? "0" : t;
}

std::string escape(const std::string& bytes)
{
    std::string out;
    for (const unsigned char c : fileout::utf8(bytes)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default:
            if (c < 0x20 || c == 0x7f)
                out += '?';
            else
                out += (char)c; // UTF-8 as it is: the document's encoding
        }
    }
    return out;
}

static std::string colour(Colour c)
{
    char s[8];
    auto level = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    std::snprintf(s, sizeof s, "#%02x%02x%02x", level(c.r), level(c.g), level(c.b));
    return s;
}

static std::string points(const std::vector<Point>& p)
{
    std::string s;
    for (size_t i = 0; i < p.size(); i++) {
        if (i > 0)
            s += ' ';
        s += number(p[i].x) + ',' + number(p[i].y);
    }
    return s;
}

static std::string paint(const Style& st)
{
    std::string s = " fill=\"" + (st.fill ? colour(st.fill_colour) : std::string("none")) + '"';
    if (st.fill)
        s += " fill-rule=\"evenodd\"";
    if (!st.stroke)
        return s;
    // Round joins: a sharp corner's mitre would reach far beyond the corner.
    s += " stroke=\"" + colour(st.stroke_colour) + "\" stroke-width=\"" +
         number(st.stroke_width) + "\" stroke-linejoin=\"round\"";
    if (!st.dash.empty()) {
        s += " stroke-dasharray=\"";
        for (size_t i = 0; i < st.dash.size(); i++)
            s += (i > 0 ? " " : "") + number(st.dash[i]);
        s += '"';
    }
    return s;
}

Document::Document(int width, int height, Colour background) : w(width), h(height)
{
    body = "<rect width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
           "\" fill=\"" + colour(background) + "\"/>\n";
}

void Document::polygon(const std::vector<Point>& p, const Style& style)
{
    if (p.size() < 2)
        return;
    body += "<polygon points=\"" + points(p) + '"' + paint(style) + "/>\n";
}

void Document::polyline(const std::vector<Point>& p, const Style& style)
{
    if (p.size() < 2)
        return;
    Style open = style;
    open.fill = false; // a line has no inside
    body += "<polyline points=\"" + points(p) + '"' + paint(open) + "/>\n";
}

void Document::text(double x, double y, const std::string& bytes, Colour c, Anchor anchor,
                    double size, double length)
{
    static const char* const anchors[3] = {"start", "middle", "end"};
    body += "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" font-size=\"" +
            number(size) + "\" fill=\"" + colour(c) + '"';
    if (anchor != Anchor::start)
        body += std::string(" text-anchor=\"") + anchors[(int)anchor] + '"';
    if (length > 0.0)
        body += " textLength=\"" + number(length) + "\" lengthAdjust=\"spacingAndGlyphs\"";
    body += '>' + escape(bytes) + "</text>\n";
}

void Document::comment(const std::string& text)
{
    std::string t = escape(text);
    for (size_t at; (at = t.find("--")) != std::string::npos;)
        t.replace(at, 2, "- -");
    body += "<!-- " + t + " -->\n"; // the space keeps a last '-' from joining "-->"
}

std::string Document::str() const
{
    const std::string size = "width=\"" + std::to_string(w) + "\" height=\"" +
                              std::to_string(h) + "\" viewBox=\"0 0 " + std::to_string(w) +
                              ' ' + std::to_string(h) + '"';
    // One fixed-width family for all text, the nearest to the raster pictures' 9 x 15
    // bitmap font: 0.6 em a character, 9 pixels at 15. Spaces kept as they are, since
    // text is laid out in columns of characters.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" " +
           size +
           " font-family=\"DejaVu Sans Mono, Liberation Mono, monospace\" xml:space=\"preserve\">\n" + body +
           "</svg>\n";
}

bool write(const std::string& path, const Document& d, std::string& error, fileout::Links links)
{
    return fileout::write(path, d.str(), error, links);
}

} // namespace svg
