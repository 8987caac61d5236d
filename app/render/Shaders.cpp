// GLSL sources of the renderer and their build. Lighting is one pass: hemisphere ambient from sky and
// ground, the sun with its filtered shadow, up to four lamps, a sky reflection where the surface is shiny,
// then distance fog that melts into the sky's horizon.
#include "app/render/Shaders.h"

#include <vector>

namespace app::render {
namespace {

// Every value a fragment shader needs from the frame block comes to it as a flat varying written by the
// vertex shader: on Mesa's software rasteriser a read of a uniform costs about as much per pixel as several
// instructions, a flat varying almost nothing. For the same reason there are no loops and few branches in
// fragment code (both sides of a branch run under a mask); variants are chosen per frame instead. Varyings
// of shapes that lie flat in the screen's plane (the sky, sprites, the upscale: their corners share one
// depth) are interpolated without the perspective divide, which gives the same values for less work.
const char* kCommon = R"(
layout(std140) uniform Frame {
    mat4 view_proj;
    mat4 inv_view_proj;
    mat4 light_vp;
    vec4 camera_pos;
    vec4 sun_dir;
    vec4 sun_color;
    vec4 sky_top;
    vec4 sky_horizon;
    vec4 ground;
    vec4 amb_sky;
    vec4 amb_ground;
    vec4 cam_right;
    vec4 cam_up;
    vec4 light_count;
    vec4 light_pos[8];
    vec4 light_color[8];
    vec4 light_dir[8];
    vec4 view_rays;
    vec4 depth_map;
    vec4 shadow_shift;
};

float hash12(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}

// The sky seen along a direction, without the sun's disc: its colour overhead, paler at the horizon, a
// haze below it and a glow around the sun.
vec3 sky_color(vec3 d, vec3 top, vec3 horizon, vec3 sun_dir, vec3 sun_col) {
    float h = d.y;
    vec3 c = mix(horizon, top, sqrt(clamp(h, 0.0, 1.0)));
    c *= 1.0 - 0.25 * clamp(-h * 3.0, 0.0, 1.0);
    float s = max(dot(d, sun_dir), 0.0);
    float s2 = s * s, s6 = s2 * s2 * s2, s48 = s6 * s6;
    s48 *= s48;
    s48 *= s48;
    return c + sun_col * (s6 * 0.18 + s48 * 0.25);
}

// Close to 1 - exp(-(distance × density)²), from the squared distance and without the exponential.
float fog_amount(float dist2, float density) {
    float x2 = dist2 * density * density;
    return 1.0 - 1.0 / (1.0 + x2 + 0.5 * x2 * x2);
}
)";

// Places each corner with the instance matrix i_m0..i_m3 and works out its light. The normal is
// divided by the squared column lengths before the matrix multiplies it, which gives the inverse
// transpose's direction as long as the columns are perpendicular; 1e-10 guards a shape flattened
// to nothing. For a capsule with k = 0.5 and a_uvcap.z = 1, y 0.5 goes to 0.25 + 0.25 = 0.5 and y
// 0 to 0.25. A facade 10 wide gets floor(3.33) = 3 window columns, so v_cell.x runs 0..3. The
// slots in i_lamps must lie in 0..7, the size of the light arrays.
const char* kLitVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec3 a_uvcap;
layout(location = 3) in vec4 i_m0;
layout(location = 4) in vec4 i_m1;
layout(location = 5) in vec4 i_m2;
layout(location = 6) in vec4 i_m3;
layout(location = 7) in vec4 i_color;
layout(location = 8) in vec4 i_emission;
layout(location = 9) in vec4 i_lamps; // slots of the lamps that reach this shape

#if defined(GLASS) || defined(WATER)
#define SHINY
#endif
#if defined(SHINY) || LAMPS > 0
#define PIXEL_NORMAL
#endif

// Every smooth varying costs each pixel its interpolation, so there are as few as the look needs: the light
// of sky and sun is one sum unless the sun's shadow splits it, and the distance to the eye comes from the
// pixel's own window position unless the surface mirrors the sky.
#ifdef SHINY
out vec3 v_to_eye;
#else
flat out vec4 f_view;  // pixels to -1..1, tangents of the half view angles
flat out vec3 f_depth; // the eye distance of an orthographic view from the window depth
#endif
out vec4 v_amb; // ambient light (and the sun's without shadows); w: world height, for the street darkening
#ifdef SHADOWS
out vec3 v_sun; // the sun's light before its shadow
#endif
#ifdef PIXEL_NORMAL
out vec3 v_normal;
#endif
flat out vec4 v_color;
flat out vec4 v_emission; // w: how much this surface darkens near the street
flat out vec4 f_fog;      // horizon colour, fog density
#ifdef SHINY
flat out vec4 f_sun;  // towards the sun; w: lit window share
flat out vec4 f_sunc; // sun colour; w: window glow
flat out vec3 f_top;
#endif
#ifdef WATER
out vec2 v_ground_xz;
flat out float f_time;
flat out vec3 f_amb_sky;
flat out vec3 f_amb_ground;
#endif
#ifdef TEXTURED
out vec2 v_uv;
#endif
#ifdef SHADOWS
out vec3 v_shadow;
flat out vec2 f_shift; // where the covered square starts in the wrapped map
#endif
#ifdef FACADE
flat out vec4 f_win;  // x: lit window share, yzw: sky colour for the panes
flat out vec4 f_face; // x: wall (1) or roof/floor (0), y: tint, z: glow, w: height of the top floor
flat out vec2 f_hash; // where this face's windows start in the hash
out vec3 v_cell;      // xy: window grid coordinate (columns, floors), z: height from the ground
#endif
#if LAMPS > 0
out vec3 v_lamp[LAMPS];      // from the surface to the lamp
flat out vec4 f_lamp[LAMPS]; // colour × intensity, 1 / range²
flat out vec4 f_spot[LAMPS]; // direction, cos of the half cone (-2: all round)
#endif

void main() {
    mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
    vec3 p = a_pos;
    vec3 n = a_normal;
    // Capsules: the two half spheres move apart to the cylinder's ends; k is diameter / height.
    float k = i_emission.w;
    if (k > 0.0) {
        p.y = p.y * k + a_uvcap.z * 0.5 * (1.0 - k);
        n.y /= k;
    }
    vec4 w = m * vec4(p, 1.0);
    vec3 s2 = vec3(dot(i_m0.xyz, i_m0.xyz), dot(i_m1.xyz, i_m1.xyz), dot(i_m2.xyz, i_m2.xyz));
    vec3 wn = normalize(mat3(m) * (n / max(s2, vec3(1e-10))));
    // Lighting that changes slowly over a surface is worked out per corner, not per pixel.
    vec3 amb = mix(amb_ground.rgb, amb_sky.rgb, wn.y * 0.5 + 0.5);
    vec3 sun = sun_color.rgb * max(dot(wn, sun_dir.xyz), 0.0);
#ifdef SHADOWS
    v_amb = vec4(amb, w.y);
    v_sun = sun;
#else
    v_amb = vec4(amb + sun, w.y);
#endif
#ifdef PIXEL_NORMAL
    v_normal = wn;
#endif
#ifdef SHINY
    v_to_eye = camera_pos.xyz - w.xyz;
#else
    f_view = view_rays;
    f_depth = depth_map.xyz;
#endif
    v_color = i_color;
    v_emission = vec4(i_emission.rgb, 0.25 * (1.0 - abs(wn.y)));
    f_fog = sky_horizon;
#ifdef SHINY
    f_sun = vec4(sun_dir.xyz, sun_color.w);
    f_sunc = vec4(sun_color.rgb, ground.w);
    f_top = sky_top.rgb;
#endif
#ifdef WATER
    v_ground_xz = w.xz;
    f_time = camera_pos.w;
    f_amb_sky = amb_sky.rgb;
    f_amb_ground = amb_ground.rgb;
#endif
#ifdef TEXTURED
    v_uv = a_uvcap.xy;
#endif
#ifdef SHADOWS
    v_shadow = (light_vp * w).xyz * 0.5 + 0.5;
    f_shift = shadow_shift.xy;
#endif
#ifdef FACADE
    // The window grid of the face this corner belongs to; it is linear over the face, so it interpolates
    // exactly and the pixels only look up their cell.
    vec3 s = sqrt(s2);
    vec3 local = p * s;
    vec3 half_size = s * 0.5;
    float seed = hash12(i_m3.xz * 0.37 + i_m3.y);
    bool on_x = abs(a_normal.x) > 0.5;
    float width = 2.0 * (on_x ? half_size.z : half_size.x);
    float u = (on_x ? local.z : local.x) + 0.5 * width;
    float hgt = local.y + half_size.y;
    float cols = max(1.0, floor(width / 3.0));
    v_cell = vec3(u / width * cols, hgt / 3.4, hgt);
    float face = on_x ? (a_normal.x > 0.0 ? 1.0 : 2.0) : (a_normal.z > 0.0 ? 3.0 : 4.0);
    float wall = step(abs(a_normal.y), 0.5);
    float roof = step(0.5, a_normal.y);
    f_face = vec4(wall, (0.88 + 0.24 * seed) * (1.0 - 0.28 * roof), ground.w, 2.0 * half_size.y - 1.0);
    f_hash = vec2(seed * 113.0 + face * 17.0, face * 5.0);
    f_win = vec4(sun_color.w, mix(sky_horizon.rgb, sky_top.rgb, 0.5));
#endif
#if LAMPS > 0
    for (int i = 0; i < LAMPS; ++i) {
        int l = int(i_lamps[i] + 0.5);
        v_lamp[i] = light_pos[l].xyz - w.xyz;
        f_lamp[i] = vec4(light_color[l].rgb, 1.0 / max(light_pos[l].w * light_pos[l].w, 1e-6));
        f_spot[i] = light_dir[l];
    }
#endif
    gl_Position = view_proj * w;
}
)";

