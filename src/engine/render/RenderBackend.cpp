/*
 * Builds the shader programs, keeps the shadow map and shared buffers, and issues the draw calls
 * for lit meshes, shadow casters, sprites and the sky. Init describes every program but builds
 * only the sprite one; the others are built when Ready is first called on them, and a draw whose
 * program can't be built is skipped. SetupLit sends view and light values once per program and
 * view serial, and material values on each draw. Lit, sprite and sky draws leave their blend, cull
 * and depth settings behind. A current GL context is needed throughout, and Init must come before
 * the draws.
 */
#include "engine/render/RenderBackend.h"

#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include <SDL.h>

#include <algorithm>
#include <chrono>

#include "engine/core/Log.h"
#include "engine/core/Memory.h"
#include "engine/render/Shaders.h"

namespace eng::detail {
namespace {

// Chooses between the plain and textured program variants. SetupLit makes the same test when it
// binds, so the program and the bound texture agree.
bool HasTexture(const Material& m) {
    return m.texture && !m.texture->IsDestroyed();
}

glm::vec3 ToLinear(const glm::vec3& c) {
    // Negative channels are raised to 0 first, because pow is undefined for a negative base. A
    // channel of 0.5 becomes about 0.218.
    return glm::pow(glm::max(c, glm::vec3(0)), glm::vec3(2.2f));
}

// Returns 0 after logging when the source doesn't compile; Build takes that as failure.
GLuint Compile(GLenum type, const std::string& src, const char* label) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error("Renderer: shader {} ({}) failed to compile: {}", label,
                   type == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

namespace {
// One state for the whole process, as the compiler is shared by all programs. The time means
// something only while held is true.
struct CompilerState {
    bool held = false;  // programs were built since the last release
    std::chrono::steady_clock::time_point lastBuild;
    int releases = 0;
} gCompiler;
}  // namespace

void ShaderCompiler::NoteBuild() {
    // Ready calls this before it builds, so a failed build counts as compiler use too.
    gCompiler.held = true;
    gCompiler.lastBuild = std::chrono::steady_clock::now();
}

void ShaderCompiler::ReleaseWhenIdle(double idleSeconds) {
    if (!gCompiler.held) return;
    // Each build restarts the wait. With a limit of 5 seconds and a build 3 seconds ago, this
    // returns with held still set, so a later call tries again.
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - gCompiler.lastBuild)
            .count() < idleSeconds)
        return;
    // Cleared before the lookup, so a driver without the function is asked once after a burst of
    // builds and not on every call.
    gCompiler.held = false;
    // Core in GL 4.1 and ES 2.0; the 3.3 loader does not fetch it.
    using Fn = void (*)();
    Fn release = reinterpret_cast<Fn>(SDL_GL_GetProcAddress("glReleaseShaderCompiler"));
    if (!release) return;
    release();
    ++gCompiler.releases;
    // The compiler's tables (~6 MB here) were freed into the allocator's heaps.
    ReturnFreedMemory();
}

int ShaderCompiler::Releases() {
    return gCompiler.releases;
}

namespace {
// The order must match the Uniform values, since Build stores the location of name i in locs[i]. A
// new name has to go in at the same position on both sides.
const char* const kUniformNames[kUniformCount] = {
    "uAmbGround",   "uAmbSky",       "uBones",     "uBottom",   "uCamPos",        "uColor",
    "uEmission",    "uFillColor",    "uFillCount", "uFillDir",  "uFogColor",      "uFogDensity",
    "uHorizon",     "uInvViewProj",  "uKeyColor",  "uKeyDir",   "uLightViewProj", "uModel",
    "uNormalMat",   "uNormalOffset", "uShadowMap", "uShadowOn", "uShadowRadius",  "uShadowStrength",
    "uShadowTexel", "uSpecPower",    "uSpecScale", "uTex",      "uTop",           "uUnlit",
    "uVertexColor", "uViewProj"};
}  // namespace

// Only stores the description; no GL call is made. The source pointers are kept, not copied, so
// the texts must outlive the program. A built program must be deleted before this call, because id
// is simply set to 0.
void Program::Define(const char* vs, const char* fs, std::string defines, const char* name) {
    mVs = vs;
    mFs = fs;
    mDefines = std::move(defines);
    label = name;
    mTried = false;
    id = 0;
    locs.fill(-1);
    viewSerial = 0;
}

bool Program::Ready() {
    if (id) return true;
    // A failed build is not tried again until the next Define; otherwise every draw would compile
    // and log once more. Null sources, as Shutdown leaves them, also end here.
    if (mTried || !mVs) return false;
    mTried = true;
    ShaderCompiler::NoteBuild();
    if (Build(mVs, mFs, mDefines, label)) {
        // The companion's result is ignored: this program is usable even if the other fails.
        if (companion) companion->Ready();
        return true;
    }
    // A failed link leaves id set, and the check at the top would then take the broken program for
    // a ready one.
    if (id) glDeleteProgram(id);
    id = 0;
    return false;
}

bool Program::Build(const char* vs, const char* fs, const std::string& defines, const char* label) {
    // The defines must stand before the source, as they choose which parts of it are compiled.
    std::string pre = gl::ShaderPreamble() + defines;
    GLuint v = Compile(GL_VERTEX_SHADER, pre + vs, label),
           f = Compile(GL_FRAGMENT_SHADER, pre + fs, label);
    if (!v || !f) return false;
    id = glCreateProgram();
    glAttachShader(id, v);
    glAttachShader(id, f);
    glLinkProgram(id);
    // Attached shaders are only marked for deletion here and go away together with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(id, sizeof log, nullptr, log);
        Log::Error("Renderer: program {} failed to link: {}", label, log);
        return false;
    }
    // A uniform the variant doesn't use gets location -1, which glUniform calls silently ignore.
    // That is why the draw code can set values without asking which variant it has.
    for (size_t i = 0; i < kUniformCount; ++i) locs[i] = glGetUniformLocation(id, kUniformNames[i]);
    // Texture units are fixed per sampler: the material's texture on 0, the shadow map on 1.
    glUseProgram(id);
    // glUniform1i writes to the program in use. The setting stays with the program, so later draws
    // only bind textures to the units.
    if (Loc(Uniform::Tex) >= 0) glUniform1i(Loc(Uniform::Tex), 0);
    if (Loc(Uniform::ShadowMap) >= 0) glUniform1i(Loc(Uniform::ShadowMap), 1);
    // The new program has no view values yet; SetupLit sends them once its own serial differs from
    // 0.
    viewSerial = 0;
    return true;
}

