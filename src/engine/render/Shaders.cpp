/*
 * Holds the GLSL for four passes as constant strings: lit meshes, the shadow map, sprites and the
 * sky. None starts with a version line, so the preamble must come first, followed by the defines
 * that pick a variant: SKINNED, RIGID, INSTANCED, VERTEX_LIGHT, TEXTURED and SHADOW_TAPS. Both lit
 * stages must get the same VERTEX_LIGHT setting, since it decides which varyings pass between
 * them. The shadow pass draws depth through uLightViewProj, and the lit pass looks that depth up
 * through the same matrix. Lit shading works in linear colour and encodes at the end; sprites and
 * sky write their colours unconverted.
 */
#include "engine/render/Shaders.h"

namespace eng::shaders {

// Vertex layout (Mesh::Bind): 0 position, 1 normal, 2 uv, 3 colour, 4 bone indices,
// 5 bone weights; instanced: 6-9 model matrix columns, 10 instance colour.
const char* const LIT_VS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aBones;
layout(location = 5) in vec4 aWeights;
#ifdef INSTANCED
layout(location = 6) in vec4 aM0;
layout(location = 7) in vec4 aM1;
layout(location = 8) in vec4 aM2;
layout(location = 9) in vec4 aM3;
layout(location = 10) in vec4 aInstColor;
#endif
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uLightViewProj;
#ifdef SKINNED
uniform mat4 uBones[64];
#endif
out vec2 vUv;
out vec4 vColor;  // linear rgb
#ifdef VERTEX_LIGHT
// Low quality on a software rasteriser: the light is worked out per vertex, where there are
// a hundred times fewer of them than pixels; only the shadow is looked up per pixel.
uniform vec3 uCamPos;
uniform vec3 uKeyDir;
uniform vec3 uKeyColor;
uniform int uFillCount;
uniform vec3 uFillDir[3];
uniform vec3 uFillColor[3];
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform float uSpecPower;
uniform float uSpecScale;
uniform float uNormalOffset;
uniform float uFogDensity;
out vec3 vLit;        // ambient and fills: times the surface colour
out vec3 vKey;        // the key light: times the surface colour, in shadow or not
out vec3 vSpec;       // the key's highlight: in shadow or not
out vec3 vRim;        // added as it is
out vec2 vNdlFog;     // the key's cosine, the fog's share
out vec4 vShadowPos;  // the shadow map's view, pushed off the surface
#else
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vLightPos;  // the shadow map's view of the vertex (affine: interpolates exactly)
#endif
void main() {
    vec4 wp;
    vec3 n;
#if defined(SKINNED)
#ifdef RIGID
    mat4 skin = uBones[int(aBones.x)];  // one bone with the whole weight
#else
    mat4 skin = uBones[int(aBones.x)] * aWeights.x + uBones[int(aBones.y)] * aWeights.y +
                uBones[int(aBones.z)] * aWeights.z + uBones[int(aBones.w)] * aWeights.w;
#endif
    wp = skin * vec4(aPos, 1.0);
    n = mat3(skin) * aNormal;
    vColor = vec4(pow(max(aColor.rgb, vec3(0.0)), vec3(2.2)), aColor.a);
#elif defined(INSTANCED)
    mat4 m = mat4(aM0, aM1, aM2, aM3);
    wp = m * vec4(aPos, 1.0);
    n = transpose(inverse(mat3(m))) * aNormal;
    vColor = aColor * aInstColor;
    vColor.rgb = pow(max(vColor.rgb, vec3(0.0)), vec3(2.2));
#else
    wp = uModel * vec4(aPos, 1.0);
    n = uNormalMat * aNormal;
    vColor = vec4(pow(max(aColor.rgb, vec3(0.0)), vec3(2.2)), aColor.a);
#endif
    vUv = aUv;
    gl_Position = uViewProj * wp;
#ifdef VERTEX_LIGHT
    // The same terms as the per-pixel shader, at the vertex.
    n = normalize(n);
    vec3 v = normalize(uCamPos - wp.xyz);
    vec3 amb = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5);
    vec3 l = -uKeyDir;
    float ndl = dot(n, l);
    vec3 lit = amb;
    for (int i = 0; i < 3; ++i) {
        if (i >= uFillCount) break;
        lit += uFillColor[i] * max(dot(n, -uFillDir[i]), 0.0);
    }
    vLit = lit;
    vKey = uKeyColor * max((ndl + 0.15) / 1.15, 0.0);
    vec3 h = normalize(l + v);
    vSpec = uKeyColor * (pow(max(dot(n, h), 0.0), uSpecPower) * uSpecScale * max(ndl, 0.0));
    float rimBase = 1.0 - max(dot(n, v), 0.0);
    vRim = amb * (rimBase * rimBase * rimBase * 0.18);
    float fog = 1.0 - exp(-uFogDensity * length(uCamPos - wp.xyz));
    vNdlFog = vec2(ndl, clamp(fog, 0.0, 1.0));
    vShadowPos = uLightViewProj * (wp + vec4(n * (uNormalOffset * (1.5 - max(ndl, 0.0))), 0.0));
#else
    vWorldPos = wp.xyz;
    vLightPos = uLightViewProj * wp;
    vNormal = n;
#endif
}
)";

