#pragma once
// Material: how a surface looks. Colours are sRGB as artists pick them; alpha below 1 sends
// the surface to the sorted transparent pass.
//
// File form (assets/Resources/Materials/Sandstone.json, loaded as "Materials/Sandstone"):
//   { "color": [0.93, 0.80, 0.62, 1] or "#EDCC9E", "texture": "Textures/stone",
//     "smoothness": 0.3, "specular": 0.2, "vertexColors": false, "unlit": false,
//     "emission": [0, 0, 0], "blend": "auto" | "opaque" | "alpha" | "additive",
//     "doubleSided": false }

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace eng {

enum class BlendMode { Opaque, Alpha, Additive };

class Material {
public:
    std::string name;
    glm::vec4 color{1};  // sRGB + alpha
    std::shared_ptr<Texture2D> texture;
    std::string texturePath;    // where `texture` came from (kept by clones)
    float smoothness = 0.35f;   // 0 matte .. 1 glossy (highlight size)
    float specular = 0.2f;      // highlight strength
    bool vertexColors = false;  // multiply by the mesh's vertex colours
    bool unlit = false;         // colour as is, no lights or shadows
    bool doubleSided = false;
    glm::vec3 emission{0};  // sRGB added after lighting
    enum class Blend { Auto, Opaque, Alpha, Additive } blend = Blend::Auto;

    BlendMode EffectiveBlend() const;
    bool IsTransparent() const { return EffectiveBlend() != BlendMode::Opaque; }

    std::shared_ptr<Material> Clone() const;

    // Reads the fields above from JSON; unknown keys and bad values are logged with `label`.
    bool FromJson(const nlohmann::json& j, const std::string& label);
    static bool ParseColor(const nlohmann::json& j, glm::vec4& out);

    // Resource hooks: Resources::Load<Material>("Materials/Sandstone").
    static std::vector<std::string> Extensions() { return {".json"}; }
    static constexpr bool LOADS_OFF_THREAD = true;
    static std::shared_ptr<Material> LoadFile(const std::filesystem::path& file,
                                              const std::string& path);
    // File material or a registered one; nullptr (logged) when missing.
    static std::shared_ptr<Material> Find(const std::string& path);
    // Gives a material made in code a path ("Runtime/Material/<n>") that Find resolves.
    static std::string Register(const std::shared_ptr<Material>& m);
    const std::string& ResourcePath() const { return mPath; }
    static constexpr const char* KIND_NAME = "Material";

    // The plain white default.
    static std::shared_ptr<Material> Default();

private:
    std::string mPath;
};

}  // namespace eng