bool GlState::Init() {
    using namespace shaders;
    // Only 1 and 4 taps exist: a setting of 2 or 3 gives 4.
    std::string taps = "#define SHADOW_TAPS " + std::to_string(shadowTaps == 1 ? 1 : 4) + "\n" +
                       (vertexLight ? "#define VERTEX_LIGHT\n" : "");
    // Index 0 is the plain variant and 1 the textured one, the same index the draw functions
    // derive from HasTexture.
    for (int t = 0; t < 2; ++t) {
        std::string d = taps + (t ? "#define TEXTURED\n" : "");
        lit[t].Define(LIT_VS, LIT_FS, d, t ? "lit textured" : "lit");
        litSkinned[t].Define(LIT_VS, LIT_FS, d + "#define SKINNED\n",
                             t ? "lit skinned textured" : "lit skinned");
        // RIGID comes on top of SKINNED, so this variant still takes bone matrices. It is used for
        // meshes whose RigidSkin() is true.
        litRigid[t].Define(LIT_VS, LIT_FS, d + "#define SKINNED\n#define RIGID\n",
                           t ? "lit rigid skinned textured" : "lit rigid skinned");
        litInstanced[t].Define(LIT_VS, LIT_FS, d + "#define INSTANCED\n",
                               t ? "lit instanced textured" : "lit instanced");
        // Chips follow the first lit draws of a level within seconds: building their program
        // in the same burst spares setting the released compiler up again mid-play.
        lit[t].companion = &litInstanced[t];
    }
    shadow.Define(SHADOW_VS, SHADOW_FS, "", "shadow");
    shadowSkinned.Define(SHADOW_VS, SHADOW_FS, "#define SKINNED\n", "shadow skinned");
    shadowRigid.Define(SHADOW_VS, SHADOW_FS, "#define SKINNED\n#define RIGID\n",
                       "shadow rigid skinned");
    sprite.Define(SPRITE_VS, SPRITE_FS, "", "sprite");
    sky.Define(SKY_VS, SKY_FS, "", "sky");
    // The UI's program is wanted by the very first frame; a driver that cannot build it
    // cannot draw this game at all.
    if (!sprite.Ready()) return false;
    // The first pictures need no other program: the compiler's tables go before the frame's
    // targets and the scene's memory come on top of them (given back later, they would sit
    // between live allocations). The warm-up sets the compiler up again for the rest.
    ShaderCompiler::ReleaseNow();
    shadowKey = 0;

    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    // 16-bit depth (half the memory of 24): over a level's light range its steps are a millimetre
    // or two, far finer than a texel.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, shadowSize, shadowSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling now returns the result of a depth comparison instead of the depth: 1 where the
    // reference is no farther than the stored value. With linear filtering the hardware can blend
    // neighbouring results.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    // The target has no colour attachment, so colour output and reads are turned off; desktop GL
    // may otherwise report it as incomplete.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    // An incomplete target is only logged, and the set-up goes on.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Warn("Renderer: shadow map target incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    glGenVertexArrays(1, &spriteVao);
    glGenBuffers(1, &spriteVbo);
    // The vertex array remembers the layout and the buffer behind it, so sprite draws only bind it
    // and refill the buffer. Slots 0, 1 and 2 are position, uv and colour.
    glBindVertexArray(spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                          (void*)offsetof(SpriteVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                          (void*)offsetof(SpriteVertex, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                          (void*)offsetof(SpriteVertex, color));
    // No layout is set for this buffer here, because instanced draws attach it to the vertex array
    // of the mesh they draw.
    glGenBuffers(1, &instanceVbo);
    // Core profile GL needs a vertex array bound even for a draw without attributes, as the sky's
    // is.
    glGenVertexArrays(1, &emptyVao);
    glBindVertexArray(0);

    // Bound when a draw has no usable texture: multiplying by white leaves the colour as it was.
    white = std::make_shared<Texture2D>(1, 1, TextureFormat::RGBA8);
    white->Fill(glm::vec4(1));
    return gl::CheckErrors("renderer set-up");
}

void GlState::Shutdown() {
    for (Program* p : {&lit[0], &lit[1], &litSkinned[0], &litSkinned[1], &litRigid[0], &litRigid[1],
                       &litInstanced[0], &litInstanced[1], &shadow, &shadowSkinned, &shadowRigid,
                       &sprite, &sky}) {
        // Must come before Define, which forgets the id without deleting it. The null sources then
        // keep Ready false until Init describes the programs again.
        if (p->id) glDeleteProgram(p->id);
        p->Define(nullptr, nullptr, "", p->label);
    }
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    if (spriteVao) glDeleteVertexArrays(1, &spriteVao);
    if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
    GLuint bufs[2] = {spriteVbo, instanceVbo};
    // GL ignores the name 0 here, so buffers that were never made need no check.
    glDeleteBuffers(2, bufs);
    white.reset();
    warmMesh.reset();
    warmChips.reset();
    warmLayer.reset();
    warmTextures.clear();
}

void GlState::SetBlend(BlendMode b) {
    if (b == BlendMode::Opaque) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    // Additive adds colour times alpha and keeps the target's alpha. The normal mode also
    // accumulates coverage: alpha 0.5 over 0.5 gives 0.75. On a cleared target it leaves
    // premultiplied colour, so 0.8 at alpha 0.5 is stored as 0.4 and 0.5.
    if (b == BlendMode::Additive)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// On true the program is in use and unit 0 is active, and the caller adds its own placement
// values. On false nothing has been set and the caller must not draw.
bool GlState::SetupLit(Program& p, const RenderView& view, const Material& mat, const Color& tint,
                       bool receiveShadows) {
    if (!p.Ready()) return false;
    glUseProgram(p.id);
    // The view and the light are the same for every draw of a camera's pass: set once a
    // program and pass.
    if (view.viewProjection != mLastViewProj || view.position != mLastViewPos ||
        view.screenSpace != mLastScreenSpace) {
        mLastViewProj = view.viewProjection;
        mLastViewPos = view.position;
        mLastScreenSpace = view.screenSpace;
        // One step makes the values held by all lit programs out of date, and each sends them
        // again on its next draw. The comparison looks at the view alone, so new light values
        // reach a program only when the serial moves.
        ++viewSerial;
    }
    if (p.viewSerial != viewSerial) {
        p.viewSerial = viewSerial;
        glUniformMatrix4fv(p.Loc(Uniform::ViewProj), 1, GL_FALSE,
                           glm::value_ptr(view.viewProjection));
        glUniform3fv(p.Loc(Uniform::CamPos), 1, glm::value_ptr(view.position));
        glUniform3fv(p.Loc(Uniform::KeyDir), 1, glm::value_ptr(light.keyDir));
        glUniform3fv(p.Loc(Uniform::KeyColor), 1, glm::value_ptr(light.keyColor));
        glUniform1i(p.Loc(Uniform::FillCount), light.fillCount);
        // All three array entries are sent each time; the count tells how many are in use.
        glUniform3fv(p.Loc(Uniform::FillDir), 3, glm::value_ptr(light.fillDir[0]));
        glUniform3fv(p.Loc(Uniform::FillColor), 3, glm::value_ptr(light.fillColor[0]));
        glUniform3fv(p.Loc(Uniform::AmbSky), 1, glm::value_ptr(light.ambSky));
        glUniform3fv(p.Loc(Uniform::AmbGround), 1, glm::value_ptr(light.ambGround));
        glUniformMatrix4fv(p.Loc(Uniform::LightViewProj), 1, GL_FALSE,
                           glm::value_ptr(light.lightViewProj));
        glUniform1f(p.Loc(Uniform::ShadowStrength), light.shadowStrength);
        glUniform1f(p.Loc(Uniform::ShadowRadius), light.shadowRadius);
        // The width of one shadow map texel in texture coordinates: 1/1024 for a map of 1024.
        glUniform1f(p.Loc(Uniform::ShadowTexel), 1.f / float(shadowSize));
        glUniform1f(p.Loc(Uniform::NormalOffset), light.normalOffset);
        glUniform3fv(p.Loc(Uniform::FogColor), 1, glm::value_ptr(light.fogColor));
        glUniform1f(p.Loc(Uniform::FogDensity), view.screenSpace ? 0.f : light.fogDensity);
    }
    // The colours are multiplied as sRGB and converted afterwards: 0.5 times 0.5 gives 0.25, sent
    // as about 0.047. Alpha is not converted.
    Color c = mat.color * tint;
    glUniform4f(p.Loc(Uniform::Color), std::pow(std::max(c.r, 0.f), 2.2f),
                std::pow(std::max(c.g, 0.f), 2.2f), std::pow(std::max(c.b, 0.f), 2.2f), c.a);
    Texture2D* tex = mat.texture && !mat.texture->IsDestroyed() ? mat.texture.get() : nullptr;
    // Unit 0 is made active last, so later texture binds don't replace the shadow map on unit 1.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex ? tex->GlTexture() : white->GlTexture());
    glUniform1i(p.Loc(Uniform::VertexColor), mat.vertexColors ? 1 : 0);
    glUniform1i(p.Loc(Uniform::Unlit), mat.unlit ? 1 : 0);
    // Per material, not per pixel.
    float power = std::exp2(2.f + 9.f * mat.smoothness);
    glUniform1f(p.Loc(Uniform::SpecPower), power);
    // The exponent runs from 4 at smoothness 0 to 2048 at 1. The scale grows with it, from 0.48 to
    // about 82 times the specular value, so a tighter highlight is also brighter.
    glUniform1f(p.Loc(Uniform::SpecScale), mat.specular * (power + 8.f) / 25.f);
    glm::vec3 e = ToLinear(mat.emission);
    glUniform3f(p.Loc(Uniform::Emission), e.x, e.y, e.z);
    glUniform1i(p.Loc(Uniform::ShadowOn), light.shadowOn && receiveShadows ? 1 : 0);
    if (mat.doubleSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    SetBlend(mat.EffectiveBlend());
    // Transparent surfaces are depth tested but not written, so they don't hide what is drawn
    // later behind them. The mask stays as set, and while it is off a depth clear has no effect.
    glDepthMask(mat.IsTransparent() ? GL_FALSE : GL_TRUE);
    return true;
}

void GlState::DrawLit(const RenderView& view, Mesh& mesh, const Material& mat,
                      const glm::mat4& model, const Color& tint,
                      const std::vector<glm::mat4>* bones, bool receiveShadows, int subMesh) {
    bool skinned = bones && !bones->empty();
    int t = HasTexture(mat) ? 1 : 0;
    // An empty bone list counts as no skin, and the mesh is drawn rigidly at model.
    Program& p = !skinned ? lit[t] : mesh.RigidSkin() ? litRigid[t] : litSkinned[t];
    if (!SetupLit(p, view, mat, tint, receiveShadows)) return;
    if (skinned) {
        // Sends at most 64 matrices, so a list of 80 loses the last 16. The model matrix isn't
        // sent, as the bone matrices already lead to world space.
        glUniformMatrix4fv(p.Loc(Uniform::Bones), GLsizei(std::min<size_t>(bones->size(), 64)),
                           GL_FALSE, glm::value_ptr((*bones)[0]));
    } else {
        glUniformMatrix4fv(p.Loc(Uniform::Model), 1, GL_FALSE, glm::value_ptr(model));
        // The inverse transpose keeps normals perpendicular to the surface under uneven scale:
        // stretching x by 2 scales the normal's x by 0.5.
        glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(model)));
        glUniformMatrix3fv(p.Loc(Uniform::NormalMat), 1, GL_FALSE, glm::value_ptr(nm));
    }
    mesh.Bind();
    // A negative subMesh draws all of them; 2 draws the range from 2 up to but not including 3.
    size_t first = subMesh < 0 ? 0 : size_t(subMesh),
           last = subMesh < 0 ? mesh.SubMeshCount() : size_t(subMesh) + 1;
    for (size_t i = first; i < last; ++i) {
        auto sm = mesh.GetSubMesh(i);
        if (!sm.count) continue;
        // GL wants the offset in bytes and an index takes 4: a start of 300 becomes 1200.
        glDrawElements(GL_TRIANGLES, GLsizei(sm.count), GL_UNSIGNED_INT,
                       (void*)(uintptr_t(sm.start) * 4));
        ++drawCalls;
    }
    glBindVertexArray(0);
}

void GlState::DrawLitInstanced(const RenderView& view, Mesh& mesh, const Material& mat,
                               const glm::mat4* models, size_t count, const Color* colors) {
    if (!count) return;
    Program& p = litInstanced[HasTexture(mat) ? 1 : 0];
    // The tint is white because each instance brings its own colour.
    if (!SetupLit(p, view, mat, Color(1), true)) return;
    // Must stay five tightly packed groups of four floats, 80 bytes, to match the attribute set-up
    // below.
    struct Inst {
        glm::mat4 m;
        glm::vec4 c;
    };
    std::vector<Inst> data(count);
    for (size_t i = 0; i < count; ++i) data[i] = {models[i], colors ? colors[i] : glm::vec4(1)};
    mesh.Bind();
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // Replaces the whole content on each call, so the driver can hand out new storage instead of
    // waiting for an earlier draw.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(Inst)), data.data(),
                 GL_STREAM_DRAW);
    // A matrix attribute takes one slot per column: slots 6 to 9 hold the matrix and slot 10, at
    // byte 64, the colour. A divisor of 1 moves on once per instance instead of once per vertex.
    for (int k = 0; k < 5; ++k) {
        glEnableVertexAttribArray(6 + k);
        glVertexAttribPointer(6 + k, 4, GL_FLOAT, GL_FALSE, sizeof(Inst),
                              (void*)(uintptr_t(k) * 16));
        glVertexAttribDivisor(6 + k, 1);
    }
    // Draws the full index list in one call, so one material covers all sub-meshes.
    glDrawElementsInstanced(GL_TRIANGLES, GLsizei(mesh.indices.size()), GL_UNSIGNED_INT, nullptr,
                            GLsizei(count));
    ++drawCalls;
    // These settings live in the mesh's own vertex array. Left on, they would make the mesh's
    // ordinary draws read the instance buffer too.
    for (int k = 0; k < 5; ++k) {
        glVertexAttribDivisor(6 + k, 0);
        glDisableVertexAttribArray(6 + k);
    }
    glBindVertexArray(0);
}

// Sets only the program and its matrices. The caller must already have bound the target and set
// the viewport and depth state.
void GlState::DrawShadowCaster(Mesh& mesh, const glm::mat4& model,
                               const std::vector<glm::mat4>* bones) {
    bool skinned = bones && !bones->empty();
    Program& p = !skinned ? shadow : mesh.RigidSkin() ? shadowRigid : shadowSkinned;
    if (!p.Ready()) return;
    glUseProgram(p.id);
    // Sent on every call: shadow programs don't take part in the view serial.
    glUniformMatrix4fv(p.Loc(Uniform::LightViewProj), 1, GL_FALSE,
                       glm::value_ptr(light.lightViewProj));
    if (skinned)
        glUniformMatrix4fv(p.Loc(Uniform::Bones), GLsizei(std::min<size_t>(bones->size(), 64)),
                           GL_FALSE, glm::value_ptr((*bones)[0]));
    else
        glUniformMatrix4fv(p.Loc(Uniform::Model), 1, GL_FALSE, glm::value_ptr(model));
    mesh.Bind();
    glDrawElements(GL_TRIANGLES, GLsizei(mesh.indices.size()), GL_UNSIGNED_INT, nullptr);
    ++drawCalls;
    glBindVertexArray(0);
}

void GlState::DrawSprites(const glm::mat4& viewProj, const SpriteVertex* v, size_t n,
                          Texture2D* tex, BlendMode blend, bool lines, bool depthTest) {
    if (!n || !sprite.Ready()) return;
    glUseProgram(sprite.id);
    glUniformMatrix4fv(sprite.Loc(Uniform::ViewProj), 1, GL_FALSE, glm::value_ptr(viewProj));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D,
                  tex && !tex->IsDestroyed() ? tex->GlTexture() : white->GlTexture());
    // Sprites are never drawn without blending; Opaque is treated as Alpha.
    SetBlend(blend == BlendMode::Opaque ? BlendMode::Alpha : blend);
    glDisable(GL_CULL_FACE);
    if (depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glBindVertexArray(spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(n * sizeof(SpriteVertex)), v, GL_STREAM_DRAW);
    // The vertices must already be whole pairs or triangles, which is how Painter's Batch hands
    // them over.
    glDrawArrays(lines ? GL_LINES : GL_TRIANGLES, 0, GLsizei(n));
    ++drawCalls;
    glBindVertexArray(0);
}

// Copies parts of a picture to the same places on the target. The rectangles are in pixels, and w
// and h are the size the picture covers.
void GlState::DrawPremultipliedRects(const glm::mat4& viewProj, GLuint texture, int w, int h,
                                     const std::vector<glm::vec4>& rects) {
    if (rects.empty() || !texture || !sprite.Ready()) return;
    std::vector<SpriteVertex> v;
    v.reserve(rects.size() * 6);
    // Dividing by at least 1 avoids infinity for an empty size. With 200 by 100, the corner (150,
    // 60) reads uv (0.75, 0.6).
    float iw = 1.f / float(std::max(w, 1)), ih = 1.f / float(std::max(h, 1));
    for (const glm::vec4& r : rects) {
        SpriteVertex c[4];
        glm::vec2 p[4] = {{r.x, r.y}, {r.x + r.z, r.y}, {r.x + r.z, r.y + r.w}, {r.x, r.y + r.w}};
        for (int k = 0; k < 4; ++k) c[k] = {glm::vec3(p[k], 0), p[k] * glm::vec2(iw, ih), Color(1)};
        v.insert(v.end(), {c[0], c[1], c[2], c[0], c[2], c[3]});
    }
    glUseProgram(sprite.id);
    glUniformMatrix4fv(sprite.Loc(Uniform::ViewProj), 1, GL_FALSE, glm::value_ptr(viewProj));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_BLEND);
    // The colours already contain their alpha, so the source factor is one. Stored 0.4 at alpha
    // 0.5 adds 0.4; multiplying by alpha again would add only 0.2.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glBindVertexArray(spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(SpriteVertex)), v.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size()));
    ++drawCalls;
    glBindVertexArray(0);
}

void GlState::DrawSky(const glm::mat4& invViewProj, const Color& top, const Color& horizon,
                      const Color& bottom) {
    if (!sky.Ready()) return;
    glUseProgram(sky.id);
    glUniformMatrix4fv(sky.Loc(Uniform::InvViewProj), 1, GL_FALSE, glm::value_ptr(invViewProj));
    // The colours are sent as given, without the conversion SetupLit applies to material colours.
    glUniform3f(sky.Loc(Uniform::Top), top.r, top.g, top.b);
    glUniform3f(sky.Loc(Uniform::Horizon), horizon.r, horizon.g, horizon.b);
    glUniform3f(sky.Loc(Uniform::Bottom), bottom.r, bottom.g, bottom.b);
    // At the far plane behind whatever is drawn already.
    glEnable(GL_DEPTH_TEST);
    // A cleared depth buffer holds the far value itself, so a strict less-than test would reject
    // the sky everywhere. The function stays set afterwards.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao);
    // 192 cells of two triangles make 1152 vertices. The count must change together with the grid
    // in the shader.
    glDrawArrays(GL_TRIANGLES, 0, 4 * 48 * 6);  // the grid of SKY_VS
    ++drawCalls;
    glBindVertexArray(0);
}

}  // namespace eng::detail