// Shades in linear light and encodes once at the end; unlit surfaces leave early, so they get
// neither shadow nor fog. The wrapped key term (ndl + 0.15) / 1.15 is 1 facing the light, about
// 0.13 side-on and 0 at ndl = -0.15. The shadow test uses that same -0.15, so the skipped lookups
// would have scaled zero; change both together, here and in LIT_VS. With uShadowStrength 0.6, a
// fully shadowed point keeps 0.4 of the key light and highlight, while ambient and fills stay
// whole. Points outside the map's square count as lit.
const char* const LIT_FS = R"(
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 oColor;

uniform vec4 uColor;          // linear rgb, alpha
uniform sampler2D uTex;
uniform int uHasTex;
uniform int uVertexColor;
uniform int uUnlit;
uniform vec3 uEmission;       // linear
uniform int uShadowOn;
uniform mediump sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform vec3 uFogColor;       // linear
#ifdef VERTEX_LIGHT
in vec3 vLit;
in vec3 vKey;
in vec3 vSpec;
in vec3 vRim;
in vec2 vNdlFog;
in vec4 vShadowPos;
#else
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vLightPos;
uniform float uSpecPower;     // exp2(2 + 9 * smoothness)
uniform float uSpecScale;     // specular * (power + 8) / 25, energy-normalised
uniform vec3 uCamPos;

uniform vec3 uKeyDir;         // direction the key light travels
uniform vec3 uKeyColor;       // linear, intensity applied
uniform int uFillCount;
uniform vec3 uFillDir[3];
uniform vec3 uFillColor[3];
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;

uniform mat4 uLightViewProj;
uniform float uShadowRadius;  // texels
uniform float uShadowTexel;   // 1 / map size
uniform float uNormalOffset;  // world units
uniform float uFogDensity;
#endif

vec3 toLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
// c^(1/2.2) to within half an 8-bit level (a twentieth of the values land one level off):
// two square roots per channel cost far less than a pow on a software rasteriser.
vec3 toGamma(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    vec3 s = sqrt(c);
    vec3 q = sqrt(s);
    return clamp(1.04074 * s + 0.064761 * q - 0.161872 * c + 0.057 * c * s, 0.0, 1.0);
}

// A software rasteriser runs both sides of every branch, so the tap count is compiled in:
// 4 taps on a rotated square (high quality) or 1 (low). Each tap is a filtered 2x2 comparison:
// at the softness the levels use one tap is the same picture to the eye (PSNR 63-66 dB against
// 4 taps at 1080x1920) for an eighth less work a frame on a software rasteriser, and 4 the same
// as 12 Poisson taps (74-76 dB at 540x960) for a fifth less.
#if SHADOW_TAPS == 1
const vec2 TAPS[1] = vec2[](vec2(0.0));
#else
const vec2 TAPS[4] =
    vec2[](vec2(-0.25, -0.75), vec2(0.75, -0.25), vec2(0.25, 0.75), vec2(-0.75, 0.25));
#endif