// Its inputs mirror kLitVertex's outputs, so the SHINY and PIXEL_NORMAL blocks that open both
// sources must change together. LAMPS has to be 0, 1, 2 or 4: lamps 2 and 3 are added as a pair,
// so 3 would index past the arrays. A lamp fades as (1 - d²/range²)², 0.5625 at half its range.
// Panes fill 0.6 × 0.56 = 0.336 of a cell, hence the 0.33 that replaces them far away. The final
// roll-off turns 1.0 into 0.8 + 0.2 / 2 = 0.9 and stays below 1 however bright the input.
const char* kLitFragment = R"(
#if defined(GLASS) || defined(WATER)
#define SHINY
#endif
#if defined(SHINY) || LAMPS > 0
#define PIXEL_NORMAL
#endif

#ifdef SHINY
in vec3 v_to_eye;
#else
flat in vec4 f_view;
flat in vec3 f_depth;
#endif
in vec4 v_amb;
#ifdef SHADOWS
in vec3 v_sun;
#endif
#ifdef PIXEL_NORMAL
in vec3 v_normal;
#endif
flat in vec4 v_color;
flat in vec4 v_emission;
flat in vec4 f_fog;
#ifdef SHINY
flat in vec4 f_sun;
flat in vec4 f_sunc;
flat in vec3 f_top;
#endif
#ifdef WATER
in vec2 v_ground_xz;
flat in float f_time;
flat in vec3 f_amb_sky;
flat in vec3 f_amb_ground;
#endif
#ifdef TEXTURED
in vec2 v_uv;
uniform sampler2D u_texture;
#endif
#ifdef SHADOWS
in vec3 v_shadow;
flat in vec2 f_shift;
uniform sampler2DShadow u_shadow;
#endif
#ifdef FACADE
flat in vec4 f_win;
flat in vec4 f_face;
flat in vec2 f_hash;
in vec3 v_cell;
#endif
#if LAMPS > 0
in vec3 v_lamp[LAMPS];
flat in vec4 f_lamp[LAMPS];
flat in vec4 f_spot[LAMPS];
#endif
out vec4 o_color;

