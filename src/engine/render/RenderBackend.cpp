#include "engine/render/RenderBackend.h"

#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include <SDL.h>

#include <algorithm>
#include <chrono>

#include "engine/core/Log.h"
#include "engine/render/Shaders.h"

namespace eng::detail {
namespace {

bool HasTexture(const Material& m) {
    return m.texture && !m.texture->IsDestroyed();
}

glm::vec3 ToLinear(const glm::vec3& c) {
    return glm::pow(glm::max(c, glm::vec3(0)), glm::vec3(2.2f));
}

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
struct CompilerState {
    bool held = false;  // programs were built since the last release
    std::chrono::steady_clock::time_point lastBuild;
    int releases = 0;
} gCompiler;
}  // namespace

void ShaderCompiler::NoteBuild() {
    gCompiler.held = true;
    gCompiler.lastBuild = std::chrono::steady_clock::now();
}

void ShaderCompiler::ReleaseWhenIdle(double idleSeconds) {
    if (!gCompiler.held) return;
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - gCompiler.lastBuild)
            .count() < idleSeconds)
        return;
    gCompiler.held = false;
    // Core in GL 4.1 and ES 2.0; the 3.3 loader does not fetch it.
    using Fn = void (*)();
    Fn release = reinterpret_cast<Fn>(SDL_GL_GetProcAddress("glReleaseShaderCompiler"));
    if (!release) return;
    release();
    ++gCompiler.releases;
}

int ShaderCompiler::Releases() {
    return gCompiler.releases;
}

GLint Program::Loc(const char* name) {
    auto it = locs.find(name);
    if (it != locs.end()) return it->second;
    GLint l = glGetUniformLocation(id, name);
    locs.emplace(name, l);
    return l;
}

void Program::Define(const char* vs, const char* fs, std::string defines, const char* name) {
    mVs = vs;
    mFs = fs;
    mDefines = std::move(defines);
    label = name;
    mTried = false;
    id = 0;
    locs.clear();
}

bool Program::Ready() {
    if (id) return true;
    if (mTried || !mVs) return false;
    mTried = true;
    ShaderCompiler::NoteBuild();
    if (Build(mVs, mFs, mDefines, label)) {
        if (companion) companion->Ready();
        return true;
    }
    if (id) glDeleteProgram(id);
    id = 0;
    return false;
}

bool Program::Build(const char* vs, const char* fs, const std::string& defines, const char* label) {
    std::string pre = gl::ShaderPreamble() + defines;
    GLuint v = Compile(GL_VERTEX_SHADER, pre + vs, label),
           f = Compile(GL_FRAGMENT_SHADER, pre + fs, label);
    if (!v || !f) return false;
    id = glCreateProgram();
    glAttachShader(id, v);
    glAttachShader(id, f);
    glLinkProgram(id);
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
    return true;
}