#ifdef VERTEX_LIGHT
// One tap (low quality).
float shadowAt() {
    vec3 c = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
    if (c.x < 0.0 || c.y < 0.0 || c.x > 1.0 || c.y > 1.0) return 1.0;
    return textureLod(uShadowMap, vec3(c.xy, c.z - 0.0008), 0.0);
}
#else
float shadowAt(vec3 n, float ndl) {
    // Pushed off the surface along its normal; the light's view is linear in that push.
    vec4 sp = vLightPos + uLightViewProj * vec4(n * (uNormalOffset * (1.5 - ndl)), 0.0);
    vec3 c = sp.xyz / sp.w * 0.5 + 0.5;
    if (c.x < 0.0 || c.y < 0.0 || c.x > 1.0 || c.y > 1.0) return 1.0;
    float sum = 0.0;
    vec2 spread = vec2(uShadowRadius * uShadowTexel);
    // Level 0 named outright: the map has no mipmaps, and the sampler skips working one out.
    for (int i = 0; i < SHADOW_TAPS; ++i)
        sum += textureLod(uShadowMap, vec3(c.xy + TAPS[i] * spread, c.z - 0.0008), 0.0);
    return sum / float(SHADOW_TAPS);
}
#endif

void main() {
    vec4 base = uColor;
    if (uVertexColor != 0) base *= vColor;
#ifdef TEXTURED
    vec4 t = texture(uTex, vUv);
    base *= vec4(toLinear(t.rgb), t.a);
#endif
    if (uUnlit != 0) {
        oColor = vec4(toGamma(base.rgb + uEmission), base.a);
        return;
    }
#ifdef VERTEX_LIGHT
    float sh = 1.0;
    if (uShadowOn != 0 && vNdlFog.x > -0.15) sh = mix(1.0, shadowAt(), uShadowStrength);
    else if (uShadowOn != 0) sh = 1.0 - uShadowStrength;
    vec3 col = base.rgb * (vLit + vKey * sh) + vSpec * sh + vRim + uEmission;
    oColor = vec4(toGamma(mix(col, uFogColor, vNdlFog.y)), base.a);
#else
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(uCamPos - vWorldPos);

    // Hemisphere ambient, a touch brighter facing the sky.
    vec3 amb = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5);
    vec3 col = base.rgb * amb;

    // Warm key light with soft, wrapped falloff and a filtered shadow.
    vec3 l = -uKeyDir;
    float ndl = dot(n, l);
    float wrapped = max((ndl + 0.15) / 1.15, 0.0);
    float sh = 1.0;
    // Faces turned away are dark already: no need to filter the shadow map for them.
    if (uShadowOn != 0 && ndl > -0.15) sh = mix(1.0, shadowAt(n, max(ndl, 0.0)), uShadowStrength);
    else if (uShadowOn != 0) sh = 1.0 - uShadowStrength;
    col += base.rgb * uKeyColor * wrapped * sh;
    vec3 h = normalize(l + v);
    float highlight = pow(max(dot(n, h), 0.0), uSpecPower) * uSpecScale;
    col += uKeyColor * highlight * max(ndl, 0.0) * sh;

    // Cool fill lights, no shadows.
    for (int i = 0; i < 3; ++i) {
        if (i >= uFillCount) break;
        col += base.rgb * uFillColor[i] * max(dot(n, -uFillDir[i]), 0.0);
    }
    // Soft rim so silhouettes read against the sky.
    float rimBase = 1.0 - max(dot(n, v), 0.0);
    float rim = rimBase * rimBase * rimBase;
    col += amb * rim * 0.18;
    col += uEmission;

    float dist = length(uCamPos - vWorldPos);
    float fog = 1.0 - exp(-uFogDensity * dist);
    col = mix(col, uFogColor, clamp(fog, 0.0, 1.0));
    oColor = vec4(toGamma(col), base.a);
#endif
}
)";

// Places each vertex as LIT_VS does, then projects it from the light. The skinning must stay the
// same in both shaders, or shadows drift away from the bodies casting them. Attribute locations
// match the mesh layout, so the same vertex arrays serve both passes. A skinned mesh ignores
// uModel, so its bone matrices must already lead to world space. Weights are not normalised here:
// with weights 0.75 and 0.25 on bones shifted 0 and 4 units along x, a vertex moves 1 unit.
// Without RIGID all four indices are read, so unused ones must still lie in 0..63.
const char* const SHADOW_VS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 aBones;
layout(location = 5) in vec4 aWeights;
uniform mat4 uLightViewProj;
uniform mat4 uModel;
#ifdef SKINNED
uniform mat4 uBones[64];
#endif
void main() {
#ifdef SKINNED
#ifdef RIGID
    mat4 skin = uBones[int(aBones.x)];  // one bone with the whole weight
#else
    mat4 skin = uBones[int(aBones.x)] * aWeights.x + uBones[int(aBones.y)] * aWeights.y +
                uBones[int(aBones.z)] * aWeights.z + uBones[int(aBones.w)] * aWeights.w;
#endif
    gl_Position = uLightViewProj * (skin * vec4(aPos, 1.0));
#else
    gl_Position = uLightViewProj * (uModel * vec4(aPos, 1.0));
#endif
}
)";

