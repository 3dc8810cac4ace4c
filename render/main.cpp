// gamutxy-render: writes the viewer's frames as PNG files; see render/render.h.
#include "render/render.h"

int main(int argc, char** argv)
{
    return render_main(argc, argv);
}
