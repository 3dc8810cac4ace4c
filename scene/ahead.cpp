// Composing ahead: while the window waits for a key, the solids of the views the next
// keys may ask for are composed and kept, a slice at a time, so that their frames only
// send points. The views are taken nearest first by keys from the current one.
#include <chrono>
#include <initializer_list>

#include "state/state.h"
#include "models/models.h"
#include "optimal/optimal.h"
#include "raster/raster.h"
#include "scene/scene.h"

namespace {

struct View {
    int model, plane, surface;
};

int number(const View& v)
{
    return view_number(v.model, v.plane, v.surface);
}

// The views one key away, in the order they are tried: the other drawing mode, the
// models nearest first (the next one before the one before), then the other diagrams.
// The models go before the diagrams: comparing solids, one steps through the models on
// one diagram far more often than one changes the diagram.
int neighbours(const View& v, View* out)
{
    int n = 0;
    out[n++] = {v.model, v.plane, 1 - v.surface};
    for (int d = 1; d <= 4; d++)
        for (int m : {v.model + d, v.model - d})
            if (m >= 1 && m <= 5)
                out[n++] = {m, v.plane, v.surface};
    const int planes = extended == 1 ? 3 : 2;
    for (int p = 0; p < planes; p++)
        if (p != v.plane)
            out[n++] = {v.model, p, v.surface};
    return n;
}

// The nearest view by keys from the current one whose solid is neither kept nor too
// large, breadth first, among the wireframe views only or among all; false when there
// is none.
bool nearest_to_compose(View& found, bool wireframe_only)
{
    View queue[30];
    bool seen[30] = {};
    int head = 0, tail = 0;
    const View start = {model, plane, surface};
    queue[tail++] = start;
    seen[number(start)] = true;
    while (head < tail) {
        const View v = queue[head++];
        if (!kept(number(v)) && keepable(number(v)) && !(wireframe_only && v.surface == 1)) {
            found = v;
            return true;
        }
        View next[8];
        const int n = neighbours(v, next);
        for (int i = 0; i < n; i++)
            if (!seen[number(next[i])]) {
                seen[number(next[i])] = true;
                queue[tail++] = next[i];
            }
    }
    return false;
}

// The view whose composition is in progress goes on first while it is one key from the
// view shown, so that no slice is lost; one farther away (the keys moved on) gives way
// to the nearest. Then the wireframe views, each composed in about a millisecond: once they are all
// kept, a key to one of them draws without touching zbuf, and so never drops a surface
// composition in progress. Then the surface views.
bool next_to_compose(View& v)
{
    const int going = composing_view();
    if (going >= 0) {
        view_of(going, v.model, v.plane, v.surface);
        View next[8];
        const int n = neighbours({model, plane, surface}, next);
        for (int i = 0; i < n; i++)
            if (number(next[i]) == going)
                return true;
    }
    return nearest_to_compose(v, true) || nearest_to_compose(v, false);
}

} // namespace

bool compose_ahead(double budget_ms)
{
    View v;
    if (kj != 1 || model < 1 || model > 5 || kept_store_full() || !next_to_compose(v))
        return false;
    const View shown = {model, plane, surface};
    model = v.model, plane = v.plane, surface = v.surface;
    setmatrix();
    Deadline deadline;
    deadline.at = std::chrono::steady_clock::now() +
                  std::chrono::microseconds((long long)(budget_ms * 1000.0));
    compose_kept(model == 5 ? loci_pass : cube_pass, deadline, false);
    model = shown.model, plane = shown.plane, surface = shown.surface;
    setmatrix();
    return true;
}
