// Writing the fracture tool's results: OBJ meshes and preview pictures.
#pragma once

#include "Convex.h"

#include <filesystem>
#include <string>
#include <vector>

namespace frac {

// Writes v / vn / "f v//vn" triangles with 5 decimals. Returns false (and says why on stderr)
// when the file cannot be written.
bool WriteObj(const std::filesystem::path& path, const std::vector<TriMesh>& meshes,
              const std::string& comment);

// One mesh of a preview, its colour and where it is drawn (added to its vertices).
struct PreviewItem {
    const TriMesh* mesh = nullptr;
    Vec3 color{0.8};
    Vec3 offset{0.0};
};

// Renders the items with a tiny z-buffered rasteriser, lit by a warm key and a cool fill,
// viewed from the front-right and slightly above; several panels side by side.
bool WritePreview(const std::filesystem::path& path,
                  const std::vector<std::vector<PreviewItem>>& panels, int panelSize);

}  // namespace frac