#ifdef SHADOWS
float sun_shadow() {
    vec3 p = v_shadow;
    p.z -= 0.0008;
    // Fades out towards the border of the shadowed area instead of a hard line; lit outside it.
    vec2 edge = min(p.xy, 1.0 - p.xy);
    p.xy += f_shift; // the map is stored wrapped around
    float s = texture(u_shadow, p); // the sampler filters four texels: soft edges for one fetch
    return mix(1.0, s, clamp(min(edge.x, edge.y) * 12.0, 0.0, 1.0));
}
#endif

#if LAMPS > 0
vec3 lamp(int i, vec3 n) {
    vec3 d = v_lamp[i];
    float d2 = max(dot(d, d), 1e-6);
    vec3 l = d * inversesqrt(d2);
    float att = max(1.0 - d2 * f_lamp[i].w, 0.0);
    att *= att;
    float cone = f_spot[i].w;
    att *= smoothstep(cone, cone + 0.1, dot(-l, f_spot[i].xyz));
    return f_lamp[i].rgb * (att * (0.2 + 0.8 * max(dot(n, l), 0.0)));
}
#endif

float pow16(float x) {
    x *= x;
    x *= x;
    x *= x;
    return x * x;
}

void main() {
    vec3 base = v_color.rgb;
    float alpha = v_color.a;
#ifdef TEXTURED
    vec4 tex = texture(u_texture, v_uv);
    base *= tex.rgb;
    alpha *= tex.a;
#endif
    vec3 emit = v_emission.rgb;
#ifdef SHINY
    float dist2 = max(dot(v_to_eye, v_to_eye), 1e-8);
#else
    // The eye's distance from the depth along the view axis and the ray through this pixel.
    float depth = mix(1.0 / gl_FragCoord.w, f_depth.x + f_depth.y * gl_FragCoord.z, f_depth.z);
    vec3 ray = vec3((gl_FragCoord.xy * f_view.xy - 1.0) * f_view.zw, 1.0);
    float dist2 = max(depth * depth * dot(ray, ray), 1e-8);
#endif

#ifdef UNLIT
    vec3 col = base + emit;
#else
    vec3 amb = v_amb.rgb;
#ifdef SHADOWS
    vec3 sun = v_sun;
#else
    vec3 sun = vec3(0.0); // already in amb
#endif
#ifdef PIXEL_NORMAL
    vec3 n = v_normal;
#endif
    float specular = 0.0;
    float shine = 0.0; // 0: broad highlight (x^16), 1: tight (x^128)
    float reflectivity = 0.0;

#ifdef FACADE
    vec2 cell = v_cell.xy;
    float hgt = v_cell.z;
    float wall = f_face.x;
    vec2 id = floor(cell);
    vec2 f = cell - id;
    vec2 fw = fwidth(cell);
    vec2 in_x = step(vec2(0.2, f.x), vec2(f.x, 0.8));
    vec2 in_y = step(vec2(0.3, f.y), vec2(f.y, 0.86));
    float pane = in_x.x * in_x.y * in_y.x * in_y.y;
    // Far away the grid is finer than a pixel: its average instead of flicker.
    float far = clamp(max(fw.x, fw.y) * 2.5 - 0.6, 0.0, 1.0);
    float win = mix(pane, 0.33, far) * step(hgt, f_face.w) * wall;
    float r = hash12(id + f_hash);
    float lit = mix(step(r, f_win.x), f_win.x, far);
    float ledge = 1.0 - 0.18 * step(f.y, 0.07) * (1.0 - far) * wall;
    base *= f_face.y * ledge;
    // Panes: dark glass that mirrors a little of the sky, higher floors more (cheaper than a reflection).
    vec3 glass = mix(vec3(0.07, 0.09, 0.13), f_win.yzw, clamp(0.25 + hgt * 0.01, 0.25, 0.5));
    base = mix(base, glass, win);
    emit += win * lit * vec3(1.0, 0.8, 0.5) * f_face.z * (0.7 + 0.6 * fract(r * 7.0));
#endif

#ifdef WATER
    vec2 wp = v_ground_xz;
    float t = f_time;
    vec2 g = vec2(0.0);
    g += 0.25 * vec2(0.35, 0.10) * cos(dot(wp, vec2(0.35, 0.10)) + t * 1.3);
    g += 0.20 * vec2(-0.12, 0.42) * cos(dot(wp, vec2(-0.12, 0.42)) + t * 1.7);
    g += 0.07 * vec2(0.9, 0.7) * cos(dot(wp, vec2(0.9, 0.7)) + t * 2.9);
    g += 0.05 * vec2(-1.3, 0.9) * cos(dot(wp, vec2(-1.3, 0.9)) + t * 3.7);
    // Waves only on the top; the sides keep their normal.
    n = mix(n, normalize(vec3(-g.x, 1.0, -g.y)), step(0.5, n.y));
    amb = mix(f_amb_ground, f_amb_sky, n.y * 0.5 + 0.5);
    sun = f_sunc.rgb * max(dot(n, f_sun.xyz), 0.0);
    reflectivity = 0.25;
    specular = 1.2;
    shine = 1.0;
#endif

#ifdef GLASS
    reflectivity = 0.3;
    specular = 0.9;
    shine = 1.0;
#endif

    float sh = 1.0;
#ifdef SHADOWS
    sh = sun_shadow();
#endif
    // Walls darken a little towards the street.
    float low = clamp(1.0 - v_amb.w * 0.4, 0.0, 1.0);
    vec3 light = (amb + sun * sh) * (1.0 - v_emission.w * low * low);
#if LAMPS > 0
    light += lamp(0, n);
#endif
#if LAMPS > 1
    light += lamp(1, n);
#endif
#if LAMPS > 2
    light += lamp(2, n) + lamp(3, n);
#endif
    vec3 col = base * light;
#ifdef SHINY
    vec3 v = v_to_eye * inversesqrt(dist2);
    vec3 h = normalize(f_sun.xyz + v);
    float hl = pow16(max(dot(n, h), 0.0));
    float tight = hl * hl;
    tight *= tight;
    tight *= tight;
    col += f_sunc.rgb * (sh * specular * mix(hl, tight, shine));
    float e = 1.0 - max(dot(n, v), 0.0);
    float e2 = e * e;
    float fres = (reflectivity + (1.0 - reflectivity) * e2 * e2 * e) * step(0.001, reflectivity);
    col = mix(col, sky_color(reflect(-v, n), f_top, f_fog.rgb, f_sun.xyz, f_sunc.rgb), fres * 0.8);
    alpha = max(alpha, fres);
#endif
    col += emit;
#endif
    col = mix(col, f_fog.rgb, fog_amount(dist2, f_fog.w));
    // Bright light rolls off towards white instead of clipping flat.
    vec3 over = max(col - 0.8, 0.0);
    col = min(col, 0.8) + over / (1.0 + over * 5.0);
#if defined(GLASS) || defined(WATER)
    o_color = vec4(col, alpha);
#else
    o_color = vec4(col, 1.0);
#endif
}
)";

