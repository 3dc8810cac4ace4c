// PLY and glTF 2.0 binary writers for closed meshes; see meshout.h.
#include "meshout/meshout.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "fileout/fileout.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the writers copy little-endian bytes");

bool mesh_format_of(const std::string& path, MeshFormat& format)
{
    if (path.size() < 4)
        return false;
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext)
        c = (char)std::tolower((unsigned char)c);
    if (ext == ".ply")
        format = MeshFormat::ply;
    else if (ext == ".glb")
        format = MeshFormat::glb;
    else
        return false;
    return true;
}

// A name as the files may carry it: printable ASCII, anything else as '?', and no quote
// or backslash (a JSON string, a PLY comment line).
static std::string plain(const std::string& name)
{
    std::string out;
    for (char c : name)
        out += c >= 0x20 && c < 0x7f && c != '"' && c != '\\' ? c : '?';
    return out;
}

// Vertex v's position on the file's axes (see meshout.h), as floats.
static void file_axes(const Mesh& m, int v, MeshSpace space, MeshFormat format, float p[3])
{
    const double* c = &m.xyz[3 * (size_t)v];
    if (space == MeshSpace::xyz) {
        p[0] = (float)c[0], p[1] = (float)c[1], p[2] = (float)c[2];
    } else if (format == MeshFormat::ply) {
        p[0] = (float)c[1], p[1] = (float)c[2], p[2] = (float)c[0];
    } else {
        p[0] = (float)c[1], p[1] = (float)c[0], p[2] = (float)-c[2];
    }
}

template <typename T> static void put(char*& at, T value)
{
    std::memcpy(at, &value, sizeof value);
    at += sizeof value;
}

static void put3(char*& at, const float p[3])
{
    std::memcpy(at, p, 12);
    at += 12;
}

std::string ply_bytes(const Mesh& m, const std::vector<std::uint8_t>& colours, MeshSpace space,
                      const std::string& name)
{
    const int nv = m.vertex_count(), nt = m.triangle_count();
    std::string header = "ply\nformat binary_little_endian 1.0\ncomment gamutxy: " + plain(name) +
                         (space == MeshSpace::lab ? ", CIELAB: x a*, y b*, z L*\n"
                                                  : ", CIE XYZ, the white at Y = 1\n");
    header += "element vertex " + std::to_string(nv) +
              "\nproperty float x\nproperty float y\nproperty float z\n"
              "property uchar red\nproperty uchar green\nproperty uchar blue\n"
              "element face " + std::to_string(nt) +
              "\nproperty list uchar int vertex_indices\nend_header\n";
    std::string out(header.size() + 15 * (size_t)nv + 13 * (size_t)nt, '\0');
    std::memcpy(&out[0], header.data(), header.size());
    char* at = &out[header.size()];
    for (int v = 0; v < nv; v++) {
        float p[3];
        file_axes(m, v, space, MeshFormat::ply, p);
        put3(at, p);
        std::memcpy(at, &colours[3 * (size_t)v], 3);
        at += 3;
    }
    for (int t = 0; t < nt; t++) {
        put(at, (std::uint8_t)3);
        std::memcpy(at, &m.triangles[3 * (size_t)t], 12);
        at += 12;
    }
    return out;
}

// A float as JSON that reads back as the same float.
static std::string json_float(float f)
{
    char s[32];
    std::snprintf(s, sizeof s, "%.9g", (double)f);
    return s;
}

