// meshout: a solid's surface as a file for other programs, PLY or glTF 2.0 binary.
//
//     std::string error;
//     if (!write_mesh("optimal.glb", MeshSpace::lab, lab, colours, "optimal solid", error))
//         complain(error);
//
// The mesh comes in the space asked for (XYZ, or L*, a*, b* in place of X, Y, Z as
// lab_mesh makes it), closed with its triangles facing out, and one display colour (three
// bytes) a vertex. The axes a file gets keep the triangles' turning sense, so a file's
// signed volume is the mesh's:
//   PLY  XYZ: x X, y Y, z Z        CIELAB: x a*, y b*, z L* (L* up along z)
//   glb  XYZ: x X, y Y, z Z        CIELAB: x a*, y L*, z -b* (L* up along glTF's y)
// PLY is binary little endian: float x, y, z and uchar red, green, blue a vertex, a face a
// uchar count of 3 and three int indices. glb is one mesh of one triangle primitive:
// POSITION (float), COLOR_0 (float, the display colour made linear again, (v / 255)^2.2,
// as glTF's vertex colours are linear), 32-bit indices, and an unlit material
// (KHR_materials_unlit) so that a viewer shows the colours as they are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gamut/gamut.h"

enum class MeshFormat { ply, glb };
// The absolute spaces (ICtCp as ITP, Jzazbz, CAM16-UCS) come lightness first, as CIELAB
// does, and take CIELAB's axes.
enum class MeshSpace { xyz, lab, ictcp, jzazbz, cam16ucs };
// The file's space of a view's (view3d's view_space_keys: 0 lab, 1 ictcp, 2 jzazbz, 3
// cam16ucs; -1 XYZ).
inline MeshSpace mesh_space_of(int view_space)
{
    return static_cast<MeshSpace>(view_space + 1);
}

// The format a file name's extension asks for, ".ply" or ".glb" (any case); false for
// any other.
bool mesh_format_of(const std::string& path, MeshFormat& format);

// The whole file, as bytes. colours: 3 bytes a vertex. name: said in the file (a PLY
// comment, the glTF mesh's name).
std::string ply_bytes(const Mesh& m, const std::vector<std::uint8_t>& colours, MeshSpace space,
                      const std::string& name);
std::string glb_bytes(const Mesh& m, const std::vector<std::uint8_t>& colours, MeshSpace space,
                      const std::string& name);

// Writes the file through fileout (a temporary file renamed into place), in the format
// of its extension. False with a one-line message.
bool write_mesh(const std::string& path, MeshSpace space, const Mesh& m,
                const std::vector<std::uint8_t>& colours, const std::string& name,
                std::string& error);
