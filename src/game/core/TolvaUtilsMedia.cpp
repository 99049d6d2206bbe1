// The media half of TolvaUtils: screen capture, image and XML files in the persistent-data
// directory, haptic patterns, localized labels and small angle and UI-point conversions.
#include "game/core/TolvaUtils.h"

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace crumble {

// ---- screen capture ------------------------------------------------------------------

std::shared_ptr<eng::Texture2D> TolvaUtils::CaptureScreen(eng::Camera* camera, bool isTransparent, int cullingMask) {
    eng::Renderer* r = eng::Renderer::Get();
    if (!r) {
        eng::Log::Error("TolvaUtils: CaptureScreen without a renderer");
        return nullptr;
    }
    // The renderer keeps the shared target and texture, sized to the screen.
    return r->CaptureScreen(camera, isTransparent, cullingMask);
}

std::shared_ptr<eng::Texture2D> TolvaUtils::DoSnapshot() {
    return CaptureScreen(eng::Camera::Main(), false, -1);
}

}  // namespace crumble