// Repeats the capsule stretch and instance transform of kLitVertex, and has to stay equal to them:
// if only one changes, a shape's shadow no longer fits the shape. The attribute locations are the
// same too (0, 2, 3 to 6 and 8), with the normal, colour and lamp slots left out because depth
// does not need them. The matrix is a plain uniform instead of light_vp from the frame block, so
// it can change between draws while the block stays as it is.
const char* kShadowVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 2) in vec3 a_uvcap;
layout(location = 3) in vec4 i_m0;
layout(location = 4) in vec4 i_m1;
layout(location = 5) in vec4 i_m2;
layout(location = 6) in vec4 i_m3;
layout(location = 8) in vec4 i_emission;
uniform mat4 u_caster_vp; // the sun's view onto one repeat of its wrapped map
void main() {
    vec3 p = a_pos;
    float k = i_emission.w;
    if (k > 0.0) p.y = p.y * k + a_uvcap.z * 0.5 * (1.0 - k);
    gl_Position = u_caster_vp * (mat4(i_m0, i_m1, i_m2, i_m3) * vec4(p, 1.0));
}
)";

// Writes no colour: the depth the rasteriser produces is the whole result of this pass. It needs
// no output variable, and discarding nothing leaves the early depth test possible.
const char* kShadowFragment = R"(
void main() {}
)";

