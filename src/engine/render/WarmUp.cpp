// Draws that nobody sees, one for every program in each state the game draws it in. A
// software driver (and many phone drivers) compiles a program's pixel code for each
// combination of state (blending, depth writes, target, texture format) on its first draw
// with it: 100-200 ms a variant on two cores. Left to play, the chips' and the dust's variants
// land on the first tap of a level as a freeze; here they are built under the loading cover.
// Only combinations the game draws are listed: each one costs as much as a real one. The
// driver builds some of its code only for triangles that reach the pixels, so these cover a
// few pixels in a corner: of the shadow map (redrawn after) and of the screen picture before
// the frame clears it.
#include <chrono>

#include "engine/core/Log.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderTexture.h"

namespace eng::detail {

int GlState::WarmUp(RenderTexture& screen) {
    auto start = std::chrono::steady_clock::now();
    int before = drawCalls;
    if (!warmMesh) {
        // A small triangle in the bottom-left corner (identity matrices: positions are
        // clip space), both windings, with the vertex layout every mesh has, each vertex on
        // one bone.
        auto m = std::make_unique<Mesh>();
        m->name = "WarmUp";
        m->positions = {{-1, -1, 0}, {-0.95f, -1, 0}, {-1, -0.95f, 0}};
        m->normals.assign(3, glm::vec3(0, 1, 0));
        m->uvs.assign(3, glm::vec2(0));
        m->colors.assign(3, glm::vec4(1));
        m->boneIndices.assign(3, {0, 0, 0, 0});
        m->boneWeights.assign(3, glm::vec4(1, 0, 0, 0));
        m->bindPoses.assign(1, glm::mat4(1));
        m->indices = {0, 1, 2, 0, 2, 1};
        m->MarkChanged();
        warmMesh = std::move(m);
        // Glyph atlases and the particles' dot are R8, images RGBA8; the driver builds
        // separate code for sides that are a power of two and sides that are not, and for
        // textures read from files, which are mipmapped (billboards at a level's end).
        struct Kind {
            TextureFormat format;
            int w, h;
            bool mipmaps;
        };
        for (Kind k :
             {Kind{TextureFormat::RGBA8, 3, 3, false}, Kind{TextureFormat::RGBA8, 2, 3, false},
              Kind{TextureFormat::RGBA8, 3, 2, false}, Kind{TextureFormat::R8, 1, 1, false},
              Kind{TextureFormat::R8, 3, 3, false}, Kind{TextureFormat::RGBA8, 4, 4, true}}) {
            auto t = std::make_shared<Texture2D>(k.w, k.h, k.format);
            t->mipmaps = k.mipmaps;
            t->Fill(glm::vec4(1));
            warmTextures.push_back(t);
        }
    }
    Mesh& mesh = *warmMesh;
    const std::vector<glm::mat4> bones(1, glm::mat4(1));
    const glm::mat4 one(1);
    RenderView view;  // identity matrices
    view.width = screen.Width();
    view.height = screen.Height();

    // Shadow casters, plain and skinned (the crash figures), as the shadow pass draws them.
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glEnable(GL_POLYGON_OFFSET_FILL);
    DrawShadowCaster(mesh, one, nullptr);
    DrawShadowCaster(mesh, one, &bones);
    glDisable(GL_POLYGON_OFFSET_FILL);

    // The colour pass: opaque meshes, skinned figures and instanced chips; meshes faded by
    // their tint; the sky. Its winding is mirrored (see the renderer's colour pass): the
    // driver builds its triangle set-up per winding too.
    screen.BindForDrawing();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    Material mat;
    mat.color = Color(1);
    for (auto blend : {Material::Blend::Opaque, Material::Blend::Alpha}) {
        mat.blend = blend;
        DrawLit(view, mesh, mat, one, Color(1), nullptr, true);
        DrawLit(view, mesh, mat, one, Color(1), &bones, true);
        if (blend == Material::Blend::Opaque) {
            // An instanced draw sets the instance attributes on its mesh's vertex array each
            // time; after a few such changes the GL library lays that array out as one that
            // changes often, a vertex layout of its own for which the driver builds the
            // vertex code again (it landed four frames after the first tap, 30-70 ms). A
            // triangle of the chips' own is drawn until its array has turned; the other
            // meshes' arrays stay as they are.
            if (!warmChips) {
                warmChips = std::make_unique<Mesh>();
                warmChips->name = "WarmUpChips";
                warmChips->positions = mesh.positions;
                warmChips->normals = mesh.normals;
                warmChips->uvs = mesh.uvs;
                warmChips->colors = mesh.colors;
                warmChips->indices = mesh.indices;
                warmChips->MarkChanged();
            }
            const glm::mat4 models[2] = {one, one};
            const Color colors[2] = {Color(1), Color(1)};
            for (int i = 0; i < 8; ++i) DrawLitInstanced(view, *warmChips, mat, models, 2, colors);
        }
    }
    DrawSky(one, Color(1), Color(1), Color(1));
    // Sprites: the UI without depth test, every kind of texture (no texture is the white
    // one, RGBA8 with sides of a power of two); particles and coins depth-tested, square.
    SpriteVertex corner[6];
    for (int i = 0; i < 6; ++i) corner[i].position = mesh.positions[mesh.indices[size_t(i)]];
    auto uiSprites = [&](bool depthTest) {
        glFrontFace(depthTest ? GL_CW : GL_CCW);
        DrawSprites(one, corner, 6, nullptr, BlendMode::Alpha, false, depthTest);
        for (auto& t : warmTextures)
            if (!depthTest || t->Width() == t->Height())
                DrawSprites(one, corner, 6, t.get(), BlendMode::Alpha, false, depthTest);
    };
    uiSprites(true);
    uiSprites(false);
    // The UI's kept layer is a target of its own kind (one sample, RGBA8, no depth): the same
    // UI draws there are other variants, and so is the layer's premultiplied composite onto
    // the picture (a texture of sides not a power of two). Left out, they were built when the
    // layer was first kept and again on the first tap (35-55 ms each at high quality).
    if (!warmLayer) warmLayer = std::make_unique<RenderTexture>(3, 3, 1, false);
    warmLayer->BindForDrawing();
    uiSprites(false);
    screen.BindForDrawing();
    glFrontFace(GL_CCW);
    DrawPremultipliedRects(one, warmLayer->ColorTexture(), 1, 1, {glm::vec4(-1, -1, 0.05f, 0.05f)});
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glFrontFace(GL_CCW);
    shadowKey = 0;  // the corner drawn into the shadow map goes with the next redraw
    int draws = drawCalls - before;
    drawCalls = before;
    Log::Info("Renderer: {} program states ready in {:.0f} ms", draws,
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                  .count());
    return draws;
}

}  // namespace eng::detail
