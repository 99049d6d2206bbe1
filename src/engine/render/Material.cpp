/*
 * Creates materials from JSON or code and finds them by path. Find sends runtime paths to
 * RuntimeAssets and other paths to Resources. LoadFile parses a file and lets FromJson fill a
 * material that starts with the default values. Register gives a material made in code the path by
 * which Find can return it.
 */
#include "engine/render/Material.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/data/JsonText.h"
#include "engine/data/Resources.h"
#include "engine/render/RuntimeAssets.h"

namespace eng {

BlendMode Material::EffectiveBlend() const {
    switch (blend) {
        case Blend::Opaque:
            return BlendMode::Opaque;
        case Blend::Alpha:
            return BlendMode::Alpha;
        case Blend::Additive:
            return BlendMode::Additive;
        case Blend::Auto:
            break;
    }
    // Auto looks only at the colour's alpha, not at the texture. An alpha byte of FE is about
    // 0.996 and blends, while FF is opaque.
    return color.a < 0.999f ? BlendMode::Alpha : BlendMode::Opaque;
}

std::shared_ptr<Material> Material::Clone() const {
    auto m = std::make_shared<Material>(*this);
    // The copy is a separate material, so it must not answer to the source's path. With the path
    // empty, Register gives it one of its own. The texture object is still shared with the source.
    m->mPath.clear();
    return m;
}

bool Material::ParseColor(const nlohmann::json& j, glm::vec4& out) {
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) return false;
            out[int(i)] = j[i].get<float>();
        }
        // Three components mean fully opaque. Array numbers are taken as they are, without
        // clamping to 0..1.
        if (j.size() == 3) out.a = 1;
        return true;
    }
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#') s = s.substr(1);
        if (s.size() != 6 && s.size() != 8) return false;
        unsigned v = 0;
        // stoul throws when the text doesn't start with a number; that becomes a plain false here.
        try {
            v = unsigned(std::stoul(s, nullptr, 16));
        } catch (...) {
            return false;
        }
        // Six digits get an opaque alpha byte, so both lengths unpack the same way. EDCC9E becomes
        // EDCC9EFF, which gives about 0.93, 0.8, 0.62 and 1.
        if (s.size() == 6) v = (v << 8) | 0xff;
        out = glm::vec4((v >> 24) & 255, (v >> 16) & 255, (v >> 8) & 255, v & 255) / 255.f;
        return true;
    }
    return false;
}

// Fields absent from the JSON keep their current values. One bad field makes the result false, but
// the remaining fields are still read.
bool Material::FromJson(const nlohmann::json& j, const std::string& label) {
    if (!j.is_object()) {
        Log::Error("Material: {} is not a JSON object", label);
        return false;
    }
    bool ok = true;
    auto bad = [&](const std::string& key, const char* want) {
        Log::Error("Material: {}: '{}' must be {}", label, key, want);
        ok = false;
    };
    for (auto& [key, v] : j.items()) {
        if (key == "color") {
            if (!ParseColor(v, color)) bad(key, "[r, g, b(, a)] or \"#RRGGBB(AA)\"");
        } else if (key == "emission") {
            glm::vec4 e(0);
            if (!ParseColor(v, e)) bad(key, "[r, g, b]");
            emission = glm::vec3(e);
        } else if (key == "texture") {
            if (!v.is_string())
                bad(key, "a texture path");
            else {
                // The path is kept even if the texture isn't found. An empty path removes the
                // texture.
                texturePath = v.get<std::string>();
                texture = texturePath.empty() ? nullptr : Texture2D::Find(texturePath);
            }
        } else if (key == "smoothness" || key == "specular") {
            if (!v.is_number())
                bad(key, "a number");
            else
                (key == "smoothness" ? smoothness : specular) = v.get<float>();
        } else if (key == "vertexColors" || key == "unlit" || key == "doubleSided") {
            if (!v.is_boolean())
                bad(key, "true or false");
            else
                (key == "vertexColors" ? vertexColors
                 : key == "unlit"      ? unlit
                                       : doubleSided) = v.get<bool>();
        } else if (key == "blend") {
            // A value that isn't a string matches none of the names and ends in the same error as
            // a misspelt one.
            std::string b = v.is_string() ? v.get<std::string>() : "";
            if (b == "auto")
                blend = Blend::Auto;
            else if (b == "opaque")
                blend = Blend::Opaque;
            else if (b == "alpha")
                blend = Blend::Alpha;
            else if (b == "additive")
                blend = Blend::Additive;
            else
                bad(key, "\"auto\", \"opaque\", \"alpha\" or \"additive\"");
        } else if (key == "name") {
            if (v.is_string()) name = v.get<std::string>();
        } else {
            Log::Error("Material: {}: unknown field '{}'", label, key);
            ok = false;
        }
    }
    return ok;
}

std::shared_ptr<Material> Material::LoadFile(const std::filesystem::path& file,
                                             const std::string& path) {
    auto text = Resources::ReadFile(file);
    if (!text) {
        Log::Error("Material: cannot read {}", file.string());
        return nullptr;
    }
    std::string why;
    auto parsed = ParseJson(*text, &why);
    if (!parsed) {
        Log::Error("Material: {} is not valid JSON: {}", file.string(), why);
        return nullptr;
    }
    const nlohmann::json& j = *parsed;
    auto m = std::make_shared<Material>();
    // Set before FromJson runs, so a "name" field in the file replaces it. ResourcePath still
    // returns the path.
    m->name = path;
    m->mPath = path;
    // The result is ignored on purpose: a file with a bad field still yields a material, while one
    // that can't be read or parsed yields null.
    m->FromJson(j, file.string());  // errors logged; keeps what was valid
    return m;
}

std::shared_ptr<Material> Material::Find(const std::string& path) {
    // An empty path means no material and isn't logged.
    if (path.empty()) return nullptr;
    if (RuntimeAssets<Material>::IsRuntimePath(path)) {
        auto m = RuntimeAssets<Material>::Get(path);
        if (!m) Log::Warn("Material: '{}' was made in code and no longer exists", path);
        return m;
    }
    return Resources::Load<Material>(path);
}

std::string Material::Register(const std::shared_ptr<Material>& m) {
    if (!m) return {};
    // Only a material without a path is added, so registering twice returns the same path and a
    // material loaded from a file keeps its own.
    if (m->mPath.empty()) m->mPath = RuntimeAssets<Material>::Add(m, KIND_NAME);
    return m->mPath;
}

std::shared_ptr<Material> Material::Default() {
    // Built once, on the first call, and shared by all callers. A change to it shows wherever the
    // default is used, so Clone it before editing.
    static auto m = [] {
        auto d = std::make_shared<Material>();
        d->name = "Default";
        return d;
    }();
    return m;
}

}  // namespace eng
