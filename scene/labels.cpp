// Placing labels beside points so that no two overlap: each label is tried at its own
// distance along its preferred direction first, then turned to either side of it, then
// farther out, and the first place that is clear is taken.
#include <cmath>

#include "raster/raster.h"
#include "scene/scene.h"

namespace {

constexpr double pi = 3.14159265358979323846;

bool overlap(const LabelBox& a, const LabelBox& b)
{
    // One pixel kept free between boxes, so that neighbouring labels do not touch.
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

bool clear(const LabelBox& box, const LabelBox* taken, int n, const LabelBox* obstacles, int m)
{
    if (box.x < 0 || box.y < 0 || box.x + box.w > width || box.y + box.h > height)
        return false;
    for (int i = 0; i < n; i++)
        if (overlap(box, taken[i]))
            return false;
    for (int i = 0; i < m; i++)
        if (overlap(box, obstacles[i]))
            return false;
    return true;
}

// The box of a label of w x h whose nearest edge is `distance` from the anchor in the
// direction (dx, dy), a unit vector.
LabelBox box_at(const LabelRequest& r, double dx, double dy, double distance)
{
    const double reach = (distance + std::fabs(dx) * (r.w / 2.0)) + std::fabs(dy) * (r.h / 2.0);
    const double cx = r.ax + reach * dx, cy = r.ay + reach * dy;
    return {(int)std::lround(cx - r.w / 2.0), (int)std::lround(cy - r.h / 2.0), r.w, r.h};
}

} // namespace

void place_labels(const LabelRequest* requests, int n, const LabelBox* obstacles, int m,
                  LabelBox* boxes, bool* moved)
{
    // Turns of the direction, in degrees, in the order they are tried at each distance.
    static const double turns[] = {0, 25, -25, 50, -50, 75, -75, 100, -100, 135, -135, 180};
    constexpr int turn_count = (int)(sizeof turns / sizeof turns[0]);
    constexpr int farther = 12; // distances tried, each label_step beyond the one before
    constexpr double label_step = 8.0;
    for (int i = 0; i < n; i++) {
        const LabelRequest& r = requests[i];
        boxes[i] = box_at(r, r.nx, r.ny, r.distance);
        moved[i] = false;
        bool placed = clear(boxes[i], boxes, i, obstacles, m);
        for (int k = 0; k < farther && !placed; k++)
            for (int t = 0; t < turn_count && !placed; t++) {
                if ((k == 0 && t == 0) || std::fabs(turns[t]) > r.spread)
                    continue;
                const double a = turns[t] * (pi / 180.0);
                const double dx = r.nx * std::cos(a) - r.ny * std::sin(a);
                const double dy = r.nx * std::sin(a) + r.ny * std::cos(a);
                const LabelBox b = box_at(r, dx, dy, r.distance + k * label_step);
                if (clear(b, boxes, i, obstacles, m)) {
                    boxes[i] = b;
                    moved[i] = placed = true;
                }
            }
    }
}

void cased_string(int x, int y, const char* text, const int rgb[3])
{
    set_colour(outline_casing, outline_casing, outline_casing);
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
            if (dx != 0 || dy != 0)
                render_string(x + dx, y + dy, text);
    set_colour(rgb[0], rgb[1], rgb[2]);
    render_string(x, y, text);
}

void leader_line(const LabelRequest& r, const LabelBox& box, double from)
{
    // From `from` pixels out of the anchor towards the box to the box's nearest point.
    const double nx = box.x < r.ax ? (r.ax < box.x + box.w ? r.ax : box.x + box.w) : box.x;
    const double ny = box.y < r.ay ? (r.ay < box.y + box.h ? r.ay : box.y + box.h) : box.y;
    const double dx = nx - r.ax, dy = ny - r.ay;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length <= from + 1.0)
        return;
    gline((int)std::lround(r.ax + from * (dx / length)),
          (int)std::lround(r.ay + from * (dy / length)), (int)std::lround(nx),
          (int)std::lround(ny));
}
