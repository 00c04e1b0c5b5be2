#pragma once
// Fragment sources of the framework's sprite effects (GLSL ES 1.00). Each pairs with the engine's
// position-texture-colour vertex shader without the model-view-projection matrix and reads the
// varyings v_fragmentColor (vertex colour) and v_texCoord, the sprite texture u_texture and,
// where it blends against a second picture, the mask texture u_mask.

extern const char* const qzshader_sprite_hue_frag;
extern const char* const qzshader_sprite_saturation_frag;
extern const char* const qzshader_sprite_luminosity_frag;
extern const char* const qzshader_sprite_color_frag;
extern const char* const qzshader_sprite_screen_frag;
extern const char* const qzshader_sprite_multiply_frag;
extern const char* const qzshader_sprite_overlay_frag;
extern const char* const qzshader_sprite_color_hsl_frag;
extern const char* const qzshader_sprite_blur_frag;
extern const char* const qzshader_sprite_blurquick_frag;
extern const char* const qzshader_sprite_mosaic_frag;
extern const char* const qzshader_sprite_gray_frag;
