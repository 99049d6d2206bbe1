// Packed meshes (.mesh): what the tools write loads back the same, and broken files are
// refused with a logged reason instead of a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/data/MeshBinary.h"
#include "engine/physics/CollisionMesh.h"
#include "engine/render/Mesh.h"

using namespace eng;

namespace {
// A unit square in the z = 0 plane with two bones, weights that sum to 1 at each vertex and two
// sub-meshes of one triangle each. The 0.5 alpha is the one colour value that falls between two
// 8-bit steps.
std::shared_ptr<Mesh> SkinnedQuad() {
    auto m = std::make_shared<Mesh>();
    m->positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    m->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m->colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 0.5f}};
    m->boneIndices = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}};
    m->boneWeights = {{1, 0, 0, 0}, {1, 0, 0, 0}, {0.75f, 0.25f, 0, 0}, {0.5f, 0.5f, 0, 0}};
    m->bindPoses = {glm::mat4(1), glm::mat4(2)};
    m->indices = {0, 1, 2, 0, 2, 3};
    m->subMeshes = {{0, 3}, {3, 3}};
    // Normals as the loader would work them out.
    Mesh probe;
    // Worked out from the same positions and indices, so the round trip can expect these normals
    // to be left out of the file.
    probe.positions = m->positions;
    probe.indices = m->indices;
    probe.RecalculateNormals();
    m->normals = probe.normals;
    return m;
}
}  // namespace

TEST(MeshBinary, RoundTripKeepsEveryArray) {
    auto m = SkinnedQuad();
    auto back = Mesh::ParseBinary(m->ToBinary(), "quad");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->positions, m->positions);
    EXPECT_EQ(back->uvs, m->uvs);
    EXPECT_EQ(back->indices, m->indices);
    EXPECT_EQ(back->boneIndices, m->boneIndices);
    EXPECT_EQ(back->boneWeights, m->boneWeights);
    EXPECT_EQ(back->bindPoses, m->bindPoses);
    ASSERT_EQ(back->subMeshes.size(), 2u);
    EXPECT_EQ(back->subMeshes[1].start, 3u);
    // Colours may be off by one 8-bit step: 0.5 lies between 127/255 and 128/255.
    for (size_t i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(back->colors[i][k], m->colors[i][k], 1.f / 255);
    // The normals are what the loader works out anyway: left out.
    EXPECT_TRUE(back->normals.empty());
    EXPECT_EQ(back->GetBounds().max, glm::vec3(1, 1, 0));

    // Normals that differ from the computed ones are kept.
    m->normals[0] = glm::normalize(glm::vec3(0, 1, 1)) * glm::sign(m->normals[0].z);
    // One changed normal out of four is enough to keep the whole array. The computed ones point
    // along z, and the `sign` factor tilts the new one without turning it to the other side.
    back = Mesh::ParseBinary(m->ToBinary(), "quad");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->normals, m->normals);
}

TEST(MeshBinary, BrokenFilesAreRefusedWithAReason) {
    std::string good = SkinnedQuad()->ToBinary();
    // Overwrites four bytes of a copy in place, so the length stays the same and a case changes
    // just the header field at `at`.
    auto patched = [&](size_t at, uint32_t v) {
        std::string s = good;
        std::memcpy(&s[at], &v, 4);
        return s;
    };
    // Arrays of another mesh with more vertices than this header says.
    auto big = SkinnedQuad();
    // Index 7 is valid for the eight positions here but not for the four that the patched header
    // claims.
    big->indices = {0, 1, 2, 0, 2, 7};
    big->positions.resize(8);
    std::string outOfRange = big->ToBinary();
    std::memcpy(&outOfRange[8], "\x04\0\0\0", 4);  // claims 4 vertices
    struct Case {
        const char* what;
        std::string data;
    };
    std::vector<Case> cases = {
        {"empty", ""},
        {"not ours", std::string("OBJ!") + good.substr(4)},
        {"future version", patched(4, 2)},
        {"truncated header", good.substr(0, 20)},
        {"truncated arrays", good.substr(0, good.size() - 6)},
        {"raw size lies", patched(28, 1u << 30)},
        {"indices not in threes", patched(12, 5)},
        {"too many bones", patched(20, 65)},
        {"arrays of another mesh", outOfRange},
    };
    int errors = 0;
    // Counts error-level messages only. The lambda holds `errors` by reference, so the sink has to
    // be removed before the test returns.
    int sink = Log::AddSink([&](LogLevel l, std::string_view) { errors += l == LogLevel::Error; });
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        int before = errors;
        // Each case must log exactly one error: neither silence nor a second message passes. The
        // direct call of `ParseMeshBinary` below then checks that the reason also comes back in
        // `why`.
        EXPECT_EQ(Mesh::ParseBinary(c.data, c.what), nullptr);
        EXPECT_EQ(errors, before + 1);
        MeshData d;
        std::string why;
        EXPECT_FALSE(ParseMeshBinary(c.data, d, &why));
        EXPECT_FALSE(why.empty());
    }
    Log::RemoveSink(sink);
}

TEST(MeshBinary, CollidersReadPackedMeshes) {
    auto dir =
        std::filesystem::temp_directory_path() / ("crumble_meshbin_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before `LoadFile` opens it.
    std::ofstream(dir / "quad.mesh", std::ios::binary) << SkinnedQuad()->ToBinary();
    auto c = CollisionMesh::LoadFile(dir / "quad.mesh", "Meshes/quad");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->TriangleCount(), 2u);
    EXPECT_EQ(c->positions.size(), 4u);
    // Four bytes, shorter even than the cut header refused in the test above.
    std::ofstream(dir / "bad.mesh", std::ios::binary) << "CRMS";
    EXPECT_EQ(CollisionMesh::LoadFile(dir / "bad.mesh", "Meshes/bad"), nullptr);
    std::filesystem::remove_all(dir);
}
