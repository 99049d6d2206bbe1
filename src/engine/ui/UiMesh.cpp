/*
 * Builds triangle lists in drawing order: For reuses only the last batch, so textures A, B, A give
 * three batches. The add methods use its default, unclipped batch.
 */
#include "engine/ui/UiMesh.h"

namespace eng {

UiBatch& UiMesh::For(const UiTextureRef& tex, const glm::vec4& clip) {
    if (batches.empty() || !(batches.back().texture == tex) || batches.back().clip != clip)
        batches.push_back({tex, {}, clip});
    return batches.back();
}

void UiMesh::AddQuad(const UiTextureRef& tex, glm::vec2 min, glm::vec2 max, glm::vec4 uv,
                     const glm::vec4& color) {
    auto& t = For(tex).triangles;
    // Positions grow upward while v grows downward, so the bottom corners take uv.w and the top
    // ones uv.y; swapping them would flip the picture.
    UiVertex bl{{min.x, min.y}, {uv.x, uv.w}, color};
    UiVertex br{{max.x, min.y}, {uv.z, uv.w}, color};
    UiVertex tr{{max.x, max.y}, {uv.z, uv.y}, color};
    UiVertex tl{{min.x, max.y}, {uv.x, uv.y}, color};
    t.insert(t.end(), {bl, br, tr, bl, tr, tl});
}

void UiMesh::AddTriangle(const UiTextureRef& tex, const UiVertex& a, const UiVertex& b,
                         const UiVertex& c) {
    auto& t = For(tex).triangles;
    t.insert(t.end(), {a, b, c});
}

bool UiMesh::Empty() const {
    for (auto& b : batches)
        if (!b.triangles.empty()) return false;
    return true;
}

size_t UiMesh::TriangleCount() const {
    size_t n = 0;
    for (auto& b : batches) n += b.triangles.size() / 3;
    return n;
}

}  // namespace eng
