#pragma once
// Triangle data for mesh colliders: positions and triangle indices, loaded from a binary mesh or an
// OBJ file under assets/Resources ("Meshes/Stone/Level1/Piece03") or made in code. Only positions
// and faces are read; normals, texture coordinates, groups and materials are ignored, so
// the renderer's own mesh loader is not needed by physics.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

struct CollisionMesh {
    std::vector<glm::vec3> positions;
    std::vector<uint32_t> indices;  // three per triangle

    size_t TriangleCount() const { return indices.size() / 3; }
    bool Empty() const { return indices.size() < 3; }

    // Parses OBJ text: "v x y z" lines and "f" faces (any vertex/uv/normal form, negative
    // indices, polygons fanned into triangles). Bad lines are logged with `label` and the
    // line number and skipped.
    static std::shared_ptr<CollisionMesh> ParseObj(std::string_view text, const std::string& label);

    // Resource interface (Resources::Load<CollisionMesh>("Meshes/...")).
    static std::vector<std::string> Extensions() { return {".mesh", ".obj"}; }
    static constexpr bool LOADS_OFF_THREAD = true;
    static std::shared_ptr<CollisionMesh> LoadFile(const std::filesystem::path& file,
                                                   const std::string& path);
};

}  // namespace eng
