#pragma once
// GL entry points (glad, desktop GL 3.3 core or GLES 3.0) and the context generation that
// GPU-side caches compare against: a texture or mesh uploaded under an older context is
// uploaded again instead of using a dead name.

#include <glad/gl.h>

#include <cstdint>
#include <string>

namespace eng::gl {

// Bumped every time a renderer creates a context; 0 while none was ever made.
uint32_t Generation();
uint32_t NewGeneration();
// True while a renderer's context is current (GPU objects may be made and freed).
bool ContextAlive();
void SetContextAlive(bool alive);
// True for a GLES context (shader preamble and a few formats differ).
bool IsGles();
void SetGles(bool gles);

// First line(s) of every shader for the current API.
std::string ShaderPreamble();

// Logs GL errors raised since the last call, naming `where`; true when there were none.
bool CheckErrors(const char* where);

}  // namespace eng::gl
