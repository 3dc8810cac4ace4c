// PLY and glTF 2.0 binary writers for closed meshes; see meshout.h.
#include "meshout/meshout.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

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

// What a file says of its space: the PLY comment's words, the glTF mesh name's.
static const char* ply_words(MeshSpace space)
{
    switch (space) {
    case MeshSpace::xyz:
        return ", CIE XYZ, the white at Y = 1\n";
    case MeshSpace::lab:
        return ", CIELAB: x a*, y b*, z L*\n";
    case MeshSpace::ictcp:
        return ", ICtCp as ITP (I, Ct / 2, Cp): x T, y P, z I\n";
    case MeshSpace::jzazbz:
        return ", Jzazbz: x az, y bz, z Jz\n";
    case MeshSpace::cam16ucs:
        return ", CAM16-UCS: x a', y b', z J'\n";
    }
    return "\n";
}
static const char* glb_words(MeshSpace space)
{
    switch (space) {
    case MeshSpace::xyz:
        return " (XYZ)";
    case MeshSpace::lab:
        return " (CIELAB)";
    case MeshSpace::ictcp:
        return " (ICtCp as ITP)";
    case MeshSpace::jzazbz:
        return " (Jzazbz)";
    case MeshSpace::cam16ucs:
        return " (CAM16-UCS)";
    }
    return "";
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

// Where the bytes go: appended to a string, or through a buffer onto a stream, so that
// a file of the optimal solid (30 MB) is never held whole.
struct StringSink {
    std::string& out;
    bool write(const void* p, size_t n)
    {
        out.append((const char*)p, n);
        return true;
    }
};
struct StreamSink {
    std::FILE* f;
    char buffer[1 << 16];
    size_t used = 0;
    bool ok = true;
    bool write(const void* p, size_t n)
    {
        if (used + n > sizeof buffer)
            flush();
        if (n > sizeof buffer)
            ok = ok && std::fwrite(p, 1, n, f) == n;
        else {
            std::memcpy(buffer + used, p, n);
            used += n;
        }
        return ok;
    }
    bool flush()
    {
        ok = ok && std::fwrite(buffer, 1, used, f) == used;
        used = 0;
        return ok;
    }
};

// Records gathered into a block before they go to the sink, each copied at a size known
// when compiling (a copy the compiler makes inline, not a library call a record).
template <typename Sink> struct Chunk {
    explicit Chunk(Sink& s) : sink(s) {}
    Sink& sink;
    char data[1 << 16];
    size_t used = 0;
    template <size_t N> void add(const void* p)
    {
        if (used + N > sizeof data)
            flush();
        std::memcpy(data + used, p, N);
        used += N;
    }
    void flush()
    {
        sink.write(data, used);
        used = 0;
    }
};

template <typename Sink, typename T> static void put(Sink& sink, T value)
{
    sink.write(&value, sizeof value);
}

template <typename Sink>
static void write_ply(Sink& sink, const Mesh& m, const std::vector<std::uint8_t>& colours,
                      MeshSpace space, const std::string& name)
{
    const int nv = m.vertex_count(), nt = m.triangle_count();
    std::string header = "ply\nformat binary_little_endian 1.0\ncomment gamutxy: " + plain(name) +
                         ply_words(space);
    header += "element vertex " + std::to_string(nv) +
              "\nproperty float x\nproperty float y\nproperty float z\n"
              "property uchar red\nproperty uchar green\nproperty uchar blue\n"
              "element face " + std::to_string(nt) +
              "\nproperty list uchar int vertex_indices\nend_header\n";
    sink.write(header.data(), header.size());
    const auto chunk = std::make_unique<Chunk<Sink>>(sink);
    for (int v = 0; v < nv; v++) {
        unsigned char record[15];
        float p[3];
        file_axes(m, v, space, MeshFormat::ply, p);
        std::memcpy(record, p, 12);
        std::memcpy(record + 12, &colours[3 * (size_t)v], 3);
        chunk->template add<15>(record);
    }
    for (int t = 0; t < nt; t++) {
        unsigned char record[13] = {3};
        std::memcpy(record + 1, &m.triangles[3 * (size_t)t], 12);
        chunk->template add<13>(record);
    }
    chunk->flush();
}

// A float as JSON that reads back as the same float.
static std::string json_float(float f)
{
    char s[32];
    std::snprintf(s, sizeof s, "%.9g", (double)f);
    return s;
}

template <typename Sink>
static void write_glb(Sink& sink, const Mesh& m, const std::vector<std::uint8_t>& colours,
                      MeshSpace space, const std::string& name)
{
    const size_t nv = (size_t)m.vertex_count(), nt = (size_t)m.triangle_count();
    // The binary chunk: positions, colours, indices, each a multiple of 4 bytes.
    const size_t positions = 12 * nv, colour_bytes = 12 * nv, indices = 12 * nt;
    const size_t bin = positions + colour_bytes + indices;
    float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (size_t v = 0; v < nv; v++) {
        float p[3];
        file_axes(m, (int)v, space, MeshFormat::glb, p);
        for (int k = 0; k < 3; k++)
            lo[k] = p[k] < lo[k] ? p[k] : lo[k], hi[k] = p[k] > hi[k] ? p[k] : hi[k];
    }
    auto vec3 = [](const float* f) {
        return "[" + json_float(f[0]) + "," + json_float(f[1]) + "," + json_float(f[2]) + "]";
    };
    std::string json =
        "{\"asset\":{\"version\":\"2.0\",\"generator\":\"gamutxy\"},"
        "\"extensionsUsed\":[\"KHR_materials_unlit\"],"
        "\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0}],"
        "\"materials\":[{\"pbrMetallicRoughness\":{\"metallicFactor\":0},"
        "\"extensions\":{\"KHR_materials_unlit\":{}}}],"
        "\"meshes\":[{\"name\":\"" + plain(name) + glb_words(space) +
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
        "\"buffers\":[{\"byteLength\":" + std::to_string(bin) + "}]}";
    while (json.size() % 4 != 0)
        json += ' ';
    put(sink, (std::uint32_t)0x46546C67); // "glTF"
    put(sink, (std::uint32_t)2);
    put(sink, (std::uint32_t)(12 + 8 + json.size() + 8 + bin));
    put(sink, (std::uint32_t)json.size());
    put(sink, (std::uint32_t)0x4E4F534A); // "JSON"
    sink.write(json.data(), json.size());
    put(sink, (std::uint32_t)bin);
    put(sink, (std::uint32_t)0x004E4942); // "BIN"
    const auto chunk = std::make_unique<Chunk<Sink>>(sink);
    for (size_t v = 0; v < nv; v++) {
        float p[3];
        file_axes(m, (int)v, space, MeshFormat::glb, p);
        chunk->template add<12>(p);
    }
    float linear[256];
    for (int v = 0; v < 256; v++)
        linear[v] = (float)std::pow(v / 255.0, 2.2);
    for (size_t v = 0; v < nv; v++) {
        const float c[3] = {linear[colours[3 * v]], linear[colours[3 * v + 1]],
                            linear[colours[3 * v + 2]]};
        chunk->template add<12>(c);
    }
    chunk->flush();
    sink.write(m.triangles.data(), indices);
}

std::string ply_bytes(const Mesh& m, const std::vector<std::uint8_t>& colours, MeshSpace space,
                      const std::string& name)
{
    std::string out;
    out.reserve(1024 + 15 * (size_t)m.vertex_count() + 13 * (size_t)m.triangle_count());
    StringSink sink{out};
    write_ply(sink, m, colours, space, name);
    return out;
}

std::string glb_bytes(const Mesh& m, const std::vector<std::uint8_t>& colours, MeshSpace space,
                      const std::string& name)
{
    std::string out;
    out.reserve(4096 + 24 * (size_t)m.vertex_count() + 12 * (size_t)m.triangle_count());
    StringSink sink{out};
    write_glb(sink, m, colours, space, name);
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
    return fileout::write(
        path,
        [&](std::FILE* out, std::string&) {
            const auto sink = std::make_unique<StreamSink>();
            sink->f = out;
            if (format == MeshFormat::ply)
                write_ply(*sink, m, colours, space, name);
            else
                write_glb(*sink, m, colours, space, name);
            return sink->flush();
        },
        error);
}