bool GlState::Init() {
    using namespace shaders;
    std::string taps = "#define SHADOW_TAPS " + std::to_string(shadowTaps == 1 ? 1 : 12) + "\n";
    for (int t = 0; t < 2; ++t) {
        std::string d = taps + (t ? "#define TEXTURED\n" : "");
        lit[t].Define(LIT_VS, LIT_FS, d, t ? "lit textured" : "lit");
        litSkinned[t].Define(LIT_VS, LIT_FS, d + "#define SKINNED\n",
                             t ? "lit skinned textured" : "lit skinned");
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
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Warn("Renderer: shadow map target incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    glGenVertexArrays(1, &spriteVao);
    glGenBuffers(1, &spriteVbo);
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
    glGenBuffers(1, &instanceVbo);
    glGenVertexArrays(1, &emptyVao);
    glBindVertexArray(0);

    white = std::make_shared<Texture2D>(1, 1, TextureFormat::RGBA8);
    white->Fill(glm::vec4(1));
    return gl::CheckErrors("renderer set-up");
}

void GlState::Shutdown() {
    for (Program* p : {&lit[0], &lit[1], &litSkinned[0], &litSkinned[1], &litRigid[0], &litRigid[1],
                       &litInstanced[0], &litInstanced[1], &shadow, &shadowSkinned, &shadowRigid,
                       &sprite, &sky}) {
        if (p->id) glDeleteProgram(p->id);
        p->Define(nullptr, nullptr, "", p->label);
    }
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    if (spriteVao) glDeleteVertexArrays(1, &spriteVao);
    if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
    GLuint bufs[2] = {spriteVbo, instanceVbo};
    glDeleteBuffers(2, bufs);
    white.reset();
    warmMesh.reset();
    warmTextures.clear();
}

void GlState::SetBlend(BlendMode b) {
    if (b == BlendMode::Opaque) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    if (b == BlendMode::Additive)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

bool GlState::SetupLit(Program& p, const RenderView& view, const Material& mat, const Color& tint,
                       bool receiveShadows) {
    if (!p.Ready()) return false;
    glUseProgram(p.id);
    glUniformMatrix4fv(p.Loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    Color c = mat.color * tint;
    glUniform4f(p.Loc("uColor"), std::pow(std::max(c.r, 0.f), 2.2f),
                std::pow(std::max(c.g, 0.f), 2.2f), std::pow(std::max(c.b, 0.f), 2.2f), c.a);
    Texture2D* tex = mat.texture && !mat.texture->IsDestroyed() ? mat.texture.get() : nullptr;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex ? tex->GlTexture() : white->GlTexture());
    glUniform1i(p.Loc("uTex"), 0);
    glUniform1i(p.Loc("uVertexColor"), mat.vertexColors ? 1 : 0);
    glUniform1i(p.Loc("uUnlit"), mat.unlit ? 1 : 0);
    // Per material, not per pixel.
    float power = std::exp2(2.f + 9.f * mat.smoothness);
    glUniform1f(p.Loc("uSpecPower"), power);
    glUniform1f(p.Loc("uSpecScale"), mat.specular * (power + 8.f) / 25.f);
    glm::vec3 e = ToLinear(mat.emission);
    glUniform3f(p.Loc("uEmission"), e.x, e.y, e.z);
    glUniform3fv(p.Loc("uCamPos"), 1, glm::value_ptr(view.position));
    glUniform3fv(p.Loc("uKeyDir"), 1, glm::value_ptr(light.keyDir));
    glUniform3fv(p.Loc("uKeyColor"), 1, glm::value_ptr(light.keyColor));
    glUniform1i(p.Loc("uFillCount"), light.fillCount);
    glUniform3fv(p.Loc("uFillDir"), 3, glm::value_ptr(light.fillDir[0]));
    glUniform3fv(p.Loc("uFillColor"), 3, glm::value_ptr(light.fillColor[0]));
    glUniform3fv(p.Loc("uAmbSky"), 1, glm::value_ptr(light.ambSky));
    glUniform3fv(p.Loc("uAmbGround"), 1, glm::value_ptr(light.ambGround));
    bool sh = light.shadowOn && receiveShadows;
    glUniform1i(p.Loc("uShadowOn"), sh ? 1 : 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glUniform1i(p.Loc("uShadowMap"), 1);
    glActiveTexture(GL_TEXTURE0);
    glUniformMatrix4fv(p.Loc("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(light.lightViewProj));
    glUniform1f(p.Loc("uShadowStrength"), light.shadowStrength);
    glUniform1f(p.Loc("uShadowRadius"), light.shadowRadius);
    glUniform1f(p.Loc("uShadowTexel"), 1.f / float(shadowSize));
    glUniform1f(p.Loc("uNormalOffset"), light.normalOffset);
    glUniform3fv(p.Loc("uFogColor"), 1, glm::value_ptr(light.fogColor));
    glUniform1f(p.Loc("uFogDensity"), view.screenSpace ? 0.f : light.fogDensity);
    if (mat.doubleSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    SetBlend(mat.EffectiveBlend());
    glDepthMask(mat.IsTransparent() ? GL_FALSE : GL_TRUE);
    return true;
}

void GlState::DrawLit(const RenderView& view, Mesh& mesh, const Material& mat,
                      const glm::mat4& model, const Color& tint,
                      const std::vector<glm::mat4>* bones, bool receiveShadows, int subMesh) {
    bool skinned = bones && !bones->empty();
    int t = HasTexture(mat) ? 1 : 0;
    Program& p = !skinned ? lit[t] : mesh.RigidSkin() ? litRigid[t] : litSkinned[t];
    if (!SetupLit(p, view, mat, tint, receiveShadows)) return;
    if (skinned) {
        glUniformMatrix4fv(p.Loc("uBones"), GLsizei(std::min<size_t>(bones->size(), 64)), GL_FALSE,
                           glm::value_ptr((*bones)[0]));
    } else {
        glUniformMatrix4fv(p.Loc("uModel"), 1, GL_FALSE, glm::value_ptr(model));
        glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(model)));
        glUniformMatrix3fv(p.Loc("uNormalMat"), 1, GL_FALSE, glm::value_ptr(nm));
    }
    mesh.Bind();
    size_t first = subMesh < 0 ? 0 : size_t(subMesh),
           last = subMesh < 0 ? mesh.SubMeshCount() : size_t(subMesh) + 1;
    for (size_t i = first; i < last; ++i) {
        auto sm = mesh.GetSubMesh(i);
        if (!sm.count) continue;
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
    if (!SetupLit(p, view, mat, Color(1), true)) return;
    struct Inst {
        glm::mat4 m;
        glm::vec4 c;
    };
    std::vector<Inst> data(count);
    for (size_t i = 0; i < count; ++i) data[i] = {models[i], colors ? colors[i] : glm::vec4(1)};
    mesh.Bind();
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(Inst)), data.data(),
                 GL_STREAM_DRAW);
    for (int k = 0; k < 5; ++k) {
        glEnableVertexAttribArray(6 + k);
        glVertexAttribPointer(6 + k, 4, GL_FLOAT, GL_FALSE, sizeof(Inst),
                              (void*)(uintptr_t(k) * 16));
        glVertexAttribDivisor(6 + k, 1);
    }
    glDrawElementsInstanced(GL_TRIANGLES, GLsizei(mesh.indices.size()), GL_UNSIGNED_INT, nullptr,
                            GLsizei(count));
    ++drawCalls;
    for (int k = 0; k < 5; ++k) {
        glVertexAttribDivisor(6 + k, 0);
        glDisableVertexAttribArray(6 + k);
    }
    glBindVertexArray(0);
}

void GlState::DrawShadowCaster(Mesh& mesh, const glm::mat4& model,
                               const std::vector<glm::mat4>* bones) {
    bool skinned = bones && !bones->empty();
    Program& p = !skinned ? shadow : mesh.RigidSkin() ? shadowRigid : shadowSkinned;
    if (!p.Ready()) return;
    glUseProgram(p.id);
    glUniformMatrix4fv(p.Loc("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(light.lightViewProj));
    if (skinned)
        glUniformMatrix4fv(p.Loc("uBones"), GLsizei(std::min<size_t>(bones->size(), 64)), GL_FALSE,
                           glm::value_ptr((*bones)[0]));
    else
        glUniformMatrix4fv(p.Loc("uModel"), 1, GL_FALSE, glm::value_ptr(model));
    mesh.Bind();
    glDrawElements(GL_TRIANGLES, GLsizei(mesh.indices.size()), GL_UNSIGNED_INT, nullptr);
    ++drawCalls;
    glBindVertexArray(0);
}

void GlState::DrawSprites(const glm::mat4& viewProj, const SpriteVertex* v, size_t n,
                          Texture2D* tex, BlendMode blend, bool lines, bool depthTest) {
    if (!n || !sprite.Ready()) return;
    glUseProgram(sprite.id);
    glUniformMatrix4fv(sprite.Loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D,
                  tex && !tex->IsDestroyed() ? tex->GlTexture() : white->GlTexture());
    glUniform1i(sprite.Loc("uTex"), 0);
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
    glDrawArrays(lines ? GL_LINES : GL_TRIANGLES, 0, GLsizei(n));
    ++drawCalls;
    glBindVertexArray(0);
}

void GlState::DrawSky(const glm::mat4& invViewProj, const Color& top, const Color& horizon,
                      const Color& bottom) {
    if (!sky.Ready()) return;
    glUseProgram(sky.id);
    glUniformMatrix4fv(sky.Loc("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(invViewProj));
    glUniform3f(sky.Loc("uTop"), top.r, top.g, top.b);
    glUniform3f(sky.Loc("uHorizon"), horizon.r, horizon.g, horizon.b);
    glUniform3f(sky.Loc("uBottom"), bottom.r, bottom.g, bottom.b);
    // At the far plane behind whatever is drawn already.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls;
    glBindVertexArray(0);
}

}  // namespace eng::detail
