#pragma once
// The renderer's private state, shared by its set-up and frame (Renderer.cpp) and its
// camera pass (CameraPass.cpp). Internal.

#include <deque>
#include <vector>

#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"

namespace eng {

struct Renderer::Impl {
    detail::GlState gl;
    // A camera's renderers as read once for its pass (kept between frames for their room).
    struct Seen {
        MeshRendererBase* r;
        Mesh* mesh;
        Bounds wb;
        glm::mat4 model;
        const std::vector<glm::mat4>* bones;  // skinning matrices, or nullptr
    };
    std::vector<Seen> seen;
    std::deque<std::vector<glm::mat4>> bonePool;  // a deque: growing keeps earlier ones put
    std::vector<size_t> casters;
    struct Item {
        size_t at;  // into seen
        Material* mat;
        int sub;
        float depth;
    };
    std::vector<Item> opaque, transparent;
    // The screen cameras' picture when the 3D view draws below the screen's resolution.
    std::shared_ptr<RenderTexture> scaled;
    // The screen pass's kept layer (ScreenLayer.cpp).
    struct Layer {
        std::vector<Painter::Recorded> draws;  // this frame's, recorded
        std::vector<uint64_t> lastKeys;        // last frame's draws, one key each
        std::vector<uint64_t> keys;            // the draws `target` holds (the first ones)
        bool valid = false;                    // `target` holds them
        std::shared_ptr<RenderTexture> target;
        // `target`'s picture copied into a texture that is never drawn to: the software
        // driver waits for all of a frame's drawing so far before it samples a texture that is
        // some framebuffer's (4-11 ms of the game's thread a frame), not before this one.
        unsigned picture = 0;
        int pictureW = 0, pictureH = 0;
        uint32_t pictureGeneration = 0;
        std::vector<glm::vec4> rects;  // what of it to put over the picture
    } layer;
};

}  // namespace eng