// Empty because the pass only needs depth, which the rasteriser writes from gl_Position without
// any help. With no colour output declared, the target needs no colour attachment. Nothing is
// discarded and no texture is read, so a see-through texel casts the same shadow as a solid one.
// The stored depth is what the sampler2DShadow lookups in LIT_FS compare against.
const char* const SHADOW_FS = R"(
void main() {}
)";

// Uses a vertex layout of its own: uv sits at location 1 and colour at 2, where meshes keep
// normals and uv, so a mesh's vertex array cannot be drawn with it. There is no model matrix, so
// positions must arrive already moved, turned and scaled into the space uViewProj expects. Colour
// goes through without the 2.2 power that LIT_VS applies, so the same vertex colour is treated as
// display-ready here and as something to decode there.
const char* const SPRITE_VS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Multiplies texel by vertex colour with no gamma step on either side. A single-channel texture is
// set up by Texture2D to sample as white with its value in alpha, so glyphs need no branch:
// coverage 0.5 under colour (1, 0, 0, 0.8) gives (1, 0, 0, 0.4). The rgb is not multiplied by
// alpha here, so the blend state has to suit the form in which textures and colours are supplied.
const char* const SPRITE_FS = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
layout(location = 0) out vec4 oColor;
void main() {
    oColor = texture(uTex, vUv) * vColor;
}
)";

// The sky: a screen-wide grid of 4 x 48 quads (drawn as 1152 vertices) whose corners take the
// gradient's colour, which follows the view direction's height, so the horizon stays put while
// the camera tilts. The gradient is smooth enough that the bands' straight blends match it to
// within a level of 8-bit colour, and a pixel then costs no more than its blend: on a software
// rasteriser the per-pixel gradient cost a fifth of a low-quality frame.
const char* const SKY_VS = R"(
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
out vec3 vColor;
const int COLUMNS = 4;
const int ROWS = 48;
void main() {
    int quad = gl_VertexID / 6, corner = gl_VertexID % 6;
    // Two triangles a quad: corners 0 1 2, 0 2 3 of (0,0) (1,0) (1,1) (0,1).
    int c = corner == 0 || corner == 3 ? 0 : corner == 1 ? 1 : corner == 2 || corner == 4 ? 2 : 3;
    vec2 g = vec2(float(quad % COLUMNS + int(c == 1 || c == 2)),
                  float(quad / COLUMNS + int(c >= 2)));
    vec2 p = g / vec2(float(COLUMNS), float(ROWS)) * 2.0 - 1.0;
    vec4 nearP = uInvViewProj * vec4(p, -1.0, 1.0);
    vec4 farP = uInvViewProj * vec4(p, 1.0, 1.0);
    float y = normalize(farP.xyz / farP.w - nearP.xyz / nearP.w).y;
    vColor = y > 0.0 ? mix(uHorizon, uTop, pow(clamp(y, 0.0, 1.0), 0.55))
                     : mix(uHorizon, uBottom, pow(clamp(-y, 0.0, 1.0), 0.45));
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Writes the blended corner colour as it is, so uTop, uHorizon and uBottom are display values,
// unlike the linear uFogColor of the lit shader. SKY_VS reads no attributes and builds its grid
// from gl_VertexID: vertex 7 is quad 1, corner 1, which gives grid point (2, 0) and clip position
// (0, -1). It puts every vertex at depth 1, the far plane, so against a buffer cleared to 1 the
// depth test must accept equal values or be off.
const char* const SKY_FS = R"(
in vec3 vColor;
layout(location = 0) out vec4 oColor;
void main() {
    oColor = vec4(vColor, 1.0);
}
)";

}  // namespace eng::shaders