// Needs no vertex attributes: vertex ids 0, 1 and 2 give (-1,-1), (3,-1) and (-1,3), one triangle
// that covers the screen without a diagonal seam. Depth is z / w = 1, the far plane, so a strict
// "less" test against a buffer cleared to 1 would reject it. The ray is the far point minus the
// near point, which also holds for an orthographic view, where all rays are parallel. f_disc
// carries two cosines packed into the w of sky_top and amb_sky: where the sun's disc starts and
// where it is full.
const char* kSkyVertex = R"(
noperspective out vec3 v_dir;
flat out vec3 f_top;
flat out vec3 f_horizon;
flat out vec3 f_sun;
flat out vec3 f_sunc;
flat out vec2 f_disc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    // The view ray through each corner; it is linear across the screen, so it interpolates exactly.
    vec4 a = inv_view_proj * vec4(p, 1.0, 1.0);
    vec4 b = inv_view_proj * vec4(p, -1.0, 1.0);
    v_dir = a.xyz / a.w - b.xyz / b.w;
    f_top = sky_top.rgb;
    f_horizon = sky_horizon.rgb;
    f_sun = sun_dir.xyz;
    f_sunc = sun_color.rgb;
    f_disc = vec2(sky_top.w, amb_sky.w);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The interpolated ray is not of unit length, so it is normalised before the dot product with the
