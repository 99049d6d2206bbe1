#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

// Light: a directional light shining along its object's forward (+Z), or a hemisphere
// (ambient) light with a sky colour above and a ground colour below. The first directional
// light with shadows casts a soft shadow map. With no lights at all, the renderer uses a warm
// key, a cool fill and a pastel hemisphere so that a bare scene still reads well.
//
// Fields (files): type ("Directional", "Hemisphere"), color (sRGB; the sky colour of a
// hemisphere), groundColor (hemisphere), intensity, shadows (bool), shadowStrength (0..1),
// shadowSoftness (filter radius in shadow-map texels), shadowDistance (0: fit the casters).

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace eng {

enum class LightType { Directional, Hemisphere };

class Light : public Component {
    ENG_COMPONENT(Light)
public:
    LightType type = LightType::Directional;
    Color color{1.f, 0.95f, 0.86f, 1.f};
    Color groundColor{0.55f, 0.50f, 0.48f, 1.f};
    float intensity = 1.f;
    bool shadows = false;
    float shadowStrength = 0.55f;
    float shadowSoftness = 1.5f;
    float shadowDistance = 0.f;

    void Reflect(FieldVisitor& v) override;
    // Direction the light travels (world).
    glm::vec3 Direction() const;
};

}  // namespace eng
