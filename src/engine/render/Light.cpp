/*
 * Lists the light's settings for reflection and takes its direction from the owning object, so
 * turning the object turns the light.
 */
#include "engine/render/Light.h"
#include "engine/core/Reflect.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneObject.h"

namespace eng {

ENG_REGISTER_COMPONENT(Light);

void Light::Reflect(FieldVisitor& v) {
    v.Enum("type", type, {"Directional", "Hemisphere"});
    v.Field("color", color);
    v.Field("groundColor", groundColor);
    v.Field("intensity", intensity);
    v.Field("shadows", shadows);
    v.Field("shadowStrength", shadowStrength);
    v.Field("shadowSoftness", shadowSoftness);
    v.Field("shadowDistance", shadowDistance);
}

glm::vec3 Light::Direction() const {
    // Worked out on each call, so it follows the owner's current rotation.
    return glm::normalize(Owner()->Forward());
}

}  // namespace eng
