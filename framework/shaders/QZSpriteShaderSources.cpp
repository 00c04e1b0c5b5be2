/*
 * Keeps the fragment shaders as string constants put together at compile time: the macros expand
 * to adjacent literals, which the compiler joins into one GLSL text per constant. Each source
 * starts with one of the two heads, then adds its own uniforms, any helper functions and main. The
 * mask blends sample sprite and mask at the same coordinates, while blur and mosaic gather many
 * samples of the sprite alone and need `resolution` to turn pixel steps into texture coordinates.
 * A misspelt name or missing semicolon shows up only when the shader is compiled at run time.
 */
#include "framework/shaders/QZSpriteShaderSources.h"

// Shared head of the sources that leave the precision to us (fragment shaders need one). The
// many-tap effects sum dozens of texels, which a half-float mediump would round visibly.
#define QZ_FRAG_HEAD                      \
    "#ifdef GL_ES\n"                      \
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\n" \
    "precision highp float;\n"            \
    "#else\n"                             \
    "precision mediump float;\n"          \
    "#endif\n"                            \
    "#endif\n"                            \
    "varying vec4 v_fragmentColor;\n"     \
    "varying vec2 v_texCoord;\n"          \
    "uniform sampler2D u_texture;\n"

// Unlike QZ_FRAG_HEAD this one already declares u_mask, so a source built on it must not declare
// the mask again, and a source without a mask should use the other head. The precision line stays
// inside GL_ES because older desktop GLSL does not know the statement.
#define QZ_FRAG_HEAD_LOWP             \
    "#ifdef GL_ES\n"                  \
    "precision lowp float;\n"         \
    "#endif\n"                        \
    "varying vec4 v_fragmentColor;\n" \
    "varying vec2 v_texCoord;\n"      \
    "uniform sampler2D u_texture;\n"  \
    "uniform sampler2D u_mask;\n"

// Hue, saturation and lightness in 0..1; hue as a fraction of a turn.
#define QZ_HSL_FUNCTIONS                                                                    \
    "vec3 rgbToHsl(vec3 c) {\n"                                                             \
    "  float mx = max(max(c.r, c.g), c.b);\n"                                               \
    "  float mn = min(min(c.r, c.g), c.b);\n"                                               \
    "  float l = (mx + mn) * 0.5;\n"                                                        \
    "  float s = 0.0;\n"                                                                    \
    "  float h = 0.0;\n"                                                                    \
    "  if (mx > mn) {\n"                                                                    \
    "    float d = mx - mn;\n"                                                              \
    "    s = l < 0.5 ? d / (mx + mn) : d / (2.0 - mx - mn);\n"                              \
    "    if (mx == c.r) h = (c.g - c.b) / d;\n"                                             \
    "    else if (mx == c.g) h = (c.b - c.r) / d + 2.0;\n"                                  \
    "    else h = (c.r - c.g) / d + 4.0;\n"                                                 \
    "    h = fract(h / 6.0 + 1.0);\n"                                                       \
    "  }\n"                                                                                 \
    "  return vec3(h, s, l);\n"                                                             \
    "}\n"                                                                                   \
    "float hueToChannel(float f1, float f2, float h) {\n"                                   \
    "  if (h < 0.0) h += 1.0;\n"                                                            \
    "  else if (h > 1.0) h -= 1.0;\n"                                                       \
    "  if (6.0 * h < 1.0) return f1 + (f2 - f1) * 6.0 * h;\n"                               \
    "  if (2.0 * h < 1.0) return f2;\n"                                                     \
    "  if (3.0 * h < 2.0) return f1 + (f2 - f1) * (2.0 / 3.0 - h) * 6.0;\n"                 \
    "  return f1;\n"                                                                        \
    "}\n"                                                                                   \
    "vec3 hslToRgb(vec3 hsl) {\n"                                                           \
    "  if (hsl.y <= 0.0) return vec3(hsl.z);\n"                                             \
    "  float f2 = hsl.z < 0.5 ? hsl.z * (1.0 + hsl.y) : hsl.z + hsl.y - hsl.z * hsl.y;\n"   \
    "  float f1 = 2.0 * hsl.z - f2;\n"                                                      \
    "  return vec3(hueToChannel(f1, f2, hsl.x + 1.0 / 3.0), hueToChannel(f1, f2, hsl.x),\n" \
    "              hueToChannel(f1, f2, hsl.x - 1.0 / 3.0));\n"                             \
    "}\n"

