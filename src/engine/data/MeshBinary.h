#pragma once
// Compact binary meshes (.mesh): what the asset tools write and the game loads, about a third
// the size of the same mesh as OBJ text and read without parsing numbers. The render mesh
// and the physics collision mesh both read it; the format is laid out in MeshBinary.cpp.

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace eng {

struct MeshData {
    std::vector<glm::vec3> positions, normals;        // normals optional
    std::vector<glm::vec2> uvs;                       // optional
    std::vector<glm::vec4> colors;                    // optional, 0..1 sRGB (stored 8-bit)
    std::vector<std::array<uint8_t, 4>> boneIndices;  // optional (skinned)
    std::vector<glm::vec4> boneWeights;
    std::vector<glm::mat4> bindPoses;
    std::vector<uint32_t> indices;                         // triangles
    std::vector<std::pair<uint32_t, uint32_t>> subMeshes;  // start, count
};

// False, with `why`, when the bytes are not a well-formed mesh (bad header, truncated,
// indices or bones out of range, trailing bytes); `mesh` is then left alone.
bool ParseMeshBinary(const std::string& data, MeshData& mesh, std::string* why);
std::string WriteMeshBinary(const MeshData& mesh);

}  // namespace eng