// sun can be compared with the cosines in f_disc; f_disc.x must be below f_disc.y, as smoothstep
// is undefined otherwise. The dot product is clamped at 0 before the squarings because an even
// power would turn -1 into 1 and put a second glow opposite the sun. Eight squarings give the
// power 2^8 = 256: a dot product of 0.99 is already down to about 0.08.
const char* kSkyFragment = R"(
noperspective in vec3 v_dir;
flat in vec3 f_top;
flat in vec3 f_horizon;
flat in vec3 f_sun;
flat in vec3 f_sunc;
flat in vec2 f_disc;
out vec4 o_color;
void main() {
    vec3 d = normalize(v_dir);
    vec3 c = sky_color(d, f_top, f_horizon, f_sun, f_sunc);
    float s = dot(d, f_sun);
    float g = max(s, 0.0);
    g *= g;
    g *= g;
    g *= g;
    g *= g;
    g *= g;
    g *= g;
    g *= g;
    g *= g; // ^256: the glow around the disc
    c += f_sunc * (1.6 * smoothstep(f_disc.x, f_disc.y, s) + 0.35 * g);
    o_color = vec4(c, 1.0);
}
)";

// Sprites: kind 0 flame, 1 smoke, 2 droplet, 3 spark, 4 glow.
const char* kSpriteVertex = R"(
layout(location = 0) in vec4 i_pos_size;
layout(location = 1) in vec4 i_color;
layout(location = 2) in vec4 i_vel_seed;
// One program per kind (KIND is defined when it is built), so no pixel pays for the other kinds' branches.
const int u_kind = KIND;
noperspective out vec2 v_uv;
flat out vec4 v_color;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0;
    v_uv = corner;
    vec3 c = i_pos_size.xyz;
    float s = i_pos_size.w * 0.5;
    float t = camera_pos.w;
    float seed = i_vel_seed.w;
    vec4 col = i_color;
    vec3 right = cam_right.xyz;
    vec3 up = cam_up.xyz;
    if (u_kind == 0) {
        float fl = sin(t * 17.0 + seed * 40.0) * sin(t * 7.3 + seed * 13.0);
        s *= 0.9 + 0.25 * fl;
        col.rgb *= 0.85 + 0.35 * fl;
        float a = seed * 6.2831;
        vec2 cs = vec2(cos(a), sin(a));
        corner = vec2(corner.x * cs.x - corner.y * cs.y, corner.x * cs.y + corner.y * cs.x);
    } else if (u_kind == 1) {
        float a = seed * 6.2831 + t * 0.3;
        vec2 cs = vec2(cos(a), sin(a));
        corner = vec2(corner.x * cs.x - corner.y * cs.y, corner.x * cs.y + corner.y * cs.x);
    } else if (u_kind == 2) {
        vec3 vel = i_vel_seed.xyz;
        vec2 sv = vec2(dot(vel, right), dot(vel, up));
        float len = length(sv);
        if (len > 1e-3) {
            vec2 ax = sv / len;
            vec3 along = right * ax.x + up * ax.y;
            vec3 across = up * ax.x - right * ax.y;
            right = across * 0.5;
            up = along * (1.0 + len * 0.08);
        }
    } else if (u_kind == 3) {
        float tw = abs(sin(t * 11.0 + seed * 57.0));
        col.rgb *= 0.35 + 1.1 * tw * tw;
        s *= 0.7 + 0.5 * tw;
    }
    vec3 pos = c + (right * corner.x + up * corner.y) * s;
    v_color = col;
    gl_Position = view_proj * vec4(pos, 1.0);
}
)";

