// Composed solids kept by view. A solid pass composes its picture in zbuf and zsample
// in steps, which may be spread over several calls (the window composes the views
// the next keys may ask for while it waits); the covered pixels are then kept, column
// by column, as runs of rows with one colour a pixel. Drawing a kept solid sends the
// points of its runs in order, with a colour only where it changes: the points and
// colours zemit would send for the same composition.
#include <GL/gl.h>

#include "raster/raster.h"
#include "state/state.h"

namespace {

constexpr int views = 30;                // 5 models x 3 diagrams x 2 drawing modes
constexpr int colour_capacity = 1 << 20; // kept pixels of all views together
constexpr int run_capacity = 1 << 17;    // runs of covered rows of all views together
constexpr int column_capacity = views * width;

struct Run {
    std::uint16_t y_first, count;
};

std::uint8_t colours[colour_capacity][3];
Run runs[run_capacity];
std::uint16_t column_runs[column_capacity]; // the number of runs of each kept column
int colours_used = 0, runs_used = 0, columns_used = 0;
bool full = false; // a composition ahead found no room: no more until the store empties

struct Kept {
    bool kept;
    bool too_large;                             // did not fit in the empty store
    int x_first, x_last;                        // the kept columns; none if first > last
    int first_column, first_run, first_colour; // where its entries begin
};
Kept kept_views[views];

// The composition in progress: its view (-1: none), the composing steps done, and
// while keeping, the next column and where the view's entries began.
enum class Stage { composing, keeping };
struct Job {
    int view = -1;
    unsigned generation = 0; // zbuf's reset count when the composition began
    Stage stage = Stage::composing;
    int steps_done = 0;
    int next_x = 0;
    ComposedColour colour; // across columns, as zemit forms it
    int first_column = 0, first_run = 0, first_colour = 0;
} job;

void forget_all_views()
{
    for (Kept& k : kept_views)
        k.kept = false;
    colours_used = runs_used = columns_used = 0;
    full = false;
}

// Keeps column x of the composition: false when the store has no room for it. The kept
// colours are levels 0..255, as every SampleColour gives them.
bool keep_column(int x, const ComposedPass& pass, ComposedColour& c)
{
    const int rows = zbox.y_last - zbox.y_first + 1;
    if (columns_used >= column_capacity || colours_used + rows > colour_capacity ||
        runs_used + (rows + 1) / 2 > run_capacity)
        return false;
    // The data of the column's samples asked for first, so that their reads overlap.
    if (pass.prefetch != nullptr)
        for (int y = zbox.y_first; y <= zbox.y_last; y++)
            if (zbuf[x][y] > -1000.0)
                pass.prefetch(zsample[x][y]);
    const SampleColour colour = pass.colour;
    int count = 0;
    for (int y = zbox.y_first; y <= zbox.y_last; y++) {
        if (!(zbuf[x][y] > -1000.0))
            continue;
        c.of(colour, zsample[x][y]);
        colours[colours_used][0] = (std::uint8_t)c.r;
        colours[colours_used][1] = (std::uint8_t)c.g;
        colours[colours_used][2] = (std::uint8_t)c.b;
        colours_used++;
        if (y > zbox.y_first && zbuf[x][y - 1] > -1000.0) {
            runs[runs_used - 1].count++;
        } else {
            runs[runs_used++] = {(std::uint16_t)y, 1};
            count++;
        }
    }
    column_runs[columns_used++] = (std::uint16_t)count;
    return true;
}

// Ends the composition in progress unfinished. What it had kept of its columns is the
// end of the store, since nothing else is kept while it keeps; that room is given back.
void drop_job()
{
    if (job.view >= 0 && job.stage == Stage::keeping) {
        colours_used = job.first_colour;
        runs_used = job.first_run;
        columns_used = job.first_column;
    }
    job = Job();
}

} // namespace

int view_number(int m, int p, int s)
{
    return (m - 1) * 6 + p * 2 + s;
}

void view_of(int number, int& m, int& p, int& s)
{
    m = number / 6 + 1, p = number % 6 / 2, s = number % 2;
}

int current_view()
{
    return view_number(model, plane, surface);
}

bool kept(int view)
{
    return view >= 0 && view < views && kept_views[view].kept;
}

bool keepable(int view)
{
    return view >= 0 && view < views && !kept_views[view].too_large;
}

int composing_view()
{
    return job.generation == zbuf_generation ? job.view : -1;
}

void forget_kept()
{
    forget_all_views();
    for (Kept& k : kept_views)
        k.too_large = false;
    job = Job();
}

bool kept_store_full()
{
    return full;
}

ComposeResult compose_kept(const ComposedPass& pass, Deadline deadline, bool may_empty)
{
    const int view = current_view();
    if (view < 0 || view >= views)
        return ComposeResult::unkeepable; // not a view; never asked for
    if (kept_views[view].kept)
        return ComposeResult::kept;
    pass.begin();
    // A new composition, unless this view's is in progress and zbuf was not reset
    // since it began; any other in progress is dropped.
    if (composing_view() != view) {
        drop_job();
        job.view = view;
        reset_zbuf();
        job.generation = zbuf_generation;
    }
    const int steps = pass.steps();
    while (job.stage == Stage::composing) {
        if (job.steps_done == steps) {
            if (kept_views[view].too_large) { // composed in zbuf, to be drawn from there
                job = Job();
                return ComposeResult::unkeepable;
            }
            job.stage = Stage::keeping;
            job.next_x = zbox.x_first;
            job.first_column = columns_used, job.first_run = runs_used;
            job.first_colour = colours_used;
            break;
        }
        pass.step(job.steps_done++);
        if (deadline.passed())
            return ComposeResult::pending;
    }
    while (job.next_x <= zbox.x_last) {
        if (!keep_column(job.next_x, pass, job.colour)) {
            if (job.first_column == 0 && job.first_run == 0 && job.first_colour == 0) {
                // This view alone does not fit: it is drawn from zbuf each time.
                kept_views[view].too_large = true;
                drop_job();
                return ComposeResult::unkeepable;
            }
            if (!may_empty) { // composing ahead never drops a kept view
                full = true;
                drop_job();
                return ComposeResult::no_room;
            }
            forget_all_views(); // start the store afresh with this view
            job.next_x = zbox.x_first;
            job.first_column = job.first_run = job.first_colour = 0;
            continue;
        }
        job.next_x++;
        if (deadline.passed() && job.next_x <= zbox.x_last)
            return ComposeResult::pending;
    }
    kept_views[view] = {true,         false,          zbox.x_first,    zbox.x_last,
                        job.first_column, job.first_run, job.first_colour};
    job = Job();
    return ComposeResult::kept;
}

void emit_kept(int view)
{
    const Kept& k = kept_views[view];
    ShownColour shown;
    int column = k.first_column, run = k.first_run, c = k.first_colour;
    for (int x = k.x_first; x <= k.x_last; x++, column++)
        for (int n = column_runs[column]; n > 0; n--, run++) {
            const int y_end = runs[run].y_first + runs[run].count;
            for (int y = runs[run].y_first; y < y_end; y++, c++) {
                shown.show(colours[c][0], colours[c][1], colours[c][2]);
                glVertex2i(x, y);
            }
        }
}

void draw_composed(const ComposedPass& pass)
{
    switch (compose_kept(pass, Deadline(), true)) {
    case ComposeResult::kept:
        emit_kept(current_view());
        break;
    case ComposeResult::unkeepable:
        zemit(pass.colour);
        break;
    case ComposeResult::pending: // never without a deadline
    case ComposeResult::no_room: // never when the store may be emptied
        break;
    }
}
