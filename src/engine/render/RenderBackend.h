#pragma once
// GL-side state of the renderer shared by the renderer and the Painter: programs, the
// shadow map, streaming buffers and the lighting of the camera being drawn. Internal.

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Gl.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"

namespace eng::detail {

// Every uniform of the programs (named "u" + the name in the shaders). Their locations are
// looked up once when a program is linked: a draw then sets them by index.
enum class Uniform {
    AmbGround,
    AmbSky,
    Bones,
    Bottom,
    CamPos,
    Color,
    Emission,
    FillColor,
    FillCount,
    FillDir,
    FogColor,
    FogDensity,
    Horizon,
    InvViewProj,
    KeyColor,
    KeyDir,
    LightViewProj,
    Model,
    NormalMat,
    NormalOffset,
    ShadowMap,
    ShadowOn,
    ShadowRadius,
    ShadowStrength,
    ShadowTexel,
    SpecPower,
    SpecScale,
    Tex,
    Top,
    Unlit,
    VertexColor,
    ViewProj,
    Count
};
inline constexpr size_t kUniformCount = size_t(Uniform::Count);

// A shader program compiled on first use: start-up compiles only what the first frames draw.
struct Program {
    GLuint id = 0;
    std::array<GLint, kUniformCount> locs = Unset();  // -1: not in this program
    GLint Loc(Uniform u) const { return locs[size_t(u)]; }
    static std::array<GLint, kUniformCount> Unset() {
        std::array<GLint, kUniformCount> a;
        a.fill(-1);
        return a;
    }
    // What the view and light uniforms were last set for (see GlState::SetupLit).
    uint64_t viewSerial = 0;
    void Define(const char* vs, const char* fs, std::string defines, const char* label);
    // Compiles and links if not done yet; false (logged once) when that failed.
    bool Ready();
    bool Build(const char* vs, const char* fs, const std::string& defines, const char* label);
    const char* label = "";
    Program* companion = nullptr;  // built right after this one

private:
    const char* mVs = nullptr;
    const char* mFs = nullptr;
    std::string mDefines;
    bool mTried = false;
};

// The driver's shader compiler keeps its tables of built-in functions (several MB) until
// told it may let them go. Programs are built in bursts (start-up, a new kind of level), so
// the compiler is released once no program has been built for a while; a later build only
// pays for setting the tables up again.
class ShaderCompiler {
public:
    static void NoteBuild();
    // Call once a frame; releases the compiler when it has been idle for `idleSeconds`.
    static void ReleaseWhenIdle(double idleSeconds = 2.0);
    // Releases it now (after a burst of builds) and gives the freed memory back.
    static void ReleaseNow() { ReleaseWhenIdle(0); }
    static int Releases();  // how many times it was released (tests)
};

struct Lighting {
    glm::vec3 keyDir{0, -1, 0};
    glm::vec3 keyColor{0};
    int fillCount = 0;
    glm::vec3 fillDir[3]{};
    glm::vec3 fillColor[3]{};
    glm::vec3 ambSky{0.3f}, ambGround{0.2f};
    bool shadowOn = false;
    glm::mat4 lightViewProj{1};
    float shadowStrength = 0.6f, shadowRadius = 1.5f, normalOffset = 0.02f;
    glm::vec3 fogColor{1};
    float fogDensity = 0;
};

struct GlState {
    bool Init();
    void Shutdown();

    // Lit drawing with the lighting above for `view`.
    void DrawLit(const RenderView& view, Mesh& mesh, const Material& mat, const glm::mat4& model,
                 const Color& tint, const std::vector<glm::mat4>* bones, bool receiveShadows,
                 int subMesh = -1);
    void DrawLitInstanced(const RenderView& view, Mesh& mesh, const Material& mat,
                          const glm::mat4* models, size_t count, const Color* colors);
    // Depth into the shadow map (bound by the caller).
    void DrawShadowCaster(Mesh& mesh, const glm::mat4& model, const std::vector<glm::mat4>* bones);
    // Sprite vertices as triangles (or lines) with the view's matrices.
    void DrawSprites(const glm::mat4& viewProj, const SpriteVertex* v, size_t n, Texture2D* tex,
                     BlendMode blend, bool lines, bool depthTest);
    void DrawSky(const glm::mat4& invViewProj, const Color& top, const Color& horizon,
                 const Color& bottom);
    void SetBlend(BlendMode b);
    // Rectangles (x, y, w, h in pixels of a w x h target, as the texture lies on it) of a GL
    // texture holding premultiplied colour, over what is drawn.
    void DrawPremultipliedRects(const glm::mat4& viewProj, GLuint texture, int w, int h,
                                const std::vector<glm::vec4>& rects);
    // Draws with every program in each state the game uses it in, a few pixels into the
    // shadow map's and `screen`'s corner, so the driver has built them all (see WarmUp.cpp).
    // The caller clears `screen` after. Returns the draws made. Leaves `screen` bound.
    int WarmUp(RenderTexture& screen);

    // Lit programs by [textured]: the texture fetch is compiled in only where there is one.
    Program lit[2], litSkinned[2], litRigid[2], litInstanced[2];
    Program shadow, shadowSkinned, shadowRigid, sprite, sky;
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 2048;     // set before Init
    int shadowTaps = 4;        // 4 or 1
    bool vertexLight = false;  // set before Init: lit per vertex, shadows per pixel
    // What the shadow map holds now (see Renderer): redrawn only when this changes.
    uint64_t shadowKey = 0;
    GLuint spriteVao = 0, spriteVbo = 0;
    GLuint instanceVbo = 0;
    GLuint emptyVao = 0;
    std::shared_ptr<Texture2D> white;
    Lighting light;
    // Bumped whenever `light` or the view drawn for may have changed: a lit program sets
    // those uniforms again only after a change.
    uint64_t viewSerial = 1;
    int drawCalls = 0;
    std::unique_ptr<Mesh> warmMesh;
    std::unique_ptr<Mesh> warmChips;  // drawn instanced only
    std::vector<std::shared_ptr<Texture2D>> warmTextures;
    std::unique_ptr<RenderTexture> warmLayer;  // stands in for the UI's kept layer

private:
    glm::mat4 mLastViewProj{0};
    glm::vec3 mLastViewPos{0};
    bool mLastScreenSpace = false;
    bool SetupLit(Program& p, const RenderView& view, const Material& mat, const Color& tint,
                  bool receiveShadows);
};

}  // namespace eng::detail
