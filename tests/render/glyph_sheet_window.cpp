// glyph_sheet_window: the glyph sheet in a real GLUT window, set up as the viewer sets
// up its own, for recording data/glyph-sheet-window.png (see glyph_sheet.h).
#include <GL/glut.h>

#include "app/shell.h"
#include "tests/render/glyph_sheet.h"

int main(int argc, char** argv)
{
    glutInitWindowPosition(100, 100);
    glutInitWindowSize(800, 600);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_SINGLE);
    glutCreateWindow("gamutxy glyph sheet");
    init();
    glutDisplayFunc(draw_glyph_sheet);
    glutReshapeFunc(resize);
    glutMainLoop();
    return 0;
}
