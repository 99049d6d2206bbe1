#pragma once
// GLSL sources of the renderer, written for GLSL 3.30 core and GLSL ES 3.00 alike (only
// the preamble differs). Internal to the renderer.

namespace eng::shaders {

extern const char* const LIT_VS;
extern const char* const LIT_FS;
extern const char* const SHADOW_VS;
extern const char* const SHADOW_FS;
extern const char* const SPRITE_VS;
extern const char* const SPRITE_FS;
extern const char* const SKY_VS;
extern const char* const SKY_FS;

}  // namespace eng::shaders
