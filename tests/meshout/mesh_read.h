// Mesh files read back as another program reads them, for the tests: binary PLY and glTF
// binary of the layout meshout writes, and the checks every closed surface must pass.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace mesh_read {


// Every edge in exactly two triangles, walked once each way: closed and oriented alike.
// Returns the number of directed edges that break it.
inline int broken_edges(const std::vector<int>& triangles)
{
    std::vector<std::uint64_t> directed;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        for (int e = 0; e < 3; e++)
            directed.push_back((std::uint64_t)(std::uint32_t)triangles[t + e] << 32 |
                               (std::uint32_t)triangles[t + (e + 1) % 3]);
    std::sort(directed.begin(), directed.end());
    int broken = 0;
    for (size_t i = 0; i < directed.size(); i++) {
        const std::uint64_t back = directed[i] << 32 | directed[i] >> 32;
        const bool twice = i + 1 < directed.size() && directed[i + 1] == directed[i];
        if (twice || !std::binary_search(directed.begin(), directed.end(), back))
            broken++;
    }
    return broken;
}

inline double signed_volume(const std::vector<float>& xyz, const std::vector<int>& triangles)
{
    double six = 0.0;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const float* a = &xyz[3 * (size_t)triangles[t]];
        const float* b = &xyz[3 * (size_t)triangles[t + 1]];
        const float* c = &xyz[3 * (size_t)triangles[t + 2]];
        six += (double)a[0] * ((double)b[1] * c[2] - (double)b[2] * c[1]) -
               (double)a[1] * ((double)b[0] * c[2] - (double)b[2] * c[0]) +
               (double)a[2] * ((double)b[0] * c[1] - (double)b[1] * c[0]);
    }
    return six / 6.0;
}

// A file read back: positions as written, colours, triangles.
struct Read {
    std::vector<float> xyz;
    std::vector<std::uint8_t> rgb;   // PLY's bytes; a glb's linear colours encoded back at 2.2
    std::vector<int> triangles;
    std::string json;                // glb only
};

template <typename T> inline T take(const std::string& s, size_t& at)
{
    T v;
    std::memcpy(&v, s.data() + at, sizeof v);
    at += sizeof v;
    return v;
}

// A binary little-endian PLY of exactly the layout meshout writes; fails the test if not.
inline Read read_ply(const std::string& s)
{
    Read r;
    const size_t end = s.find("end_header\n");
    EXPECT_NE(end, std::string::npos);
    const std::string header = s.substr(0, end);
    EXPECT_EQ(header.rfind("ply\nformat binary_little_endian 1.0\n", 0), 0u);
    int nv = 0, nt = 0;
    for (size_t line = 0; line < header.size(); line = header.find('\n', line) + 1) {
        std::sscanf(header.c_str() + line, "element vertex %d", &nv);
        std::sscanf(header.c_str() + line, "element face %d", &nt);
        if (header.find('\n', line) == std::string::npos)
            break;
    }
    size_t at = end + 11;
    EXPECT_EQ(s.size(), at + 15 * (size_t)nv + 13 * (size_t)nt);
    for (int v = 0; v < nv; v++) {
        for (int k = 0; k < 3; k++)
            r.xyz.push_back(take<float>(s, at));
        for (int k = 0; k < 3; k++)
            r.rgb.push_back(take<std::uint8_t>(s, at));
    }
    for (int t = 0; t < nt; t++) {
        EXPECT_EQ(take<std::uint8_t>(s, at), 3);
        for (int k = 0; k < 3; k++)
            r.triangles.push_back(take<int>(s, at));
    }
    return r;
}

// A glb's two chunks, the positions and indices through its accessors' byte ranges.
inline Read read_glb(const std::string& s)
{
    Read r;
    size_t at = 0;
    EXPECT_EQ(take<std::uint32_t>(s, at), 0x46546C67u);
    EXPECT_EQ(take<std::uint32_t>(s, at), 2u);
    EXPECT_EQ(take<std::uint32_t>(s, at), s.size());
    const std::uint32_t json_length = take<std::uint32_t>(s, at);
    EXPECT_EQ(take<std::uint32_t>(s, at), 0x4E4F534Au);
    EXPECT_EQ(json_length % 4, 0u);
    r.json = s.substr(at, json_length);
    at += json_length;
    const std::uint32_t bin_length = take<std::uint32_t>(s, at);
    EXPECT_EQ(take<std::uint32_t>(s, at), 0x004E4942u);
    EXPECT_EQ(at + bin_length, s.size());
    // The counts, as the accessors give them.
    auto count_of = [&](int accessor) {
        size_t p = 0;
        for (int i = 0; i <= accessor; i++)
            p = r.json.find("\"count\":", p + 1);
        return std::stoul(r.json.substr(p + 8));
    };
    const size_t nv = count_of(0), ni = count_of(2);
    EXPECT_EQ(count_of(1), nv);
    EXPECT_EQ(bin_length, 24 * nv + 4 * ni);
    for (size_t i = 0; i < 3 * nv; i++)
        r.xyz.push_back(take<float>(s, at));
    // glTF's vertex colours are linear light: the display's 2.2 encoding undone; taken
    // back to the 8-bit codes they came from
    for (size_t i = 0; i < 3 * nv; i++) {
        const float linear = take<float>(s, at);
        EXPECT_TRUE(linear >= 0.0f && linear <= 1.0f) << linear;
        r.rgb.push_back((std::uint8_t)std::lround(255.0 * std::pow((double)linear, 1.0 / 2.2)));
    }
    for (size_t i = 0; i < ni; i++)
        r.triangles.push_back(take<int>(s, at));
    return r;
}

} // namespace mesh_read