std::string glb_bytes(const Mesh& m, const std::vector<std::uint8_t>& colours, MeshSpace space,
                      const std::string& name)
{
    const size_t nv = (size_t)m.vertex_count(), nt = (size_t)m.triangle_count();
    // The binary chunk: positions, colours, indices, each a multiple of 4 bytes.
    const size_t positions = 12 * nv, colour_bytes = 12 * nv, indices = 12 * nt;
    std::string bin(positions + colour_bytes + indices, '\0');
    float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    float linear[256];
    for (int v = 0; v < 256; v++)
        linear[v] = (float)std::pow(v / 255.0, 2.2);
    char* at = &bin[0];
    for (size_t v = 0; v < nv; v++) {
        float p[3];
        file_axes(m, (int)v, space, MeshFormat::glb, p);
        for (int k = 0; k < 3; k++)
            lo[k] = p[k] < lo[k] ? p[k] : lo[k], hi[k] = p[k] > hi[k] ? p[k] : hi[k];
        put3(at, p);
    }
    for (size_t v = 0; v < nv; v++)
        for (int k = 0; k < 3; k++)
            put(at, linear[colours[3 * v + k]]);
    std::memcpy(at, m.triangles.data(), indices);

    auto vec3 = [](const float* f) {
        return "[" + json_float(f[0]) + "," + json_float(f[1]) + "," + json_float(f[2]) + "]";
    };
    std::string json =
        "{\"asset\":{\"version\":\"2.0\",\"generator\":\"gamutxy\"},"
        "\"extensionsUsed\":[\"KHR_materials_unlit\"],"
        "\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0}],"
        "\"materials\":[{\"pbrMetallicRoughness\":{\"metallicFactor\":0},"
        "\"extensions\":{\"KHR_materials_unlit\":{}}}],"
        "\"meshes\":[{\"name\":\"" + plain(name) + (space == MeshSpace::lab ? " (CIELAB)" : " (XYZ)") +
        "\",\"primitives\":[{\"attributes\":{\"POSITION\":0,\"COLOR_0\":1},\"indices\":2,"
        "\"material\":0,\"mode\":4}]}],"
        "\"accessors\":["
        "{\"bufferView\":0,\"componentType\":5126,\"count\":" + std::to_string(nv) +
        ",\"type\":\"VEC3\",\"min\":" + vec3(lo) + ",\"max\":" + vec3(hi) + "},"
        "{\"bufferView\":1,\"componentType\":5126,\"count\":" + std::to_string(nv) +
        ",\"type\":\"VEC3\"},"
        "{\"bufferView\":2,\"componentType\":5125,\"count\":" + std::to_string(3 * nt) +
        ",\"type\":\"SCALAR\"}],"
        "\"bufferViews\":["
        "{\"buffer\":0,\"byteOffset\":0,\"byteLength\":" + std::to_string(positions) +
        ",\"target\":34962},"
        "{\"buffer\":0,\"byteOffset\":" + std::to_string(positions) +
        ",\"byteLength\":" + std::to_string(colour_bytes) + ",\"target\":34962},"
        "{\"buffer\":0,\"byteOffset\":" + std::to_string(positions + colour_bytes) +
        ",\"byteLength\":" + std::to_string(indices) + ",\"target\":34963}],"
        "\"buffers\":[{\"byteLength\":" + std::to_string(bin.size()) + "}]}";
    while (json.size() % 4 != 0)
        json += ' ';
    const std::uint32_t total = (std::uint32_t)(12 + 8 + json.size() + 8 + bin.size());
    std::string out(total, '\0');
    at = &out[0];
    put(at, (std::uint32_t)0x46546C67); // "glTF"
    put(at, (std::uint32_t)2);
    put(at, total);
    put(at, (std::uint32_t)json.size());
    put(at, (std::uint32_t)0x4E4F534A); // "JSON"
    std::memcpy(at, json.data(), json.size());
    at += json.size();
    put(at, (std::uint32_t)bin.size());
    put(at, (std::uint32_t)0x004E4942); // "BIN"
    std::memcpy(at, bin.data(), bin.size());
    return out;
}

bool write_mesh(const std::string& path, MeshSpace space, const Mesh& m,
                const std::vector<std::uint8_t>& colours, const std::string& name,
                std::string& error)
{
    MeshFormat format;
    if (!mesh_format_of(path, format)) {
        error = "--mesh writes .ply or .glb files, not '" + path + "'";
        return false;
    }
    if (colours.size() != 3 * (size_t)m.vertex_count() || m.triangles.empty()) {
        error = "cannot write " + path + ": no surface to write";
        return false;
    }
    const std::string bytes = format == MeshFormat::ply ? ply_bytes(m, colours, space, name)
                                                        : glb_bytes(m, colours, space, name);
    return fileout::write(path, bytes, error);
}
