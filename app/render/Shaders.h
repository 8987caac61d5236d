// The renderer's GLSL 3.30 programs: the lit surfaces (one variant per surface look, with or without the
// sun's shadow), the shadow caster, the sky, the sprites of particles and glows, the upscale of a picture
// drawn at a lower render scale and the overlay of flames drawn at half resolution.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace app::render {

// Surface looks as the lit program's variants, in the order of engine::Material::Surface.
enum class Look { Opaque, Glass, Water, Facade, Unlit };
constexpr int kLooks = 5;

// The per-frame block shared by every program (std140, binding point 0).
struct FrameBlock {
    float view_proj[16];
    float inv_view_proj[16];
    float light_vp[16];
    float camera_pos[4];  // xyz, w: time in seconds
    float sun_dir[4];     // towards the sun; w: shadow texel size in shadow-map uv
    float sun_color[4];   // rgb × intensity; w: share of lit windows
    float sky_top[4];     // w: sun disc size
    float sky_horizon[4]; // also the fog colour; w: fog density
    float ground[4];      // haze below the horizon; w: window glow strength
    float amb_sky[4];     // ambient light from above
    float amb_ground[4];  // ambient light bounced from the ground
    float cam_right[4];   // sprites
    float cam_up[4];
    float light_count[4];  // x: point and spot lights in use
    float light_pos[8][4]; // xyz, w: range
    float light_color[8][4];
    float light_dir[8][4]; // spot direction; w: cos of the half cone, or -2 for a point light
    float view_rays[4];    // xy: 2 / picture size in pixels; zw: tangents of the half view angles
    float depth_map[4];    // eye distance from window depth: x + y × depth when z is 1 (orthographic)
    float shadow_shift[4]; // xy: where the sun's covered square starts in its wrapped map, in map widths
};
constexpr int kMaxLights = 4;  // lamps lighting one frame (the block has room for eight)
constexpr int kNoLampSlot = 7; // a slot of the block that stays dark, for shapes reached by fewer lamps

// Compiles and links; 0 and a log in `error` on failure. Attributes are bound by the layouts in the source.
GLuint build_program(const char* name, const std::string& defines, const char* vertex, const char* fragment,
                     std::string& error);

const char* lit_vertex_source();
const char* lit_fragment_source();
const char* shadow_vertex_source();
const char* shadow_fragment_source();
const char* sky_vertex_source();
const char* sky_fragment_source();
const char* upscale_vertex_source();
const char* upscale_fragment_source();
const char* overlay_vertex_source();
const char* overlay_fragment_source();
const char* sprite_vertex_source();
const char* sprite_fragment_source();

} // namespace app::render