// An HSL blend against the mask: `mix` builds the result's HSL from t (texture) and m (mask).
#define QZ_HSL_MASK_SOURCE(mix)                                          \
    QZ_FRAG_HEAD "uniform sampler2D u_mask;\n" QZ_HSL_FUNCTIONS          \
                 "void main() {\n"                                       \
                 "  vec4 T = texture2D(u_texture, v_texCoord);\n"        \
                 "  vec4 M = texture2D(u_mask, v_texCoord);\n"           \
                 "  if (T.a <= 0.0 || M.a <= 0.0) {\n"                   \
                 "    gl_FragColor = v_fragmentColor * T;\n"             \
                 "    return;\n"                                         \
                 "  }\n"                                                 \
                 "  vec3 t = rgbToHsl(T.rgb);\n"                         \
                 "  vec3 m = rgbToHsl(M.rgb);\n"                         \
                 "  gl_FragColor = v_fragmentColor * vec4(hslToRgb(" mix \
                 "), T.a);\n"                                            \
                 "}\n"

// Takes the hue from the mask and the rest from the texture. Texture (0.8, 0.4, 0.4) has
// saturation 0.5 and lightness 0.6; under a pure blue mask, hue 2/3, it becomes (0.4, 0.4, 0.8). A
// grey mask pixel has no hue of its own and counts as hue 0, so it turns coloured pixels red.
const char* const qzshader_sprite_hue_frag = QZ_HSL_MASK_SOURCE("vec3(m.x, t.y, t.z)");
// A grey mask pixel has saturation 0, and hslToRgb then returns plain lightness: texture (0.8,
// 0.4, 0.4) becomes (0.6, 0.6, 0.6). A grey texture pixel carries hue 0, so a saturated mask tints
// it red.
const char* const qzshader_sprite_saturation_frag = QZ_HSL_MASK_SOURCE("vec3(t.x, m.y, t.z)");
// Only the lightness comes from the mask. Texture (0.8, 0.4, 0.4) with mask lightness 0.3 gives f2
// = 0.45 and f1 = 0.15, hence (0.45, 0.15, 0.15). A white or black mask pixel gives white or black
// whatever the texture's hue.
const char* const qzshader_sprite_luminosity_frag = QZ_HSL_MASK_SOURCE("vec3(t.x, t.y, m.z)");
// Colours the texture with the mask's hue and saturation and keeps the texture's light and shade.
// Mid grey 0.5 under pure red becomes (1, 0, 0), while white and black texture pixels stay as they
// are, since f1 and f2 are equal at lightness 1 and 0.
const char* const qzshader_sprite_color_frag = QZ_HSL_MASK_SOURCE("vec3(m.x, m.y, t.z)");

// The result is never darker than either picture before the tint: 0.5 on 0.5 gives 1 - 0.5 * 0.5 =
// 0.75. A black mask pixel changes nothing. Alpha comes from the sprite alone, so the mask's alpha
// has no effect here.
const char* const qzshader_sprite_screen_frag = QZ_FRAG_HEAD_LOWP
    "void main() {\n"
    "  vec4 T = texture2D(u_texture, v_texCoord);\n"
    "  vec4 M = texture2D(u_mask, v_texCoord);\n"
    "  gl_FragColor = v_fragmentColor * vec4(vec3(1.0) - (vec3(1.0) - T.rgb) * (vec3(1.0) - M.rgb), T.a);\n"
    "}\n";

// The product takes in alpha too, so a transparent mask pixel cuts a hole in the sprite, which the
// screen and overlay blends do not do. 0.5 times 0.5 gives 0.25, and an opaque white mask leaves
// the sprite unchanged.
const char* const qzshader_sprite_multiply_frag = QZ_FRAG_HEAD_LOWP
    "void main() {\n"
    "  gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord) * texture2D(u_mask, v_texCoord);\n"
    "}\n";

// The sprite's channel, not the mask's, picks the branch. With mask 0.8, base 0.25 gives 0.4 and
// base 0.75 gives 0.9; at base 0.5 both formulas give the mask value, so there is no visible step.
// A mask channel of 0.5 leaves the sprite's channel as it is.
const char* const qzshader_sprite_overlay_frag = QZ_FRAG_HEAD_LOWP
    "float overlay(float base, float blend) {\n"
    "  return base < 0.5 ? 2.0 * base * blend : 1.0 - 2.0 * (1.0 - base) * (1.0 - blend);\n"
    "}\n"
    "void main() {\n"
    "  vec4 T = texture2D(u_texture, v_texCoord);\n"
    "  vec4 M = texture2D(u_mask, v_texCoord);\n"
    "  gl_FragColor = v_fragmentColor * vec4(overlay(T.r, M.r), overlay(T.g, M.g), overlay(T.b, M.b), T.a);\n"
    "}\n";