// v_uv is the corner before kSpriteVertex rotates it, so the pattern turns with the sprite. r
// falls from 1 in the middle to 0 on the unit circle and stays 0 in the quad's corners, which
// makes the sprite round. Kinds 0 to 3 fade through alpha. The last branch keeps a at 1 and fades
// the colour itself to black, so it suits blending that adds colour; ordinary alpha blending would
// show its dark square. KIND is a constant, so the compiler can drop the other branches.
const char* kSpriteFragment = R"(
noperspective in vec2 v_uv;
flat in vec4 v_color;
const int f_kind = KIND;
out vec4 o_color;
void main() {
    vec2 p = v_uv;
    float d2 = dot(p, p);
    float r = max(1.0 - d2, 0.0);
    vec3 c = v_color.rgb;
    float a;
    if (f_kind == 0) {
        // Many flames overlap: each adds a little, so a fire glows orange with a yellow heart, not white.
        a = r * r * 0.12;
        c = mix(c, vec3(1.0, 0.7, 0.25), r * r * 0.35);
    } else if (f_kind == 1) {
        a = r * 0.6;
    } else if (f_kind == 2) {
        a = r;
        c += r * r * 0.25;
    } else if (f_kind == 3) {
        float star = max(max(1.0 - abs(p.x) * 6.0, 0.0) * max(1.0 - abs(p.y), 0.0),
                         max(1.0 - abs(p.y) * 6.0, 0.0) * max(1.0 - abs(p.x), 0.0));
        a = max(r * r * r, star);
    } else {
        // A lamp's glow: a white-hot heart, a coloured halo and a thin flare streak across it.
        float halo = r * r * r;
        float heart = pow(r, 20.0);
        float streak = max(1.0 - abs(p.y) * 14.0, 0.0) * max(1.0 - abs(p.x), 0.0);
        c = c * (halo + 0.7 * streak) + vec3(0.95, 0.95, 1.0) * heart;
        a = 1.0;
    }
    o_color = vec4(c, v_color.a * a);
}
)";

// The same single triangle as the sky's, from three vertices without attributes. v_uv runs to 2 at
// the far corners, but the part inside the screen covers exactly 0..1: the corner (0,0) lands at
// (-1,-1) and the point (1,1) at the screen's top right.
const char* kUpscaleVertex = R"(
noperspective out vec2 v_uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Copies colour only and forces alpha to 1, so whatever alpha blended shapes left in the scaled
// picture does not reach the target. How smooth the enlarged picture looks depends on the filter
// set on the texture, not on this code.
const char* kUpscaleFragment = R"(
noperspective in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 o_color;
void main() {
    o_color = vec4(texture(u_texture, v_uv).rgb, 1.0);
}
)";

// Flames drawn at half the picture's resolution laid over it: a rectangle of the picture adds the smaller
// picture's light, filtered, and leaves the alpha channel as it was.
const char* kOverlayVertex = R"(
uniform vec4 u_rect; // corners in the picture, 0..1
noperspective out vec2 v_uv;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    v_uv = mix(u_rect.xy, u_rect.zw, corner);
    gl_Position = vec4(v_uv * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Alpha 0 is what keeps the picture's alpha unchanged when source and destination are added.
// kOverlayVertex uses one coordinate both for the place in the picture and for the lookup, so the
// smaller picture must span the same view from 0 to 1, whatever its resolution.
const char* kOverlayFragment = R"(
noperspective in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 o_color;
void main() {
    o_color = vec4(texture(u_texture, v_uv).rgb, 0.0);
}
)";

