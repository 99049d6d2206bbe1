/*
 * Holds process-wide facts about the GL context, with helpers that depend on them or on the
 * current context.
 */
#include "engine/render/Gl.h"

#include "engine/core/Log.h"

namespace eng::gl {
namespace {
uint32_t sGeneration = 0;
bool sAlive = false;
bool sGles = false;
}  // namespace

uint32_t Generation() {
    return sGeneration;
}
uint32_t NewGeneration() {
    return ++sGeneration;
}
bool ContextAlive() {
    return sAlive;
}
void SetContextAlive(bool alive) {
    sAlive = alive;
}
bool IsGles() {
    return sGles;
}
void SetGles(bool gles) {
    sGles = gles;
}

std::string ShaderPreamble() {
    // GLSL ES gives sampler2DShadow no default precision, so it is set here.
    if (sGles)
        return "#version 300 es\nprecision highp float;\nprecision highp int;\n"
               "precision mediump sampler2DShadow;\n";
    return "#version 330 core\n";
}

bool CheckErrors(const char* where) {
    bool ok = true;
    // The cap keeps this from looping forever if glGetError goes on reporting an error, as it may
    // without a current context.
    for (int i = 0; i < 8; ++i) {
        GLenum e = glGetError();
        if (e == GL_NO_ERROR) break;
        Log::Error("GL error 0x{:04x} in {}", unsigned(e), where);
        ok = false;
    }
    return ok;
}

}  // namespace eng::gl