// Hue comes from c_mask, while saturation and lightness are products of both colours and a scale:
// texture lightness 0.6, c_mask lightness 0.5 and l_scale 1 give 0.3. The clamps keep large scales
// from producing channels outside 0..1. Uniforms start at 0 in a linked program, so an unset
// l_scale shows black and an unset s_scale shows grey. The alpha of c_mask is not read.
const char* const qzshader_sprite_color_hsl_frag = QZ_FRAG_HEAD
    "uniform float s_scale;\n"
    "uniform float l_scale;\n"
    "uniform vec4 c_mask;\n" QZ_HSL_FUNCTIONS
    "void main() {\n"
    "  vec4 T = texture2D(u_texture, v_texCoord);\n"
    "  vec3 t = rgbToHsl(T.rgb);\n"
    "  vec3 c = rgbToHsl(c_mask.rgb);\n"
    "  vec3 hsl = vec3(c.x, clamp(c.y * t.y * s_scale, 0.0, 1.0), clamp(t.z * c.z * l_scale, 0.0, 1.0));\n"
    "  gl_FragColor = v_fragmentColor * vec4(hslToRgb(hsl), T.a);\n"
    "}\n";

// Tent-weighted samples from -R + s in steps of s while below R on each axis. GLSL ES 1.00 loops
// need constant bounds, hence the fixed cap with a break.
const char* const qzshader_sprite_blur_frag = QZ_FRAG_HEAD
    "uniform vec2 resolution;\n"
    "uniform float blurRadius;\n"
    "uniform float sampleNum;\n"
    "uniform float sampleStep;\n"
    "void main() {\n"
    "  vec4 sum = vec4(0.0);\n"
    "  float total = 0.0;\n"
    "  float R = blurRadius;\n"
    "  float s = max(sampleStep, 0.001);\n"
    "  for (int i = 0; i < 64; ++i) {\n"
    "    float x = -R + s + float(i) * s;\n"
    "    if (x >= R) break;\n"
    "    for (int j = 0; j < 64; ++j) {\n"
    "      float y = -R + s + float(j) * s;\n"
    "      if (y >= R) break;\n"
    "      float w = (R - abs(x)) * (R - abs(y));\n"
    "      sum += texture2D(u_texture, v_texCoord + vec2(x * resolution.x, y * resolution.y)) * w;\n"
    "      total += w;\n"
    "    }\n"
    "  }\n"
    "  gl_FragColor = v_fragmentColor * (total > 0.0 ? sum / total : texture2D(u_texture, v_texCoord));\n"
    "}\n";

// The blur above with its defaults (R 5, 3 samples) unrolled: taps at 0, ±5/3, ±10/3 texels with
// weights 3, 2, 1 per axis.
const char* const qzshader_sprite_blurquick_frag = QZ_FRAG_HEAD
    "uniform vec2 resolution;\n"
    "void main() {\n"
    "  float o[5];\n"
    "  o[0] = -10.0 / 3.0; o[1] = -5.0 / 3.0; o[2] = 0.0; o[3] = 5.0 / 3.0; o[4] = 10.0 / 3.0;\n"
    "  float w[5];\n"
    "  w[0] = 1.0; w[1] = 2.0; w[2] = 3.0; w[3] = 2.0; w[4] = 1.0;\n"
    "  vec4 sum = vec4(0.0);\n"
    "  for (int i = 0; i < 5; ++i)\n"
    "    for (int j = 0; j < 5; ++j)\n"
    "      sum += texture2D(u_texture, v_texCoord + vec2(o[i] * resolution.x, o[j] * resolution.y)) * (w[i] "
    "* w[j]);\n"
    "  gl_FragColor = v_fragmentColor * (sum / 81.0);\n"
    "}\n";

// Squares of `mosaic` window pixels: every fragment averages the size x size texels from its
// square's corner towards lower coordinates. Not tinted by the vertex colour.
const char* const qzshader_sprite_mosaic_frag = QZ_FRAG_HEAD
    "uniform vec2 resolution;\n"
    "uniform float mosaic;\n"
    "void main() {\n"
    "  vec2 corner = v_texCoord - mod(gl_FragCoord.xy, mosaic) / resolution;\n"
    "  vec4 sum = vec4(0.0);\n"
    "  for (int i = 0; i < 64; ++i) {\n"
    "    if (float(i) >= mosaic) break;\n"
    "    for (int j = 0; j < 64; ++j) {\n"
    "      if (float(j) >= mosaic) break;\n"
    "      sum += texture2D(u_texture, corner - vec2(float(i), float(j)) / resolution);\n"
    "    }\n"
    "  }\n"
    "  gl_FragColor = sum / (mosaic * mosaic);\n"
    "}\n";

// The tint is applied before the weighting, so the vertex colour changes the brightness but never
// adds colour: a white texel tinted pure red comes out as grey 0.299. The weights add up to 1,
// which keeps untinted white at full white.
const char* const qzshader_sprite_gray_frag = QZ_FRAG_HEAD
    "void main() {\n"
    "  vec4 c = v_fragmentColor * texture2D(u_texture, v_texCoord);\n"
    "  float gray = dot(c.rgb, vec3(0.299, 0.587, 0.114));\n"
    "  gl_FragColor = vec4(gray, gray, gray, c.a);\n"
    "}\n";