// Compiles one stage from several strings that GL joins in order, and returns 0 on failure with
// the driver's message in `log`. On success `log` is left alone and the caller owns the shader.
// Needs a current context.
GLuint compile(GLenum type, const std::vector<const char*>& parts, std::string& log) {
    GLuint s = glCreateShader(type);
    // The null length array tells GL that each part ends at its terminating zero, so the pointers
    // need to live only until this call returns: GL copies the source.
    glShaderSource(s, static_cast<GLsizei>(parts.size()), parts.data(), nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // A longer message is cut to fit the buffer. n counts the characters without the
        // terminating zero and starts at 0, so an empty log gives an empty string.
        char buf[4096];
        GLsizei n = 0;
        glGetShaderInfoLog(s, sizeof buf, &n, buf);
        log.assign(buf, static_cast<std::size_t>(n));
        // The failed shader is deleted here because the caller gets only 0 and could not free it.
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

// Builds and links one program variant. Both stages get the same `defines`, which keeps the
// varyings of a vertex and fragment pair in step, since their declarations hang on the same #if
// lines. Returns 0 with `error` set, prefixed by `name` and the failing step, and frees everything
// made so far; on success `error` is untouched and the caller owns the program. Needs a current
// context and leaves no program in use, so a caller in the middle of drawing must bind its own
// again.
GLuint build_program(const char* name, const std::string& defines, const char* vertex, const char* fragment,
                     std::string& error) {
    // #version has to come before everything else in a shader, and the defines before kCommon and
    // the stage's source, which test them. Several defines need a line break between them; the
    // last gets its own here.
    const std::string head = "#version 330 core\n" + defines + "\n";
    std::string log;
    // The strings count from 0, so a driver message that names a source string means the head by
    // 0, kCommon by 1 and the stage's own text by 2, with line numbers starting afresh in each.
    GLuint vs = compile(GL_VERTEX_SHADER, {head.c_str(), kCommon, vertex}, log);
    if (!vs) {
        error = std::string(name) + " vertex shader: " + log;
        return 0;
    }
    GLuint fs = compile(GL_FRAGMENT_SHADER, {head.c_str(), kCommon, fragment}, log);
    if (!fs) {
        // The vertex shader compiled but is not attached to any program yet, so it has to be freed
        // by hand on this way out.
        glDeleteShader(vs);
        error = std::string(name) + " fragment shader: " + log;
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion and live on until the program goes. Doing this
    // before the link check means both outcomes share it: on failure glDeleteProgram below
    // releases the shaders too.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[4096];
        GLsizei n = 0;
        glGetProgramInfoLog(p, sizeof buf, &n, buf);
        error = std::string(name) + " link: " + std::string(buf, static_cast<std::size_t>(n));
        glDeleteProgram(p);
        return 0;
    }
    // Ties the frame block to binding point 0, where the caller's uniform buffer must be bound.
    // The block holds only mat4 and vec4 members, so std140 adds no padding: 12 matrix columns, 11
    // vectors, 24 in the light arrays and 3 at the end make 50 × 16 = 800 bytes. A member added or
    // moved in kCommon has to be matched in the buffer's layout.
    GLuint block = glGetUniformBlockIndex(p, "Frame");
    if (block != GL_INVALID_INDEX) glUniformBlockBinding(p, block, 0);
    // glUniform1i writes to the program in use, so it has to be bound before its samplers are set.
    // The values are stored in the program and need no repeating at each draw.
    glUseProgram(p);
    // The location is -1 when a variant has no such sampler or the compiler removed it, as without
    // TEXTURED; then there is nothing to set. Textures for this sampler go on unit 0.
    if (GLint loc = glGetUniformLocation(p, "u_texture"); loc >= 0) glUniform1i(loc, 0);
    // The shadow map gets a unit of its own. Samplers start out at unit 0, and a sampler2D and a
    // sampler2DShadow pointing at the same unit make a draw fail with GL_INVALID_OPERATION.
    if (GLint loc = glGetUniformLocation(p, "u_shadow"); loc >= 0) glUniform1i(loc, 1);
    glUseProgram(0);
    return p;
}

// `defines` for this pair must give LAMPS a value, 0 included, because GLSL does not take an
// undefined name in #if as 0. SHADOWS, TEXTURED, FACADE, GLASS, WATER and UNLIT are tested only
// for being defined. SHADOWS needs a depth texture with comparison on unit 1, TEXTURED a colour
// texture on unit 0.
const char* lit_vertex_source() {
    return kLitVertex;
}
const char* lit_fragment_source() {
    return kLitFragment;
}
// build_program does not set u_caster_vp; until the caller does, it is all zeros and every corner
// collapses to one point.
const char* shadow_vertex_source() {
    return kShadowVertex;
}
const char* shadow_fragment_source() {
    return kShadowFragment;
}
// Draw with three vertices and no attributes; all it needs comes from the frame block.
const char* sky_vertex_source() {
    return kSkyVertex;
}
const char* sky_fragment_source() {
    return kSkyFragment;
}
const char* upscale_vertex_source() {
    return kUpscaleVertex;
}
const char* upscale_fragment_source() {
    return kUpscaleFragment;
}
// u_rect has to be set by the caller, as the lower left corner in xy and the upper right in zw.
// Vertex ids 0 to 3 run left to right, bottom row first, which is the order of a triangle strip.
const char* overlay_vertex_source() {
    return kOverlayVertex;
}
const char* overlay_fragment_source() {
    return kOverlayFragment;
}
// `defines` must set KIND, 0 to 4, for this pair. The attributes advance once per sprite while
// gl_VertexID runs 0 to 3 for the corners, so it is drawn as an instanced triangle strip of four
// vertices.
const char* sprite_vertex_source() {
    return kSpriteVertex;
}
const char* sprite_fragment_source() {
    return kSpriteFragment;
}

} // namespace app::render
