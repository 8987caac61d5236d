// The world renderer. Each frame: walk the scenes once (world matrices built on the way down, inactive
// subtrees skipped), cull shapes by the view, batch them by mesh and surface look into one instance buffer,
// bring the sun's shadow map up to date (it is kept between frames: only the cells that the camera's move
// uncovered and those under casters that moved are drawn again), then one lit pass front to back, the sky
// behind it, water and glass, particles and glows (at the highest level the flames at half resolution, laid
// over the picture); at a render scale below 1 the picture is drawn smaller and stretched onto the target.
#include "app/render/Renderer.h"

#include "app/render/GlState.h"
#include "app/render/Shaders.h"
#include "app/render/ShadowCache.h"
#include "app/render/UnitMeshes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/looks/Camera.h"
#include "engine/looks/LensFlare.h"
#include "engine/looks/Light.h"
#include "engine/looks/Shape.h"
#include "engine/physics/ParticleSystem.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#ifdef __linux__
#include <dirent.h>
#include <sched.h>
#endif

namespace app::render {

const QualityLevel& quality_level(int level) {
    // Render scale, shadow map side and particle share per level, measured with bench/bench_render on Mesa's
    // software renderer (two threads, 1280 × 720, the city with fifty cars, a burning site and the jet on).
    // There the pixels' shading is most of the cost: drawing 60 % of the width and height and stretching the
    // picture back costs about half of drawing every pixel, and the sun's shadow adds a third to a half
    // again, so the default goes without it. Nearly all of that is its look-up in every shadowed pixel (one
    // filtered fetch): its map is kept between frames and only what moves is drawn into
    // it again, and shapes beyond the shadowed square skip the look-up. Mesa rasterises the draws only once
    // they are all submitted (at the stretch) while the game's thread waits, so the walk and the vertex work
    // count in full: at the default level a frame is roughly a quarter submission, half the world's pixels
    // and a quarter the stretch onto the window.
    static const QualityLevel kLevels[kQualityLevels] = {
        {"Lowest", 0.45f, 0, 0.15f, false},   {"Low", 0.5f, 0, 0.2f, false},
        {"Medium", 0.55f, 0, 0.25f, false},   {"High", 0.6f, 0, 0.3f, false},
        {"Higher", 0.85f, 1024, 0.6f, false}, {"Best", 1.0f, 2048, 1.0f, true},
    };
    return kLevels[std::clamp(level, 0, kQualityLevels - 1)];
}

namespace {

using engine::Color;
using engine::Mat4;
using Mat3 = glm::mat3;
using engine::Vec3;
using engine::Vec4;

struct Instance {
    float m[16];
    float color[4];
    float emission[4]; // rgb: emitted light; w: capsule diameter / height (0 for other kinds)
    float lamps[4];    // the frame's lamps that reach this shape, as slots of the frame block
};
static_assert(sizeof(Instance) == 112);

struct Sprite {
    float pos_size[4];
    float color[4];
    float vel_seed[4];
};
static_assert(sizeof(Sprite) == 48);

enum SpriteKind { kFlame, kSmoke, kDroplet, kSpark, kGlow, kSpriteKinds };

// The lit programs come without the sun's shadow and with it: its look-up is one fetch that the sampler
// filters over four texels, soft edges for the price of one tap (four taps cost the highest level a
// sixth of its frame on the software rasteriser, and its 2048 map keeps the single tap's edges fine).
constexpr int kShadowVariants = 2;
int shadow_variant(const QualityLevel& q) {
    return q.shadow_size > 0 ? 1 : 0;
}

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
};

// One shape seen this frame, before culling and batching.
struct ShapeItem {
    Instance inst;
    Vec3 centre;
    float radius;
    int mesh;
    Look look;
    GLuint texture;
    const void* key; // the shape, to follow it from frame to frame in the sun's map
};

// A region of the sun's map drawn again this frame, with the casters that reach into it.
struct ShadowPiece {
    TilePiece piece;
    std::uint32_t first[kMeshSlots]; // into the frame's caster list, mesh slot by mesh slot
    std::uint32_t count[kMeshSlots];
};

// Shapes that share a mesh, a surface look and a texture: one instanced draw.
struct Batch {
    int mesh = 0;
    Look look = Look::Opaque;
    GLuint texture = 0;
    int lamps = 0;     // program variant: 0, 1, 2 or 4 lamps
    bool late = false; // very large shapes (the ground) after the rest, so they shade fewer hidden pixels
    bool unshadowed = false; // wholly outside the sun's shadowed square: lit without looking the shadow up
    std::vector<std::pair<float, std::uint32_t>> order; // sort key, shape item index
    GLuint first = 0;                                   // its first instance in the frame's buffer
};

struct SystemInfo {
    engine::Ref<engine::ParticleSystem> ref;
    int peak = 0; // the largest budget seen: flames shrink as water lowers it
    float seed = 0.0f;
    std::uint64_t seen = 0;
};

// A glow that eases on and off (LensFlare::fade_seconds): how lit it is shown, as of which game time.
struct FlareFade {
    float level = 0.0f;
    double time = 0.0;
    std::uint64_t seen = 0;
};

struct TextureEntry {
    std::weak_ptr<engine::Texture> ref;
    GLuint name = 0;
};

struct Lamp {
    float score;
    float pos[4];
    float color[4];
    float dir[4];
};

struct Plane {
    Vec3 n;
    float d;
};

// Height below which flat layers lie on the ground (the city's roads and pavements top out at 0.15 m).
constexpr float kGroundLayers = 0.16f;

// Mesa's software rasteriser shades each frame on its own threads ("llvmpipe-0", "llvmpipe-1", ...) while the
// game's thread waits. When the game may use no more cores than there are such threads, the scheduler at
// times leaves two of them on one core for many frames, and those frames take twice as long: then each
// thread gets a core of its own. With cores to spare the scheduler is left alone. Returns the threads placed.
int spread_rasteriser_threads() {
#ifdef __linux__
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 0;
    std::vector<int> cores;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &allowed)) cores.push_back(c);
    std::vector<pid_t> threads;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(dir)) {
            if (e->d_name[0] == '.') continue;
            std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
            std::string name;
            if (std::getline(comm, name) && name.rfind("llvmpipe-", 0) == 0)
                threads.push_back(static_cast<pid_t>(std::atoi(e->d_name)));
        }
        closedir(dir);
    }
    if (threads.size() < 2 || cores.empty() || threads.size() < cores.size()) return 0;
    std::sort(threads.begin(), threads.end());
    int placed = 0;
    for (std::size_t i = 0; i < threads.size(); ++i) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cores[i % cores.size()], &one);
        if (sched_setaffinity(threads[i], sizeof one, &one) == 0) ++placed;
    }
    return placed;
#else
    return 0;
#endif
}

void to_floats(const Mat4& m, float* out) {
    std::memcpy(out, glm::value_ptr(m), sizeof(float) * 16);
}

void set4(float* out, float x, float y, float z, float w) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}

Look look_of(engine::Material::Surface s) {
    switch (s) {
    case engine::Material::Surface::Glass:
        return Look::Glass;
    case engine::Material::Surface::Water:
        return Look::Water;
    case engine::Material::Surface::Facade:
        return Look::Facade;
    case engine::Material::Surface::Unlit:
        return Look::Unlit;
    case engine::Material::Surface::Opaque:
        break;
    }
    return Look::Opaque;
}

bool blended(Look l) {
    return l == Look::Glass || l == Look::Water;
}

Mat4 trs(const engine::Transform& t) {
    Mat4 m = glm::mat4_cast(t.local_rotation());
    const Vec3& s = t.local_scale();
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(t.local_position(), 1.0f);
    return m;
}

// Readying one program: a lit look with or without a texture and with a lamp variant, the sky, a sprite
// kind, the upscale or the shadow caster.
struct WarmStep {
    enum Kind { Lit, Sky, Sprite, Upscale, Shadow };
    Kind kind = Lit;
    Look look = Look::Opaque;
    bool textured = false;
    int lamps = 0; // lamp variant: 0, 1, 2 or 4 lamps
    int sprite = 0;
};

// The warm-up order: what the menu's first frame draws (the showroom's lamps light the vehicle and its
// glass; the headlights glow), then the city's untextured looks, the particles, the shadow caster and the
// textured looks (the adverts). Unlit shapes take no lamps.
const std::vector<WarmStep>& warm_order() {
    static const std::vector<WarmStep> order = [] {
        std::vector<WarmStep> o;
        auto lit = [&o](Look look, bool textured, int lamps) {
            for (const WarmStep& s : o)
                if (s.kind == WarmStep::Lit && s.look == look && s.textured == textured && s.lamps == lamps)
                    return;
            o.push_back({WarmStep::Lit, look, textured, lamps, 0});
        };
        lit(Look::Opaque, false, 3);
        lit(Look::Opaque, false, 2);
        lit(Look::Glass, false, 3);
        lit(Look::Unlit, false, 0);
        o.push_back({WarmStep::Sky, Look::Opaque, false, 0, 0});
        o.push_back({WarmStep::Upscale, Look::Opaque, false, 0, 0});
        o.push_back({WarmStep::Sprite, Look::Opaque, false, 0, kGlow});
        for (bool textured : {false, true}) {
            for (Look look : {Look::Opaque, Look::Facade, Look::Water, Look::Glass})
                for (int lamps : {3, 2, 1, 0})
                    lit(look, textured, lamps);
            lit(Look::Unlit, textured, 0);
            if (textured) break;
            for (int k : {kFlame, kSmoke, kDroplet, kSpark})
                o.push_back({WarmStep::Sprite, Look::Opaque, false, 0, k});
            o.push_back({WarmStep::Shadow, Look::Opaque, false, 0, 0});
        }
        return o;
    }();
    return order;
}

} // namespace

bool WarmupProgress::begin(int step) {
    std::lock_guard lock(mutex_);
    if (step < static_cast<int>(taken_.size()) && taken_[static_cast<std::size_t>(step)]) return false;
    current_ = step;
    return true;
}

void WarmupProgress::advance() {
    {
        std::lock_guard lock(mutex_);
        ++done_;
        current_ = -1;
    }
    changed_.notify_all();
}

void WarmupProgress::finish() {
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
        current_ = -1;
    }
    changed_.notify_all();
}

bool WarmupProgress::wait_or_take(int step, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    if (done_ > step) return true;
    if (finished_) return false;
    if (current_ == step) {
        changed_.wait_for(lock, limit, [&] { return done_ > step || finished_; });
        return done_ > step;
    }
    if (static_cast<int>(taken_.size()) <= step) taken_.resize(static_cast<std::size_t>(step) + 1, 0);
    taken_[static_cast<std::size_t>(step)] = 1;
    return false;
}

int WarmupProgress::done() const {
    std::lock_guard lock(mutex_);
    return done_;
}

bool WarmupProgress::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

struct Renderer::Impl {
    bool ready = false;
    int quality = kDefaultQuality;
    RenderStats stats;
    GlState gl;
    std::uint64_t frame_no = 0;

    GpuMesh meshes[kMeshSlots];
    // [look][no shadow, the sun's shadow][textured][lamps: 0, 1, 2, 4]
    GLuint lit[kLooks][kShadowVariants][2][4] = {};
    std::string failed; // a program that would not build, said once
    // Steps of the warm-up order drawn in this context, per shadow variant; where each program is in it.
    std::vector<char> readied[kShadowVariants];
    int lit_step[kLooks][2][4] = {};
    int sprite_step[kSpriteKinds] = {};
    int sky_step = 0, upscale_step = 0;
    int frame_variant = 0; // the shadow variant of the frame being drawn
    bool quiet = false;    // a warm-up's renderer: logs nothing, leaves the rasteriser's threads alone
    std::shared_ptr<WarmupProgress> warmup; // in another thread, of warmup_variant's programs
    int warmup_variant = -1;
    // Draws name their first instance instead of moving the attribute pointers (ARB_base_instance): Mesa
    // lays out the vertex fetch of a vertex array whose pointers changed after a draw differently, and the
    // software rasteriser then compiles every program's vertex code a second time for that layout, which
    // the warm-up (and the shader cache) never saw.
    bool base_instance = false;
    GLuint warm_tex = 0; // a small texture with the filtering of the shapes' textures
    GLuint shadow_prog = 0, sky_prog = 0, upscale_prog = 0, overlay_prog = 0;
    GLint overlay_rect_loc = -1; // the overlay's rectangle in the picture
    GLint shadow_vp_loc = -1;    // the caster program's projection: one repeat of the wrapped map
    GLuint sprite_prog[kSpriteKinds] = {};
    GLuint frame_ubo = 0;
    GLuint instance_vbo = 0;
    GLsizeiptr instance_capacity = 0;
    GLuint sprite_vbo = 0, sprite_vao = 0;
    GLsizeiptr sprite_capacity = 0;
    GLuint empty_vao = 0;
    GLuint white_tex = 0;
    GLuint shadow_fbo = 0, shadow_tex = 0;
    int shadow_size = 0;
    GLuint scene_fbo = 0, scene_color = 0, scene_depth = 0; // colour is a texture, stretched by a draw
    int scene_w = 0, scene_h = 0;
    // Flames at half resolution: their light, over a copy of the world's depth.
    GLuint flame_fbo = 0, flame_color = 0, flame_depth = 0;
    int flame_w = 0, flame_h = 0;
    GLenum flame_depth_format = 0;
    bool flames_full = false; // the world's depth could not be copied: flames at full resolution
    int flames_readied = 0;   // steps of the half-resolution pass drawn ahead of the first flames
    std::vector<TexelRect> flame_cells, flame_pieces; // what the flames cover, in the smaller picture

    // Per-frame lists; cleared, never freed, so a steady frame allocates nothing.
    std::vector<ShapeItem> shapes;
    std::vector<Batch> batches;
    std::vector<std::pair<float, std::uint32_t>> opaque_order; // nearest shape's key, batch
    std::vector<std::uint32_t> casters;                        // shapes that cast the sun's shadow
    std::vector<ShadowPiece> shadow_pieces;
    std::vector<std::uint32_t> shadow_list; // casters of each piece, uploaded first
    std::vector<TexelRect> shadow_dirty;
    std::vector<TexelRect> caster_cells;                  // grid cells under each caster
    std::vector<std::uint32_t> piece_casters[kMeshSlots]; // scratch: one piece's casters by mesh slot

    // The sun's map is kept from frame to frame (ShadowCache.h): what it holds and in which frame of the sun.
    struct ShadowKeep {
        bool valid = false;
        Mat4 light_view{1.0f};
        float texel = 0.0f;
        float depth_centre = 0.0f; // the map's depths are centred on this distance along the sun
        TexelRect window;          // the grid cells it holds
    } keep;
    CasterTracker tracker;
    std::vector<Instance> upload;
    std::vector<Sprite> sprites[kSpriteKinds];
    GLuint sprite_first[kSpriteKinds] = {};
    std::vector<Lamp> lamps;
    std::vector<std::pair<const engine::ParticleSystem*, Mat4>> systems_seen;
    struct Flare {
        Vec3 pos;
        Color color;
        float brightness;
        float level; // 0..1: how far a fading glow is lit
    };
    std::vector<Flare> flares;
    std::unordered_map<std::uint64_t, FlareFade> flare_fades; // by the flare's instance id
    double game_time = 0.0;                                   // of this frame, for the fades

    // Caches keyed by runtime handles, dropped once the handle is empty.
    std::unordered_map<const engine::ParticleSystem*, SystemInfo> systems;
    std::unordered_map<const engine::Texture*, TextureEntry> textures;

    // The sun found this frame.
    bool has_sun = false;
    float sun_intensity = 0.0f;
    Vec3 sun_to = Vec3(0, 1, 0);
    Color sun_color;

    // View of this frame.
    Plane planes[6];
    Vec3 cam_pos{0.0f};
    float cull_px = 0.0f; // pixels per metre at one metre distance
    float fog_density = 0.0025f;
    float fog_cull = 1000.0f;
    FrameBlock block{};

    bool init(std::string& error);
    GLuint program_for(Look look, int variant, bool textured, int lamp_variant, std::string& error);
    GLuint sprite_program(int kind, std::string& error);
    void release();

    // What the passes of one frame share: the camera's view, the picture's sizes, the sun's shadow frame.
    struct FrameView {
        engine::Camera* cam = nullptr;
        int width = 0, height = 0;  // the picture asked for
        int draw_w = 0, draw_h = 0; // the picture drawn, smaller at a reduced render scale
        GLint target = 0;           // the framebuffer the picture ends in
        float aspect = 1.0f, near_clip = 0.1f, far_clip = 1000.0f, fov = 1.0f;
        Mat4 vp{1.0f};
        engine::Quat cam_rot = engine::Quat(1.0f, 0.0f, 0.0f, 0.0f);
        Vec3 cam_fwd{0.0f, 0.0f, 1.0f};
        bool shadows = false;
        Mat4 light_view{1.0f}, light_vp{1.0f};
        float shadow_half = 42.0f; // metres: sharp near the car, faded out beyond
        float shadow_texel = 0.0f; // metres
        TexelRect shadow_window;   // grid cells the map covers this frame
        bool shadow_rebuild = false;
        int variant = 0; // the lit programs' shadow variant (shadow_variant)
        bool scaled = false;
    };
    // One frame, in the order draw runs them: the view; gather the looks (keeping the nearest lamps); the
    // sun's shadow frame; cull and batch; the frame block; then the passes: shadow, opaque with the sky,
    // transparent, particles, and the upscale into the target.
    void draw(engine::Runtime& rt, int width, int height);
    void set_view(FrameView& v, const QualityLevel& q);
    void gather(engine::Runtime& rt, const QualityLevel& q);
    void place_shadow(FrameView& v, const QualityLevel& q);
    void cull_and_batch(const FrameView& v);
    void plan_shadow(const FrameView& v);
    void forget_shadow();
    Mat4 tile_projection(const FrameView& v, const TilePiece& p) const;
    void write_frame_block(engine::Runtime& rt, const FrameView& v, const QualityLevel& q);
    void shadow_pass(const FrameView& v);
    void opaque_pass(const FrameView& v);
    void transparent_pass(int variant);
    void particle_pass(const FrameView& v, const QualityLevel& q);
    bool half_res_flames(const FrameView& v);
    GLenum world_depth_format(GLuint framebuffer) const;
    bool ensure_flame_target(GLuint world, int fw, int fh);
    void ready_flames(const FrameView& v);
    void upscale(const FrameView& v);

    void walk(engine::GameObject& g, const Mat4& parent);
    void add_flare(const engine::LensFlare& f, const Mat4& world, bool on);
    void before_first_draw(int step, int variant);
    void ready_ahead(int variant);
    bool readies(const WarmStep& s) const;
    int unready(int variant) const;
    void warm_step(const WarmStep& s, int variant);
    void warm_up(int width, int height, WarmupProgress& progress, const std::atomic<bool>& stop);
    void add_shape(const engine::Shape& s, const Mat4& world);
    void add_light(const engine::Light& l, const Mat4& world);
    void add_particles(const engine::ParticleSystem& ps);
    GLuint texture_of(const std::shared_ptr<engine::Texture>& t);
    Batch& batch_for(int mesh, Look look, GLuint texture, int lamps, bool late, bool unshadowed);
    int lamps_reaching(ShapeItem& s) const;
    bool visible(const Vec3& c, float r) const;
    bool out_of_sight(const Vec3& c, float r, float dist) const;
    bool cull_early = false; // no shadow casters needed: shapes out of sight are dropped as they are met
    bool software = false;   // Mesa's software rasteriser
    void ensure_shadow_map(int size);
    void ensure_scene_target(int w, int h);
    void size_target(GLuint& fbo, GLuint& color, GLuint& depth, GLenum depth_format, int w, int h);
    void upload_instances();
    void upload_sprites();
    void draw_instances(int mesh, GLuint first, GLsizei count);
    void draw_sprite_instances(GLuint first, GLsizei count);
    void draw_batch(const Batch& b, int variant);
    void draw_sprites(int kind, Blend blend);
    void prune_caches();
};

GLuint Renderer::Impl::program_for(Look look, int variant, bool textured, int lamps, std::string& error) {
    GLuint& p = lit[static_cast<int>(look)][variant][textured ? 1 : 0][lamps];
    if (p) return p;
    static const char* kDefines[kLooks] = {"", "#define GLASS", "#define WATER", "#define FACADE",
                                           "#define UNLIT"};
    std::string defines = kDefines[static_cast<int>(look)];
    static const int kLampCounts[4] = {0, 1, 2, 4};
    if (textured) defines += "\n#define TEXTURED";
    if (variant > 0) defines += "\n#define SHADOWS";
    defines += "\n#define LAMPS " + std::to_string(kLampCounts[lamps]);
    p = build_program("lit", defines, lit_vertex_source(), lit_fragment_source(), error);
    return p;
}

GLuint Renderer::Impl::sprite_program(int kind, std::string& error) {
    GLuint& p = sprite_prog[kind];
    if (!p)
        p = build_program("sprite", "#define KIND " + std::to_string(kind), sprite_vertex_source(),
                          sprite_fragment_source(), error);
    return p;
}

bool Renderer::Impl::init(std::string& error) {
    const int version = epoxy_gl_version();
    if (version < 33) {
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        error = "OpenGL 3.3 core is needed, but the driver (" + std::string(renderer ? renderer : "unknown") +
                ") offers " + std::to_string(version / 10) + "." + std::to_string(version % 10) +
                "; to use software rendering run with LIBGL_ALWAYS_SOFTWARE=1";
        return false;
    }
    const char* renderer_name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    software =
        renderer_name && (std::strstr(renderer_name, "llvmpipe") || std::strstr(renderer_name, "softpipe"));
    if (software && !quiet && std::strstr(renderer_name, "llvmpipe"))
        if (const int placed = spread_rasteriser_threads(); placed > 0)
            engine::log("renderer: " + std::to_string(placed) + " rasteriser threads, one core each");
    // The lit programs are built at their first use (a shape or the warm-up): each look, lamp count and
    // shadow filter is a variant, and building all of them before the first frame kept the menu waiting.
    // The one lit program built here, the most common, tells whether the lit source builds on this driver.
    if (!program_for(Look::Opaque, 0, false, 3, error)) return false;
    shadow_prog = build_program("shadow", "", shadow_vertex_source(), shadow_fragment_source(), error);
    sky_prog = build_program("sky", "", sky_vertex_source(), sky_fragment_source(), error);
    // Sprite programs too wait for their first use.
    if (!sprite_program(kGlow, error)) return false;
    upscale_prog = build_program("upscale", "", upscale_vertex_source(), upscale_fragment_source(), error);
    overlay_prog = build_program("overlay", "", overlay_vertex_source(), overlay_fragment_source(), error);
    if (!shadow_prog || !sky_prog || !upscale_prog || !overlay_prog) return false;
    shadow_vp_loc = glGetUniformLocation(shadow_prog, "u_caster_vp");
    overlay_rect_loc = glGetUniformLocation(overlay_prog, "u_rect");
    const std::vector<WarmStep>& order = warm_order();
    for (auto& look : lit_step)
        for (auto& textured : look)
            for (int& step : textured)
                step = -1;
    for (int i = 0; i < static_cast<int>(order.size()); ++i) {
        const WarmStep& s = order[static_cast<std::size_t>(i)];
        if (s.kind == WarmStep::Lit) lit_step[static_cast<int>(s.look)][s.textured ? 1 : 0][s.lamps] = i;
        if (s.kind == WarmStep::Sprite) sprite_step[s.sprite] = i;
        if (s.kind == WarmStep::Sky) sky_step = i;
        if (s.kind == WarmStep::Upscale) upscale_step = i;
    }
    for (auto& r : readied)
        r.assign(order.size(), 0);

    base_instance = epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_base_instance");
    // The instance and sprite buffers start with room for a busy frame, all zeros: their first entry stays
    // an instance (and a sprite) of no size, which the warm-up's draws use.
    instance_capacity = 64 * 1024;
    sprite_capacity = 64 * 1024;
    const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(instance_capacity), 0);
    glGenBuffers(1, &instance_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
    glBufferData(GL_ARRAY_BUFFER, instance_capacity, zeros.data(), GL_STREAM_DRAW);
    glGenBuffers(1, &sprite_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, sprite_vbo);
    glBufferData(GL_ARRAY_BUFFER, sprite_capacity, zeros.data(), GL_STREAM_DRAW);
    for (int k = 0; k < kMeshSlots; ++k) {
        MeshData d = k < kMeshKinds ? make_unit_mesh(k) : make_unit_mesh(k == 5 ? 1 : k == 6 ? 2 : 4, true);
        GpuMesh& m = meshes[k];
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(MeshVertex)),
                     d.vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(d.indices.size() * sizeof(std::uint16_t)), d.indices.data(),
                     GL_STATIC_DRAW);
        const GLsizei stride = sizeof(MeshVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
        glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
        for (GLuint loc = 3; loc <= 9; ++loc) {
            glEnableVertexAttribArray(loc);
            glVertexAttribDivisor(loc, 1);
            glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(static_cast<GLintptr>((loc - 3) * 16)));
        }
        m.count = static_cast<GLsizei>(d.indices.size());
    }
    glGenVertexArrays(1, &sprite_vao);
    glBindVertexArray(sprite_vao);
    glBindBuffer(GL_ARRAY_BUFFER, sprite_vbo);
    for (GLuint loc = 0; loc <= 2; ++loc) {
        glEnableVertexAttribArray(loc);
        glVertexAttribDivisor(loc, 1);
        glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, sizeof(Sprite),
                              reinterpret_cast<void*>(static_cast<GLintptr>(loc * 16)));
    }
    glGenVertexArrays(1, &empty_vao);
    glBindVertexArray(0);

    glGenBuffers(1, &frame_ubo);
    glBindBuffer(GL_UNIFORM_BUFFER, frame_ubo);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameBlock), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_tex);
    glBindTexture(GL_TEXTURE_2D, white_tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const std::uint8_t grey[16] = {128, 128, 128, 255, 128, 128, 128, 255,
                                   128, 128, 128, 255, 128, 128, 128, 255};
    glGenTextures(1, &warm_tex);
    glBindTexture(GL_TEXTURE_2D, warm_tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, grey);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);

    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(e) + " while setting up the renderer";
        return false;
    }
    ready = true;
    return true;
}

void Renderer::Impl::release() {
    if (!ready) return;
    for (auto& look : lit)
        for (auto& variant : look)
            for (auto& textured : variant)
                for (GLuint& p : textured) {
                    if (p) glDeleteProgram(p);
                    p = 0;
                }
    glDeleteProgram(shadow_prog);
    glDeleteProgram(sky_prog);
    for (GLuint& p : sprite_prog) {
        if (p) glDeleteProgram(p);
        p = 0;
    }
    glDeleteProgram(upscale_prog);
    glDeleteProgram(overlay_prog);
    for (GpuMesh& m : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    glDeleteBuffers(1, &instance_vbo);
    for (auto& r : readied)
        r.clear();
    glDeleteBuffers(1, &sprite_vbo);
    glDeleteVertexArrays(1, &sprite_vao);
    glDeleteVertexArrays(1, &empty_vao);
    glDeleteBuffers(1, &frame_ubo);
    glDeleteTextures(1, &white_tex);
    glDeleteTextures(1, &warm_tex);
    warm_tex = 0;
    for (auto& [key, t] : textures)
        glDeleteTextures(1, &t.name);
    if (shadow_fbo) glDeleteFramebuffers(1, &shadow_fbo);
    if (shadow_tex) glDeleteTextures(1, &shadow_tex);
    if (scene_fbo) glDeleteFramebuffers(1, &scene_fbo);
    if (scene_color) glDeleteTextures(1, &scene_color);
    if (scene_depth) glDeleteRenderbuffers(1, &scene_depth);
    if (flame_fbo) glDeleteFramebuffers(1, &flame_fbo);
    if (flame_color) glDeleteTextures(1, &flame_color);
    if (flame_depth) glDeleteRenderbuffers(1, &flame_depth);
    shadow_fbo = shadow_tex = scene_fbo = scene_color = scene_depth = 0;
    flame_fbo = flame_color = flame_depth = 0;
    shadow_size = scene_w = scene_h = flame_w = flame_h = 0;
    flame_depth_format = 0;
    flames_full = false;
    flames_readied = 0;
    forget_shadow();
    ready = false;
}

GLuint Renderer::Impl::texture_of(const std::shared_ptr<engine::Texture>& t) {
    if (!t || !t->valid()) return white_tex;
    auto it = textures.find(t.get());
    if (it != textures.end() && it->second.ref.lock() == t) return it->second.name;
    if (it != textures.end()) { // a new texture at the address of a dropped one
        glDeleteTextures(1, &it->second.name);
        textures.erase(it);
    }
    TextureEntry e;
    e.ref = t;
    glGenTextures(1, &e.name);
    glBindTexture(GL_TEXTURE_2D, e.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t->rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    gl.forget();
    textures.emplace(t.get(), e);
    return e.name;
}

void Renderer::Impl::prune_caches() {
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.ref.expired()) {
            glDeleteTextures(1, &it->second.name);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(flare_fades, [&](const auto& e) { return frame_no - e.second.seen > 2; });
    for (auto it = systems.begin(); it != systems.end();) {
        if (!it->second.ref || frame_no - it->second.seen > 600)
            it = systems.erase(it);
        else
            ++it;
    }
    // Batches of textures that went away.
    std::erase_if(batches, [&](const Batch& b) {
        if (b.texture == white_tex) return false;
        return std::none_of(textures.begin(), textures.end(),
                            [&](auto& e) { return e.second.name == b.texture; });
    });
}

Batch& Renderer::Impl::batch_for(int mesh, Look look, GLuint texture, int lamp_variant, bool late,
                                 bool unshadowed) {
    auto same = [&](const Batch& b) {
        return b.mesh == mesh && b.look == look && b.texture == texture && b.lamps == lamp_variant &&
               b.late == late && b.unshadowed == unshadowed;
    };
    for (Batch& b : batches)
        if (same(b)) return b;
    Batch b;
    b.mesh = mesh;
    b.look = look;
    b.texture = texture;
    b.lamps = lamp_variant;
    b.late = late;
    b.unshadowed = unshadowed;
    batches.push_back(std::move(b));
    // Draw order: opaque looks first (smaller shapes before the very large), then water, then glass.
    std::stable_sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& c) {
        auto rank = [](const Batch& x) {
            int r = x.look == Look::Water ? 4 : x.look == Look::Glass ? 5 : (x.late ? 2 : 0);
            return r * 16 + x.mesh;
        };
        return rank(a) < rank(c);
    });
    for (Batch& x : batches)
        if (same(x)) return x;
    return batches.back();
}

bool Renderer::Impl::visible(const Vec3& c, float r) const {
    for (const Plane& p : planes)
        if (glm::dot(p.n, c) + p.d < -r) return false;
    return true;
}

// Outside the view, lost in the fog or smaller than a few pixels.
bool Renderer::Impl::out_of_sight(const Vec3& c, float r, float dist) const {
    return !visible(c, r) || dist - r > fog_cull ||
           (cull_px > 0.0f && r * cull_px < 2.5f * std::max(dist, 1e-3f));
}

// Which of the frame's lamps can light the shape: each shape's program has room for just those, so the many
// pixels that no lamp reaches pay nothing for lamps. A lamp's light ends at its range and outside its cone,
// and boxes (most of the city) are tested by their true extent, not only their bounding sphere.
int Renderer::Impl::lamps_reaching(ShapeItem& s) const {
    constexpr float kNone = static_cast<float>(kNoLampSlot);
    set4(s.inst.lamps, kNone, kNone, kNone, kNone);
    if (s.look == Look::Unlit) return 0;
    int n = 0;
    bool box_ready = false;
    Mat4 to_local(1.0f);
    for (std::size_t i = 0; i < lamps.size(); ++i) {
        const Lamp& l = lamps[i];
        const Vec3 p(l.pos[0], l.pos[1], l.pos[2]);
        const float range = l.pos[3];
        const Vec3 v = s.centre - p;
        const float d2 = glm::dot(v, v);
        const float reach = range + s.radius;
        if (d2 > reach * reach) continue;
        if (l.dir[3] > -1.0f) { // a spot: the sphere against the cone
            const Vec3 dir(l.dir[0], l.dir[1], l.dir[2]);
            const float along = glm::dot(v, dir);
            const float perp = std::sqrt(std::max(d2 - along * along, 0.0f));
            const float c = std::clamp(l.dir[3], -1.0f, 1.0f), sn = std::sqrt(1.0f - c * c);
            if (perp * c - along * sn > s.radius) continue;
        }
        if (s.mesh == 0) {
            if (!box_ready) {
                Mat4 m;
                std::memcpy(glm::value_ptr(m), s.inst.m, sizeof s.inst.m);
                const float det = glm::determinant(Mat3(m));
                to_local = std::fabs(det) > 1e-12f ? glm::inverse(m) : Mat4(0.0f);
                box_ready = true;
            }
            if (to_local[3][3] != 0.0f) {
                const Vec3 local = glm::clamp(Vec3(to_local * Vec4(p, 1.0f)), Vec3(-0.5f), Vec3(0.5f));
                Mat4 m;
                std::memcpy(glm::value_ptr(m), s.inst.m, sizeof s.inst.m);
                const Vec3 nearest(m * Vec4(local, 1.0f));
                if (glm::distance(nearest, p) > range) continue;
            }
        }
        s.inst.lamps[n++] = static_cast<float>(i);
        if (n == 4) break;
    }
    return n == 0 ? 0 : n == 1 ? 1 : n == 2 ? 2 : 3;
}

void Renderer::Impl::add_shape(const engine::Shape& s, const Mat4& world) {
    const int mesh = static_cast<int>(s.kind);
    if (mesh < 0 || mesh >= kMeshKinds) return;
    Vec3 size = s.size;
    if (s.kind == engine::Shape::Kind::Plane) size.y = 1.0f;
    Mat4 m = world;
    m[0] *= size.x;
    m[1] *= size.y;
    m[2] *= size.z;
    const float l0 = glm::dot(Vec3(m[0]), Vec3(m[0])), l1 = glm::dot(Vec3(m[1]), Vec3(m[1])),
                l2 = glm::dot(Vec3(m[2]), Vec3(m[2]));
    ShapeItem item;
    item.centre = Vec3(m[3]);
    item.radius = 0.5f * std::sqrt(l0 + l1 + l2);
    if (cull_early && out_of_sight(item.centre, item.radius, glm::distance(item.centre, cam_pos))) {
        ++stats.culled;
        return;
    }
    item.mesh = mesh;
    to_floats(m, item.inst.m);
    const engine::Material* mat = s.material.get();
    Color c = mat ? mat->color() : Color(0.7f, 0.7f, 0.7f, 1.0f);
    Color e = mat ? mat->emission() : Color(0, 0, 0, 0);
    set4(item.inst.color, c.r, c.g, c.b, c.a);
    float k = 0.0f;
    if (s.kind == engine::Shape::Kind::Capsule) {
        const float d = std::max(std::fabs(s.size.x), std::fabs(s.size.z));
        const float h = std::fabs(s.size.y);
        k = h > 1e-6f ? std::clamp(d / h, 1e-3f, 1.0f) : 1.0f;
    }
    set4(item.inst.emission, e.r * e.a, e.g * e.a, e.b * e.a, k);
    item.look = mat ? look_of(mat->surface) : Look::Opaque;
    item.texture = mat ? texture_of(mat->main_texture) : white_tex;
    item.key = &s;
    shapes.push_back(item);
}

void Renderer::Impl::add_light(const engine::Light& l, const Mat4& world) {
    const Vec3 fwd = glm::normalize(Vec3(world[2]) + Vec3(1e-9f));
    if (l.type == engine::Light::Type::Directional) {
        if (!has_sun || l.intensity > sun_intensity) {
            has_sun = true;
            sun_intensity = l.intensity;
            sun_to = -fwd;
            sun_color = Color(l.color.r * l.intensity, l.color.g * l.intensity, l.color.b * l.intensity, 1);
        }
        return;
    }
    if (l.intensity <= 0.0f || l.range <= 0.0f) return;
    const Vec3 p(world[3]);
    if (!visible(p, l.range)) return;
    Lamp lamp;
    lamp.score = glm::distance(p, cam_pos) - l.range * 0.5f;
    set4(lamp.pos, p.x, p.y, p.z, l.range);
    const float gain = 0.45f * l.intensity;
    set4(lamp.color, l.color.r * gain, l.color.g * gain, l.color.b * gain, 0);
    const float cone = l.type == engine::Light::Type::Spot
                           ? std::cos(glm::radians(std::clamp(l.spot_angle, 1.0f, 179.0f) * 0.5f))
                           : -2.0f;
    set4(lamp.dir, fwd.x, fwd.y, fwd.z, cone);
    lamps.push_back(lamp);
}

void Renderer::Impl::add_particles(const engine::ParticleSystem& ps) {
    const auto& parts = ps.particles();
    SystemInfo& info = systems[&ps];
    if (info.ref.get() != &ps) {
        info = SystemInfo();
        info.ref = engine::Ref<engine::ParticleSystem>(const_cast<engine::ParticleSystem*>(&ps));
        info.seed = static_cast<float>((reinterpret_cast<std::uintptr_t>(&ps) >> 4) % 997) / 997.0f;
    }
    info.seen = frame_no;
    info.peak = std::max(info.peak, ps.max_particles());
    if (parts.empty()) return;

    int kind = kDroplet;
    switch (ps.look) {
    case engine::ParticleSystem::Look::Flame:
        kind = kFlame;
        break;
    case engine::ParticleSystem::Look::Smoke:
        kind = kSmoke;
        break;
    case engine::ParticleSystem::Look::Spark:
        kind = kSpark;
        break;
    case engine::ParticleSystem::Look::Droplet:
        kind = kDroplet;
        break;
    }
    float scale = 1.0f;
    if (kind == kFlame && info.peak > 0)
        scale =
            0.45f + 0.55f * std::sqrt(static_cast<float>(ps.max_particles()) / static_cast<float>(info.peak));
    float share = std::clamp(quality_level(quality).particle_share, 0.0f, 1.0f);
    // Fewer sprites drawn a little larger, so a lower share keeps the fire's body.
    if (share < 1.0f) scale *= 1.0f + 0.25f * (1.0f - share);
    // Flames are faint and overlap by the hundred, so they fill more pixels than everything else of a fire
    // together: below the full share half as many again, each twice as bright, give off the same light.
    float alpha_gain = 1.0f;
    if (kind == kFlame && share < 1.0f) {
        share *= 0.5f;
        alpha_gain = 2.0f;
    }
    float acc = 0.0f;
    auto& out = sprites[kind];
    for (std::size_t i = 0; i < parts.size(); ++i) {
        acc += share;
        if (acc < 1.0f) continue;
        acc -= 1.0f;
        const engine::Particle& q = parts[i];
        const float life = q.lifetime > 0.0f ? std::clamp(q.age / q.lifetime, 0.0f, 1.0f) : 1.0f;
        float size = q.size * engine::lerp_unclamped(1.0f, ps.end_size_scale, life) * scale;
        // A sprite right in front of the camera would cover the screen many times over: cap its share.
        size = std::min(size, 0.3f * glm::distance(q.position, cam_pos) + 0.05f);
        if (size <= 0.0f || !visible(q.position, size)) continue;
        const Color c = engine::lerp(ps.start_color, ps.end_color, life);
        if (c.a <= 0.004f) continue;
        Sprite sp;
        set4(sp.pos_size, q.position.x, q.position.y, q.position.z, size);
        set4(sp.color, c.r, c.g, c.b, c.a * alpha_gain);
        const float seed = std::fmod(static_cast<float>(i) * 0.6180339f + info.seed, 1.0f);
        set4(sp.vel_seed, q.velocity.x, q.velocity.y, q.velocity.z, seed);
        out.push_back(sp);
    }
}

// Mesa readies a program's code for the pixels only at its first draw in a state: on the software
// rasteriser that takes 30 to 140 ms a lit variant, so each is drawn once ahead of need with an instance of
// no size, in the state its batches are drawn in, rather than stalling the frame a look or a lamp count
// first shows up in.
void Renderer::Impl::warm_step(const WarmStep& s, int variant) {
    std::string error;
    GLuint program = 0;
    switch (s.kind) {
    case WarmStep::Lit:
        program = program_for(s.look, variant, s.textured, s.lamps, error);
        gl.blend(blended(s.look) ? Blend::Alpha : Blend::Off);
        gl.depth(true, s.look != Look::Glass);
        gl.cull(true);
        gl.texture(0, s.textured ? warm_tex : white_tex);
        break;
    case WarmStep::Shadow:
        program = shadow_prog;
        gl.blend(Blend::Off);
        gl.depth(true, true);
        gl.cull(false);
        break;
    case WarmStep::Sprite:
        program = sprite_program(s.sprite, error);
        gl.blend(s.sprite == kSmoke || s.sprite == kDroplet ? Blend::Alpha : Blend::Add);
        gl.depth(true, false);
        gl.cull(false);
        break;
    case WarmStep::Sky:
    case WarmStep::Upscale:
        return; // drawn every frame, by the warm-up in their own passes
    }
    if (!program) {
        if (failed.empty()) {
            failed = error;
            if (!quiet) engine::log("renderer: " + error);
        }
        return;
    }
    gl.program(program);
    // The first instance and sprite of the buffers have no size: the draw shades no pixel.
    if (s.kind == WarmStep::Sprite) {
        gl.vertex_array(sprite_vao);
        draw_sprite_instances(0, 1);
    } else {
        gl.vertex_array(meshes[0].vao);
        draw_instances(0, 0, 1);
    }
}

// Before a program's first draw in this context. A warm-up in another thread that is readying it puts its
// code in the shader cache: waiting for that beats compiling it here a second time. One that has not come to
// it yet leaves it to this renderer (both threads then compile, each its own programs).
void Renderer::Impl::before_first_draw(int step, int variant) {
    if (step < 0) return;
    char& done = readied[variant][static_cast<std::size_t>(step)];
    if (done) return;
    done = 1;
    ++stats.programs_first_used;
    if (warmup && variant == warmup_variant) warmup->wait_or_take(step, std::chrono::milliseconds(2000));
}

// Whether this renderer readies step `s` ahead of need: the lit programs and the particles' sprites; the
// textured looks only once a shape with a texture has been seen (the city has none).
bool Renderer::Impl::readies(const WarmStep& s) const {
    if (s.kind == WarmStep::Sprite) return true;
    return s.kind == WarmStep::Lit && (!s.textured || !textures.empty());
}

int Renderer::Impl::unready(int variant) const {
    const std::vector<WarmStep>& order = warm_order();
    const std::vector<char>& done = readied[variant];
    int n = 0;
    for (std::size_t i = 0; i < order.size(); ++i)
        if (!done[i] && readies(order[i])) ++n;
    return n;
}

// One program a frame readied ahead of need, from the second frame on: what the warm-up in another thread has
// done (its code then comes from the shader cache in a few milliseconds), or without one the next not yet
// drawn, compiled here.
void Renderer::Impl::ready_ahead(int variant) {
    if (frame_no < 2) return;
    const bool following = warmup && variant == warmup_variant && !warmup->finished();
    const int warmed = following ? warmup->done() : std::numeric_limits<int>::max();
    const std::vector<WarmStep>& order = warm_order();
    std::vector<char>& done = readied[variant];
    for (int i = 0; i < static_cast<int>(order.size()) && i < warmed; ++i) {
        const WarmStep& s = order[static_cast<std::size_t>(i)];
        if (done[static_cast<std::size_t>(i)] || !readies(s)) continue;
        done[static_cast<std::size_t>(i)] = 1;
        ++stats.programs_readied;
        warm_step(s, variant);
        gl.blend(Blend::Off);
        gl.depth(true, true);
        gl.cull(true);
        return;
    }
}

void Renderer::Impl::walk(engine::GameObject& g, const Mat4& parent) {
    if (!g.active_self() || g.is_pending_destroy()) return;
    const Mat4 world = parent * trs(g.transform());
    for (const auto& c : g.components()) {
        engine::Component* comp = c.get();
        if (comp->is_pending_destroy()) continue;
        const std::type_info& type = typeid(*comp);
        if (!comp->enabled()) {
            // A glow switched off may still be dying away.
            if (type == typeid(engine::LensFlare))
                add_flare(*static_cast<engine::LensFlare*>(comp), world, false);
            continue;
        }
        if (type == typeid(engine::Shape)) {
            auto* s = static_cast<engine::Shape*>(comp);
            if (s->visible) add_shape(*s, world);
        } else if (type == typeid(engine::Light)) {
            add_light(*static_cast<engine::Light*>(comp), world);
        } else if (type == typeid(engine::ParticleSystem)) {
            add_particles(*static_cast<engine::ParticleSystem*>(comp));
        } else if (type == typeid(engine::LensFlare)) {
            add_flare(*static_cast<engine::LensFlare*>(comp), world, true);
        }
    }
    for (engine::Transform* child : g.transform().children())
        walk(child->game_object(), world);
}

void Renderer::Impl::add_flare(const engine::LensFlare& f, const Mat4& world, bool on) {
    float level = on ? 1.0f : 0.0f;
    if (f.fade_seconds > 0.0f) {
        // Eased over game time: a glow first seen starts dark, one that stops being seen is forgotten.
        auto [it, fresh] = flare_fades.try_emplace(f.instance_id());
        FlareFade& e = it->second;
        if (fresh) e.time = game_time;
        const float step = static_cast<float>(game_time - e.time) / f.fade_seconds;
        e.level = engine::move_towards(e.level, level, std::max(step, 0.0f));
        e.time = game_time;
        e.seen = frame_no;
        level = e.level;
    }
    if (f.brightness > 0.0f && level > 0.0f) flares.push_back({Vec3(world[3]), f.color, f.brightness, level});
}

void Renderer::Impl::ensure_shadow_map(int size) {
    if (size == shadow_size && shadow_tex) return;
    if (!shadow_tex) {
        glGenTextures(1, &shadow_tex);
        glGenFramebuffers(1, &shadow_fbo);
    }
    glBindTexture(GL_TEXTURE_2D, shadow_tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Wrapped: the grid cells are stored modulo the map's side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    shadow_size = size;
    forget_shadow(); // fresh storage holds nothing yet
    gl.forget();
}

// A picture to draw into: a filtered colour texture and a depth (and stencil) buffer of `depth_format`, made
// on first use and sized (again) to w × h. Leaves the framebuffer bound.
void Renderer::Impl::size_target(GLuint& fbo, GLuint& color, GLuint& depth, GLenum depth_format, int w,
                                 int h) {
    if (!fbo) {
        glGenFramebuffers(1, &fbo);
        glGenTextures(1, &color);
        glGenRenderbuffers(1, &depth);
    }
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    gl.forget();
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, depth_format, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    const bool with_stencil = depth_format == GL_DEPTH24_STENCIL8 || depth_format == GL_DEPTH32F_STENCIL8;
    glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                              with_stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, depth);
}

void Renderer::Impl::ensure_scene_target(int w, int h) {
    if (scene_fbo && w == scene_w && h == scene_h) return;
    size_target(scene_fbo, scene_color, scene_depth, GL_DEPTH24_STENCIL8, w, h);
    scene_w = w;
    scene_h = h;
}

void Renderer::Impl::upload_instances() {
    upload.clear();
    upload.push_back(Instance{});       // the instance of no size, for readying programs
    for (std::uint32_t i : shadow_list) // from instance 1 on
        upload.push_back(shapes[i].inst);
    for (Batch& b : batches) {
        b.first = static_cast<GLuint>(upload.size());
        for (auto& [key, i] : b.order)
            upload.push_back(shapes[i].inst);
    }
    gl.array_buffer(instance_vbo);
    const auto bytes = static_cast<GLsizeiptr>(upload.size() * sizeof(Instance));
    // A GPU may still read last frame's storage, so it is orphaned; the software rasteriser has finished
    // with it, and fresh storage would only cost it an allocation and its page faults every frame.
    if (bytes > instance_capacity) {
        instance_capacity = std::max<GLsizeiptr>(bytes * 3 / 2, 64 * 1024);
        glBufferData(GL_ARRAY_BUFFER, instance_capacity, nullptr, GL_STREAM_DRAW);
    } else if (!software) {
        glBufferData(GL_ARRAY_BUFFER, instance_capacity, nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, upload.data());
}

void Renderer::Impl::upload_sprites() {
    std::size_t total = 1; // the first sprite has no size, for readying programs
    for (auto& s : sprites)
        total += s.size();
    gl.array_buffer(sprite_vbo);
    const auto bytes = static_cast<GLsizeiptr>(total * sizeof(Sprite));
    if (bytes > sprite_capacity || !software) {
        sprite_capacity = std::max<GLsizeiptr>({bytes * 3 / 2, sprite_capacity, 64 * 1024});
        glBufferData(GL_ARRAY_BUFFER, sprite_capacity, nullptr, GL_STREAM_DRAW);
    }
    const Sprite none{};
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof none, &none);
    GLuint at = 1;
    for (int k = 0; k < kSpriteKinds; ++k) {
        sprite_first[k] = at;
        const auto n = static_cast<GLsizeiptr>(sprites[k].size() * sizeof(Sprite));
        if (n > 0)
            glBufferSubData(GL_ARRAY_BUFFER,
                            static_cast<GLintptr>(at) * static_cast<GLintptr>(sizeof(Sprite)), n,
                            sprites[k].data());
        at += static_cast<GLuint>(sprites[k].size());
    }
}

// Instances [first, first + count) of the frame's buffer on mesh slot `mesh` (its vertex array bound).
void Renderer::Impl::draw_instances(int mesh, GLuint first, GLsizei count) {
    const GpuMesh& m = meshes[mesh];
    if (base_instance) {
        glDrawElementsInstancedBaseInstance(GL_TRIANGLES, m.count, GL_UNSIGNED_SHORT, nullptr, count, first);
        return;
    }
    gl.array_buffer(instance_vbo);
    const auto offset = static_cast<GLintptr>(first) * static_cast<GLintptr>(sizeof(Instance));
    for (GLuint loc = 3; loc <= 9; ++loc)
        glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(offset + static_cast<GLintptr>((loc - 3) * 16)));
    glDrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_SHORT, nullptr, count);
}

// Sprites [first, first + count) of the frame's sprite buffer (the sprite vertex array bound).
void Renderer::Impl::draw_sprite_instances(GLuint first, GLsizei count) {
    if (base_instance) {
        glDrawArraysInstancedBaseInstance(GL_TRIANGLE_STRIP, 0, 4, count, first);
        return;
    }
    gl.array_buffer(sprite_vbo);
    const auto offset = static_cast<GLintptr>(first) * static_cast<GLintptr>(sizeof(Sprite));
    for (GLuint loc = 0; loc <= 2; ++loc)
        glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, sizeof(Sprite),
                              reinterpret_cast<void*>(offset + static_cast<GLintptr>(loc * 16)));
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);
}

void Renderer::Impl::draw_batch(const Batch& b, int variant) {
    if (b.order.empty()) return;
    const GpuMesh& m = meshes[b.mesh];
    std::string error;
    const bool textured = b.texture != white_tex;
    const int used = b.unshadowed ? 0 : variant;
    before_first_draw(lit_step[static_cast<int>(b.look)][textured ? 1 : 0][b.lamps], used);
    GLuint program = program_for(b.look, used, textured, b.lamps, error);
    if (!program) {
        if (failed.empty()) {
            failed = error;
            engine::log("renderer: " + error);
        }
        return;
    }
    gl.program(program);
    gl.texture(0, b.texture);
    gl.vertex_array(m.vao);
    draw_instances(b.mesh, b.first, static_cast<GLsizei>(b.order.size()));
    ++stats.draw_calls;
}

void Renderer::Impl::draw_sprites(int kind, Blend blend) {
    if (sprites[kind].empty()) return;
    before_first_draw(sprite_step[kind], frame_variant);
    std::string error;
    const GLuint program = sprite_program(kind, error);
    if (!program) {
        if (failed.empty()) {
            failed = error;
            if (!quiet) engine::log("renderer: " + error);
        }
        return;
    }
    gl.program(program);
    gl.blend(blend);
    gl.vertex_array(sprite_vao);
    draw_sprite_instances(sprite_first[kind], static_cast<GLsizei>(sprites[kind].size()));
    ++stats.draw_calls;
}

void Renderer::Impl::set_view(FrameView& v, const QualityLevel& q) {
    // The view: the camera's own matrices, with the aspect of the picture being drawn.
    engine::Camera* cam = v.cam;
    v.aspect = static_cast<float>(v.width) / static_cast<float>(v.height);
    v.near_clip = std::max(cam->near_clip, 1e-3f);
    v.far_clip = std::max(cam->far_clip, v.near_clip + 1.0f);
    const Mat4 view = cam->view_matrix();
    v.fov = glm::radians(std::clamp(cam->field_of_view, 1.0f, 170.0f));
    const Mat4 proj =
        cam->orthographic
            ? glm::ortho(-cam->orthographic_size * v.aspect, cam->orthographic_size * v.aspect,
                         -cam->orthographic_size, cam->orthographic_size, v.near_clip, v.far_clip)
            : glm::perspective(v.fov, v.aspect, v.near_clip, v.far_clip);
    v.vp = proj * view;
    const Mat4& vp = v.vp;
    const engine::Transform& ct = cam->transform();
    cam_pos = ct.position();
    v.cam_rot = ct.rotation();
    v.cam_fwd = v.cam_rot * engine::kForward;
    for (int i = 0; i < 3; ++i)
        for (int s = 0; s < 2; ++s) {
            Vec4 row(vp[0][3], vp[1][3], vp[2][3], vp[3][3]);
            Vec4 r(vp[0][i], vp[1][i], vp[2][i], vp[3][i]);
            Vec4 p = s == 0 ? row + r : row - r;
            const float len = glm::length(Vec3(p));
            planes[i * 2 + s] = {Vec3(p) / len, p.w / len};
        }
    v.draw_w = std::max(1, static_cast<int>(std::lround(v.width * std::clamp(q.render_scale, 0.1f, 1.0f))));
    v.draw_h = std::max(1, static_cast<int>(std::lround(v.height * std::clamp(q.render_scale, 0.1f, 1.0f))));
    // Shapes smaller than about a pixel are not worth their triangles.
    cull_px = cam->orthographic ? 0.0f : static_cast<float>(v.draw_h) * 0.5f / std::tan(v.fov * 0.5f);
    fog_cull = std::sqrt(5.3f) / fog_density;
}

void Renderer::Impl::gather(engine::Runtime& rt, const QualityLevel& q) {
    // The looks of the active and the persistent scene.
    shapes.clear();
    casters.clear();
    for (Batch& b : batches)
        b.order.clear();
    for (auto& s : sprites)
        s.clear();
    lamps.clear();
    flares.clear();
    game_time = rt.time().time;
    has_sun = false;
    sun_intensity = 0.0f;
    const Mat4 identity(1.0f);
    cull_early = q.shadow_size <= 0;
    for (engine::Scene* scene : {&rt.scene(), &rt.persistent_scene()})
        for (const auto& obj : scene->objects())
            if (!obj->transform().parent()) walk(*obj, identity);

    // The lamps nearest the camera.
    const std::size_t max_lamps = kMaxLights;
    if (lamps.size() > max_lamps) {
        std::partial_sort(lamps.begin(), lamps.begin() + static_cast<std::ptrdiff_t>(max_lamps), lamps.end(),
                          [](const Lamp& a, const Lamp& b) { return a.score < b.score; });
        lamps.resize(max_lamps);
    }
}

void Renderer::Impl::place_shadow(FrameView& v, const QualityLevel& q) {
    // The sun's shadow covers the ground around and ahead of the camera.
    v.shadows = has_sun && q.shadow_size > 0 && sun_to.y > 0.02f;
    if (!v.shadows) {
        forget_shadow();
        return;
    }
    ensure_shadow_map(q.shadow_size);
    Vec3 flat_fwd(v.cam_fwd.x, 0.0f, v.cam_fwd.z);
    if (glm::length(flat_fwd) > 1e-3f) flat_fwd = glm::normalize(flat_fwd);
    const Vec3 centre = cam_pos + flat_fwd * (v.shadow_half * 0.6f);
    const Vec3 up = std::fabs(sun_to.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    v.light_view = glm::lookAt(Vec3(0.0f), -sun_to, up);
    const Vec3 c = Vec3(v.light_view * Vec4(centre, 1.0f));
    // Whole texels only, so the shadow edges stay still while the camera moves: the map covers whole cells
    // of a grid fixed in the sun's view.
    const int n = shadow_size;
    v.shadow_texel = 2.0f * v.shadow_half / static_cast<float>(n);
    const auto cell = [&](float x) { return static_cast<std::int64_t>(std::floor(x / v.shadow_texel)); };
    v.shadow_window = square_at(cell(c.x) - n / 2, cell(c.y) - n / 2, n);
    // Depths kept from earlier frames compare only within one range: it stays centred where it was while
    // the camera keeps well within it (the casters of the covered square lie within ±250 m of its centre).
    v.shadow_rebuild = !keep.valid || keep.light_view != v.light_view || keep.texel != v.shadow_texel ||
                       std::fabs(c.z - keep.depth_centre) > 100.0f;
    if (v.shadow_rebuild) keep.depth_centre = c.z;
    const float zc = keep.depth_centre, t = v.shadow_texel;
    const TexelRect& w = v.shadow_window;
    const Mat4 light_proj =
        glm::ortho(static_cast<float>(w.x0) * t, static_cast<float>(w.x1) * t, static_cast<float>(w.y0) * t,
                   static_cast<float>(w.y1) * t, -zc - 250.0f, -zc + 250.0f);
    v.light_vp = light_proj * v.light_view;
}

// The caster projection of one repeat of the wrapped map: grid cells [tx × n, (tx + 1) × n) onto the map.
Mat4 Renderer::Impl::tile_projection(const FrameView& v, const TilePiece& p) const {
    const float side = static_cast<float>(shadow_size) * v.shadow_texel;
    const float x0 = static_cast<float>(p.tx) * side, y0 = static_cast<float>(p.ty) * side;
    const float zc = keep.depth_centre;
    return glm::ortho(x0, x0 + side, y0, y0 + side, -zc - 250.0f, -zc + 250.0f) * v.light_view;
}

void Renderer::Impl::forget_shadow() {
    keep.valid = false;
    tracker.reset();
    shadow_pieces.clear();
    shadow_list.clear();
}

// Which cells of the sun's map to draw again, and with which casters: the whole map when it is new (or the
// sun, its size or its depth range changed); otherwise the strips the camera's move uncovered and the cells
// under casters that moved, came or went, before and after.
void Renderer::Impl::plan_shadow(const FrameView& v) {
    shadow_pieces.clear();
    shadow_list.clear();
    if (!v.shadows) return;
    const float t = v.shadow_texel;
    const Mat3 to_light(v.light_view);
    caster_cells.clear();
    for (std::uint32_t i : casters) {
        const ShapeItem& s = shapes[i];
        const Vec3 ls = Vec3(v.light_view * Vec4(s.centre, 1.0f));
        // Every unit mesh lies within the unit cube: its corners seen from the sun bound what the shape
        // covers of the map (far tighter than its sphere for the long thin kerbs and poles). A cell of margin
        // each side: the rasteriser's rounding never reaches beyond it.
        const float* m = s.inst.m;
        const Vec3 ax = to_light * Vec3(m[0], m[1], m[2]), ay = to_light * Vec3(m[4], m[5], m[6]),
                   az = to_light * Vec3(m[8], m[9], m[10]);
        const float hx = 0.5f * (std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x));
        const float hy = 0.5f * (std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y));
        CasterLook look;
        std::memcpy(look.m, s.inst.m, sizeof look.m);
        look.capsule = s.inst.emission[3];
        look.mesh = coarse_slot(s.mesh);
        look.footprint = {static_cast<std::int64_t>(std::floor((ls.x - hx) / t)) - 1,
                          static_cast<std::int64_t>(std::floor((ls.y - hy) / t)) - 1,
                          static_cast<std::int64_t>(std::floor((ls.x + hx) / t)) + 2,
                          static_cast<std::int64_t>(std::floor((ls.y + hy) / t)) + 2};
        tracker.see(s.key, look);
        caster_cells.push_back(look.footprint);
    }
    shadow_dirty = tracker.finish();
    const TexelRect& w = v.shadow_window;
    const std::int64_t whole = w.area();
    bool full = v.shadow_rebuild;
    if (!full) {
        // The casters' cells on a grid of squares, so many cars spread over the map cost a few draws; the
        // strips the camera's move uncovered are drawn as they are.
        shadow_dirty = cover_with_tiles(shadow_dirty, w, 32, 24);
        for (const TexelRect& r : newly_covered(keep.window, w))
            shadow_dirty.push_back(r);
        std::int64_t area = 0;
        for (const TexelRect& r : shadow_dirty)
            area += r.area();
        full = area > whole * 3 / 4;
    }
    if (full) shadow_dirty.assign(1, w);
    keep.valid = true;
    keep.light_view = v.light_view;
    keep.texel = t;
    keep.window = w;

    for (const TexelRect& r : shadow_dirty)
        for (const TilePiece& p : split_by_tiles(r, shadow_size)) {
            if (p.cells.empty()) continue;
            ShadowPiece piece{};
            piece.piece = p;
            for (auto& list : piece_casters)
                list.clear();
            for (std::size_t j = 0; j < casters.size(); ++j)
                if (caster_cells[j].overlaps(p.cells))
                    piece_casters[coarse_slot(shapes[casters[j]].mesh)].push_back(casters[j]);
            for (int k = 0; k < kMeshSlots; ++k) {
                piece.first[k] = static_cast<std::uint32_t>(shadow_list.size());
                piece.count[k] = static_cast<std::uint32_t>(piece_casters[k].size());
                shadow_list.insert(shadow_list.end(), piece_casters[k].begin(), piece_casters[k].end());
            }
            shadow_pieces.push_back(piece);
            stats.shadow_redrawn += static_cast<int>(p.cells.area());
        }
}

void Renderer::Impl::cull_and_batch(const FrameView& v) {
    for (std::uint32_t i = 0; i < shapes.size(); ++i) {
        const ShapeItem& s = shapes[i];
        // Layers lying on the ground (road, pavement) could only shadow the ground under themselves, yet
        // they would fill most of the sun's map: they stay out of it; the kerbs above them cast the edges.
        const float top =
            s.centre.y + 0.5f * (std::fabs(s.inst.m[1]) + std::fabs(s.inst.m[5]) + std::fabs(s.inst.m[9]));
        if (v.shadows && top > kGroundLayers && s.look != Look::Water && s.look != Look::Unlit &&
            s.look != Look::Glass && s.radius < 200.0f)
            casters.push_back(i);
        const float dist = glm::distance(s.centre, cam_pos);
        if (out_of_sight(s.centre, s.radius, dist)) {
            ++stats.culled;
            continue;
        }
        const bool late = s.radius > 120.0f;
        // Round shapes seen small get the coarse mesh: the software rasteriser shades vertices on one thread.
        const bool small = cull_px <= 0.0f || s.radius * cull_px < 30.0f * std::max(dist, 1e-3f);
        const int mesh = small ? coarse_slot(s.mesh) : s.mesh;
        // The shadow look-up is most of a shadowed pixel's cost, and outside the square the map covers it
        // gives full sun anyway: shapes wholly beyond it go without.
        bool unshadowed = false;
        if (v.shadows) {
            const Vec3 ls = Vec3(v.light_view * Vec4(s.centre, 1.0f));
            const float t = v.shadow_texel;
            const TexelRect& w = v.shadow_window;
            unshadowed = ls.x + s.radius < static_cast<float>(w.x0) * t ||
                         ls.x - s.radius > static_cast<float>(w.x1) * t ||
                         ls.y + s.radius < static_cast<float>(w.y0) * t ||
                         ls.y - s.radius > static_cast<float>(w.y1) * t;
        }
        Batch& b = batch_for(mesh, s.look, s.texture, lamps_reaching(shapes[i]), late && !blended(s.look),
                             unshadowed);
        // Opaque front to back (the early depth test then skips hidden pixels); see-through back to front.
        b.order.push_back({blended(s.look) ? -dist : dist + s.radius, i});
        ++stats.instances;
    }
    for (Batch& b : batches)
        std::sort(b.order.begin(), b.order.end(),
                  [](const auto& a, const auto& c) { return a.first < c.first; });

    // Glows of lens flares, pulled a little towards the camera so their own lamp does not hide them. Added
    // onto a bright day they would wash out, so by day they are larger and hotter than at dusk.
    const float glow_day = has_sun ? std::clamp((glm::normalize(sun_to).y + 0.05f) / 0.4f, 0.0f, 1.0f) *
                                         std::min(sun_intensity, 1.0f)
                                   : 0.0f;
    for (const Flare& f : flares) {
        const Vec3 to_cam = cam_pos - f.pos;
        const float d = glm::length(to_cam);
        if (d < 1e-3f) continue;
        const Vec3 p = f.pos + to_cam / d * std::min(0.6f, d * 0.5f);
        const float size =
            f.brightness * (1.6f + d * 0.012f) * (1.0f + 0.45f * glow_day) * (0.6f + 0.4f * f.level);
        if (!visible(p, size)) continue;
        const float gain = 1.0f + 0.35f * glow_day;
        Sprite sp;
        set4(sp.pos_size, p.x, p.y, p.z, size);
        set4(sp.color, f.color.r * gain, f.color.g * gain, f.color.b * gain,
             std::min(1.0f, f.color.a * (0.5f + 0.5f * f.brightness)) * f.level);
        set4(sp.vel_seed, 0, 0, 0, 0);
        sprites[kGlow].push_back(sp);
    }
    for (int k = 0; k < kSpriteKinds; ++k)
        if (k != kGlow) stats.particles += static_cast<int>(sprites[k].size());
}

void Renderer::Impl::write_frame_block(engine::Runtime& rt, const FrameView& v, const QualityLevel& q) {
    engine::Camera* cam = v.cam;
    FrameBlock& fb = block;
    to_floats(v.vp, fb.view_proj);
    to_floats(glm::inverse(v.vp), fb.inv_view_proj);
    to_floats(v.light_vp, fb.light_vp);
    // Where the covered square starts in the wrapped map, in map widths.
    const auto wrap = [&](std::int64_t cell) {
        const std::int64_t n = std::max(shadow_size, 1);
        return static_cast<float>(((cell % n) + n) % n) / static_cast<float>(n);
    };
    set4(fb.shadow_shift, v.shadows ? wrap(v.shadow_window.x0) : 0.0f,
         v.shadows ? wrap(v.shadow_window.y0) : 0.0f, 0, 0);
    const float time = static_cast<float>(std::fmod(rt.time().realtime_since_startup, 3600.0));
    set4(fb.camera_pos, cam_pos.x, cam_pos.y, cam_pos.z, time);
    const Vec3 sun = has_sun ? glm::normalize(sun_to) : glm::normalize(Vec3(0.3f, 0.8f, 0.4f));
    const float day = std::clamp((sun.y + 0.05f) / 0.4f, 0.0f, 1.0f);
    set4(fb.sun_dir, sun.x, sun.y, sun.z, v.shadows ? 1.0f / static_cast<float>(q.shadow_size) : 0.0f);
    const Color sc = has_sun ? sun_color : Color(0, 0, 0, 1);
    const float sun_gain = sun.y > 0.0f ? 0.75f : 0.0f;
    set4(fb.sun_color, sc.r * sun_gain, sc.g * 0.97f * sun_gain, sc.b * 0.9f * sun_gain, 0.55f - 0.42f * day);
    // Sky from the camera's clear colour: that colour overhead, paler and warmer at the horizon.
    const Color cc = cam->clear_color;
    const Vec3 zenith =
        glm::mix(Vec3(cc.r, cc.g, cc.b), Vec3(0.23f, 0.45f, 0.80f), 0.45f) * (0.25f + 0.75f * day);
    const Vec3 horizon = glm::mix(zenith, Vec3(0.80f, 0.84f, 0.88f), 0.62f) * (0.3f + 0.7f * day);
    const float sun_disc = 0.022f; // radians
    set4(fb.sky_top, zenith.x, zenith.y, zenith.z, std::cos(sun_disc));
    set4(fb.sky_horizon, horizon.x, horizon.y, horizon.z, fog_density);
    set4(fb.ground, 0.36f * day + 0.03f, 0.35f * day + 0.03f, 0.32f * day + 0.03f, 1.5f - 1.1f * day);
    const Vec3 amb_sky = glm::mix(zenith, horizon, 0.65f) * 0.85f + Vec3(0.14f, 0.13f, 0.10f) * day;
    set4(fb.amb_sky, amb_sky.x, amb_sky.y, amb_sky.z, std::cos(sun_disc * 0.75f));
    set4(fb.amb_ground, 0.40f * day + 0.04f, 0.37f * day + 0.04f, 0.32f * day + 0.04f, 0);
    const Vec3 right = v.cam_rot * engine::kRight, up = v.cam_rot * engine::kUp;
    set4(fb.cam_right, right.x, right.y, right.z, 0);
    set4(fb.cam_up, up.x, up.y, up.z, 0);
    set4(fb.light_count, static_cast<float>(lamps.size()), 0, 0, 0);
    const float tan_y = cam->orthographic ? 0.0f : std::tan(v.fov * 0.5f);
    set4(fb.view_rays, 2.0f / static_cast<float>(v.draw_w), 2.0f / static_cast<float>(v.draw_h),
         tan_y * v.aspect, tan_y);
    set4(fb.depth_map, v.near_clip, v.far_clip - v.near_clip, cam->orthographic ? 1.0f : 0.0f, 0);
    std::memset(fb.light_pos, 0, sizeof fb.light_pos);
    std::memset(fb.light_color, 0, sizeof fb.light_color);
    std::memset(fb.light_dir, 0, sizeof fb.light_dir);
    for (std::size_t i = 0; i < lamps.size(); ++i) {
        std::memcpy(fb.light_pos[i], lamps[i].pos, sizeof lamps[i].pos);
        std::memcpy(fb.light_color[i], lamps[i].color, sizeof lamps[i].color);
        std::memcpy(fb.light_dir[i], lamps[i].dir, sizeof lamps[i].dir);
    }
    glBindBuffer(GL_UNIFORM_BUFFER, frame_ubo);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameBlock), &fb);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, frame_ubo);
}

void Renderer::Impl::shadow_pass(const FrameView& v) {
    if (shadow_pieces.empty()) return; // the map already holds this frame's shadows
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    glViewport(0, 0, shadow_size, shadow_size);
    gl.depth(true, true);
    glDepthFunc(GL_LESS);
    gl.blend(Blend::Off);
    gl.cull(false);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.6f, 4.0f);
    gl.program(shadow_prog);
    const bool whole = shadow_pieces.size() == 1 && shadow_pieces[0].piece.cells.area() ==
                                                        static_cast<std::int64_t>(shadow_size) * shadow_size;
    if (!whole) glEnable(GL_SCISSOR_TEST);
    for (const ShadowPiece& p : shadow_pieces) {
        const TexelRect& c = p.piece.cells;
        const std::int64_t ox = p.piece.tx * shadow_size, oy = p.piece.ty * shadow_size;
        if (!whole)
            glScissor(static_cast<GLint>(c.x0 - ox), static_cast<GLint>(c.y0 - oy),
                      static_cast<GLsizei>(c.x1 - c.x0), static_cast<GLsizei>(c.y1 - c.y0));
        glClear(GL_DEPTH_BUFFER_BIT);
        const Mat4 vp = tile_projection(v, p.piece);
        glUniformMatrix4fv(shadow_vp_loc, 1, GL_FALSE, glm::value_ptr(vp));
        for (int k = 0; k < kMeshSlots; ++k) {
            if (p.count[k] == 0) continue;
            gl.vertex_array(meshes[k].vao);
            draw_instances(k, 1 + p.first[k], static_cast<GLsizei>(p.count[k]));
            ++stats.draw_calls;
        }
    }
    if (!whole) glDisable(GL_SCISSOR_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void Renderer::Impl::opaque_pass(const FrameView& v) {
    if (v.scaled) {
        ensure_scene_target(v.draw_w, v.draw_h);
        glBindFramebuffer(GL_FRAMEBUFFER, scene_fbo);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(v.target));
    }
    glViewport(0, 0, v.draw_w, v.draw_h);
    gl.depth(true, true);
    glDepthFunc(GL_LEQUAL);
    // No colour clear: the sky fills every pixel the world leaves.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    gl.texture(1, v.shadows ? shadow_tex : 0);
    gl.blend(Blend::Off);
    gl.cull(true);
    frame_variant = v.variant;
    ready_ahead(v.variant);
    // Batch by batch, nearest first: each batch is sorted front to back, but one that holds far shapes
    // only would otherwise shade pixels that a later batch's near shapes cover (the ground still last).
    opaque_order.clear();
    for (std::uint32_t i = 0; i < batches.size(); ++i)
        if (!blended(batches[i].look) && !batches[i].order.empty())
            opaque_order.push_back({batches[i].order.front().first + (batches[i].late ? 1e9f : 0.0f), i});
    std::sort(opaque_order.begin(), opaque_order.end());
    for (const auto& [key, i] : opaque_order)
        draw_batch(batches[i], v.variant);

    // The sky only where nothing was drawn.
    before_first_draw(sky_step, v.variant);
    gl.cull(false);
    gl.depth(true, false);
    gl.program(sky_prog);
    gl.vertex_array(empty_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.draw_calls;
}

void Renderer::Impl::transparent_pass(int variant) {
    // Water and glass over the opaque world and the sky.
    gl.blend(Blend::Alpha);
    for (const Batch& b : batches)
        if (b.look == Look::Water) {
            gl.cull(true);
            gl.depth(true, true);
            draw_batch(b, variant);
        }
    for (const Batch& b : batches)
        if (b.look == Look::Glass) {
            gl.cull(true);
            gl.depth(true, false);
            draw_batch(b, variant);
        }
}

void Renderer::Impl::particle_pass(const FrameView& v, const QualityLevel& q) {
    // Particles and glows: tested against the world's depth, never written to it.
    gl.cull(false);
    gl.depth(true, false);
    draw_sprites(kSmoke, Blend::Alpha);
    draw_sprites(kDroplet, Blend::Alpha);
    if (q.half_res_flames) ready_flames(v);
    if (!q.half_res_flames || !half_res_flames(v)) draw_sprites(kFlame, Blend::Add);
    gl.cull(false);
    gl.depth(true, false);
    draw_sprites(kSpark, Blend::Add);
    draw_sprites(kGlow, Blend::Add);
}

// The depth format of a framebuffer's depth buffer (0: none, or none a copy can take).
GLenum Renderer::Impl::world_depth_format(GLuint framebuffer) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    const GLenum depth = framebuffer == 0 ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
    const GLenum stencil = framebuffer == 0 ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
    GLint type = GL_NONE, bits = 0, stencil_type = GL_NONE, stencil_bits = 0, component = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, depth, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &type);
    if (type == GL_NONE) return 0;
    glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, depth, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                          &bits);
    glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, depth,
                                          GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE, &component);
    glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, stencil, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &stencil_type);
    if (stencil_type != GL_NONE)
        glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, stencil,
                                              GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencil_bits);
    if (bits == 24) return stencil_bits == 8 ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24;
    if (bits == 32 && component == GL_FLOAT)
        return stencil_bits == 8 ? GL_DEPTH32F_STENCIL8 : GL_DEPTH_COMPONENT32F;
    if (bits == 32) return GL_DEPTH_COMPONENT32;
    if (bits == 16) return GL_DEPTH_COMPONENT16;
    return 0;
}

// The smaller picture for the flames and its depth, of the world's depth format; false (flames at full
// resolution from then on) when the world's picture has no depth.
bool Renderer::Impl::ensure_flame_target(GLuint world, int fw, int fh) {
    if (flame_fbo && fw == flame_w && fh == flame_h && flame_depth_format) return true;
    flame_depth_format = world_depth_format(world);
    if (!flame_depth_format) {
        flames_full = true;
        if (!quiet) engine::log("renderer: the picture has no depth to copy; flames at full resolution");
        glBindFramebuffer(GL_FRAMEBUFFER, world);
        return false;
    }
    size_target(flame_fbo, flame_color, flame_depth, flame_depth_format, fw, fh);
    flame_w = fw;
    flame_h = fh;
    return true;
}

// Mesa readies a program's code at its first draw in a state, and the half-resolution pass draws three
// the frame's others do not (the flames into the smaller picture, the copy of the depth and the overlay):
// drawn once ahead, one a frame and shading no pixel, before the first flames show up, so that frame
// does not stall for them.
void Renderer::Impl::ready_flames(const FrameView& v) {
    if (flames_readied >= 3 || flames_full || frame_no < 2) return;
    if (!sprites[kFlame].empty()) { // the flames are here: their pass readies itself
        flames_readied = 3;
        return;
    }
    const GLuint world = static_cast<GLuint>(v.scaled ? scene_fbo : static_cast<GLuint>(v.target));
    const int fw = (v.draw_w + 1) / 2, fh = (v.draw_h + 1) / 2;
    if (!ensure_flame_target(world, fw, fh)) return;
    switch (flames_readied++) {
    case 0: // the depth copy, of one texel
        glBindFramebuffer(GL_READ_FRAMEBUFFER, world);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, flame_fbo);
        glBlitFramebuffer(0, 0, 2, 2, 0, 0, 1, 1, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        break;
    case 1: { // the flames' program into the smaller picture, with the sprite of no size
        std::string error;
        const GLuint program = sprite_program(kFlame, error);
        if (!program) break;
        glBindFramebuffer(GL_FRAMEBUFFER, flame_fbo);
        glViewport(0, 0, fw, fh);
        gl.program(program);
        gl.blend(Blend::Add);
        gl.cull(false);
        gl.depth(true, false);
        gl.vertex_array(sprite_vao);
        draw_sprite_instances(0, 1);
        break;
    }
    default: // the overlay, over a rectangle of no size
        glBindFramebuffer(GL_FRAMEBUFFER, world);
        gl.depth(false, false);
        gl.blend(Blend::Premultiplied);
        gl.program(overlay_prog);
        gl.texture(0, flame_color);
        gl.vertex_array(empty_vao);
        glUniform4f(overlay_rect_loc, 0.0f, 0.0f, 0.0f, 0.0f);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        gl.texture(0, 0);
        break;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, world);
    glViewport(0, 0, v.draw_w, v.draw_h);
    gl.cull(false);
    gl.depth(true, false);
}

// The flames are faint and overlap by the hundred, so their pixels cost more than all the rest of a fire:
// at half the resolution they cost a quarter, and being soft they look the same. Their light goes into a
// smaller picture over a copy of the world's depth (so what stands before them still hides them), only in
// the rectangle they cover, and is then added onto the picture there, filtered. False when that cannot be
// done here (the world's depth will not copy): the flames are then drawn at full resolution.
bool Renderer::Impl::half_res_flames(const FrameView& v) {
    if (flames_full || sprites[kFlame].empty()) return false;
    if (cull_px <= 0.0f) return false; // an orthographic view: drawn as they are
    // What the flames cover, in texels of the half-size picture: a sprite's corners lie within 0.82 × its
    // size of its centre (flickering it grows by a quarter, turned its corners reach out by √2), and a texel
    // of margin each side. The fires of a site lie apart: a few rectangles around them cover far less
    // than one around them all.
    const float w = static_cast<float>(v.draw_w), h = static_cast<float>(v.draw_h);
    const int fw = (v.draw_w + 1) / 2, fh = (v.draw_h + 1) / 2;
    const TexelRect whole{0, 0, fw, fh};
    flame_cells.clear();
    for (const Sprite& sp : sprites[kFlame]) {
        const Vec4 c = v.vp * Vec4(sp.pos_size[0], sp.pos_size[1], sp.pos_size[2], 1.0f);
        const float r = 0.82f * sp.pos_size[3];
        if (c.w <= r + v.near_clip) { // reaching past the near plane: the whole picture
            flame_cells.assign(1, whole);
            break;
        }
        const float px = (c.x / c.w * 0.5f + 0.5f) * w, py = (c.y / c.w * 0.5f + 0.5f) * h;
        const float pr = r * cull_px / (c.w - r);
        const TexelRect cells{static_cast<std::int64_t>(std::floor((px - pr) * 0.5f)) - 1,
                              static_cast<std::int64_t>(std::floor((py - pr) * 0.5f)) - 1,
                              static_cast<std::int64_t>(std::ceil((px + pr) * 0.5f)) + 1,
                              static_cast<std::int64_t>(std::ceil((py + pr) * 0.5f)) + 1};
        if (!cells.clipped(whole).empty()) flame_cells.push_back(cells);
    }
    flame_pieces = cover_with_tiles(flame_cells, whole, 16, 6);
    if (flame_pieces.empty()) return true; // none on screen

    const GLuint world = static_cast<GLuint>(v.scaled ? scene_fbo : static_cast<GLuint>(v.target));
    if (!ensure_flame_target(world, fw, fh)) return false;
    // The world's depth under the flames, one pixel in four.
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, world);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, flame_fbo);
    for (const TexelRect& r : flame_pieces) {
        const auto x0 = static_cast<GLint>(r.x0), y0 = static_cast<GLint>(r.y0);
        const auto x1 = static_cast<GLint>(r.x1), y1 = static_cast<GLint>(r.y1);
        glBlitFramebuffer(x0 * 2, y0 * 2, x1 * 2, y1 * 2, x0, y0, x1, y1, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    }
    if (glGetError() != GL_NO_ERROR) {
        flames_full = true;
        if (!quiet) engine::log("renderer: the picture's depth does not copy; flames at full resolution");
        glBindFramebuffer(GL_FRAMEBUFFER, world);
        return false;
    }
    // Cleared a texel beyond each piece, where the filter of the overlay reads.
    glBindFramebuffer(GL_FRAMEBUFFER, flame_fbo);
    glViewport(0, 0, fw, fh);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    for (const TexelRect& p : flame_pieces) {
        const TexelRect r = TexelRect{p.x0 - 1, p.y0 - 1, p.x1 + 1, p.y1 + 1}.clipped(whole);
        glScissor(static_cast<GLint>(r.x0), static_cast<GLint>(r.y0), static_cast<GLsizei>(r.x1 - r.x0),
                  static_cast<GLsizei>(r.y1 - r.y0));
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    gl.cull(false);
    gl.depth(true, false);
    draw_sprites(kFlame, Blend::Add);

    // Their light added onto the picture over the pieces, the alpha channel left as it was.
    glBindFramebuffer(GL_FRAMEBUFFER, world);
    glViewport(0, 0, v.draw_w, v.draw_h);
    gl.depth(false, false);
    gl.blend(Blend::Premultiplied);
    gl.program(overlay_prog);
    gl.texture(0, flame_color);
    gl.vertex_array(empty_vao);
    for (const TexelRect& r : flame_pieces) {
        glUniform4f(overlay_rect_loc, std::min(static_cast<float>(r.x0 * 2), w) / w,
                    std::min(static_cast<float>(r.y0 * 2), h) / h,
                    std::min(static_cast<float>(r.x1 * 2), w) / w,
                    std::min(static_cast<float>(r.y1 * 2), h) / h);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ++stats.draw_calls;
    }
    gl.texture(0, 0);
    return true;
}

void Renderer::Impl::upscale(const FrameView& v) {
    gl.blend(Blend::Off);
    gl.depth(false, true);
    gl.texture(1, 0);
    gl.vertex_array(0);
    gl.program(0);
    glFrontFace(GL_CCW);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(v.target));
    glViewport(0, 0, v.width, v.height);
    if (!v.scaled) return;
    // A textured triangle stretches the picture: far cheaper than a scaling blit on Mesa.
    before_first_draw(upscale_step, v.variant);
    gl.depth(false, false);
    gl.program(upscale_prog);
    gl.texture(0, scene_color);
    gl.vertex_array(empty_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.draw_calls;
    gl.texture(0, 0);
    gl.vertex_array(0);
    gl.program(0);
    glDepthMask(GL_TRUE);
}

void Renderer::Impl::draw(engine::Runtime& rt, int width, int height) {
    stats = RenderStats();
    if (!ready || width <= 0 || height <= 0) return;
    ++frame_no;
    gl.forget();
    FrameView v;
    v.width = width;
    v.height = height;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &v.target);

    v.cam = engine::Camera::main();
    const QualityLevel& q = quality_level(quality);
    if (!v.cam) {
        glViewport(0, 0, width, height);
        glClearColor(0.02f, 0.02f, 0.03f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }

    set_view(v, q);
    gather(rt, q);
    place_shadow(v, q);
    cull_and_batch(v);
    plan_shadow(v);
    write_frame_block(rt, v, q);
    upload_instances();
    upload_sprites();

    glFrontFace(GL_CW); // the eye space mirrors the world's forward axis
    if (v.shadows) shadow_pass(v);
    v.variant = v.shadows ? shadow_variant(q) : 0;
    v.scaled = v.draw_w != width || v.draw_h != height;
    opaque_pass(v);
    transparent_pass(v.variant);
    particle_pass(v, q);
    upscale(v);

    stats.shadow_size = v.shadows ? shadow_size : 0;
    stats.lamps = static_cast<int>(lamps.size());
    stats.scaled_width = v.draw_w;
    stats.scaled_height = v.draw_h;
    stats.programs_unready = unready(v.variant);
    if (frame_no % 120 == 0) prune_caches();
}

void Renderer::Impl::warm_up(int width, int height, WarmupProgress& progress, const std::atomic<bool>& stop) {
    if (!ready || width <= 0 || height <= 0) {
        progress.finish();
        return;
    }
    const QualityLevel& q = quality_level(quality);
    // As draw() chooses them for a frame with the sun up.
    const int variant = shadow_variant(q);
    const float scale = std::clamp(q.render_scale, 0.1f, 1.0f);
    const int draw_w = std::max(1, static_cast<int>(std::lround(width * scale)));
    const int draw_h = std::max(1, static_cast<int>(std::lround(height * scale)));
    const bool scaled = draw_w != width || draw_h != height;
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    gl.forget();
    if (variant > 0) ensure_shadow_map(q.shadow_size);
    if (scaled) ensure_scene_target(draw_w, draw_h);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, frame_ubo);
    glFrontFace(GL_CW);
    auto world_target = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, scaled ? scene_fbo : static_cast<GLuint>(target));
        glViewport(0, 0, draw_w, draw_h);
        glDepthFunc(GL_LEQUAL);
        gl.texture(1, variant > 0 ? shadow_tex : 0);
    };
    for (int i = 0; i < static_cast<int>(warm_order().size()); ++i) {
        const WarmStep& s = warm_order()[static_cast<std::size_t>(i)];
        if (stop.load()) break;
        if (!progress.begin(i)) {
            progress.advance();
            continue;
        }
        switch (s.kind) {
        case WarmStep::Lit:
        case WarmStep::Sprite:
            world_target();
            warm_step(s, variant);
            break;
        case WarmStep::Sky:
            world_target();
            gl.blend(Blend::Off);
            gl.cull(false);
            gl.depth(true, false);
            gl.program(sky_prog);
            gl.vertex_array(empty_vao);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            break;
        case WarmStep::Upscale:
            if (!scaled) break;
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
            glViewport(0, 0, width, height);
            gl.texture(1, 0);
            gl.blend(Blend::Off);
            gl.depth(false, false);
            gl.program(upscale_prog);
            gl.texture(0, scene_color);
            gl.vertex_array(empty_vao);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            break;
        case WarmStep::Shadow:
            if (variant == 0) break;
            glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
            glViewport(0, 0, shadow_size, shadow_size);
            glDepthFunc(GL_LESS);
            glEnable(GL_POLYGON_OFFSET_FILL);
            warm_step(s, variant);
            glDisable(GL_POLYGON_OFFSET_FILL);
            break;
        }
        glFinish();
        // Mesa writes its cache from a thread of its own: a moment for it before the game looks there.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        progress.advance();
    }
    gl.program(0);
    gl.vertex_array(0);
    gl.texture(0, 0);
    gl.texture(1, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    progress.finish();
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() {
    impl_->release();
}

bool Renderer::init(std::string& error, bool for_warm_up) {
    impl_->release();
    impl_->quiet = for_warm_up;
    return impl_->init(error);
}

void Renderer::warm_up(int width, int height, WarmupProgress& progress, const std::atomic<bool>& stop) {
    impl_->warm_up(width, height, progress, stop);
}

void Renderer::follow(std::shared_ptr<WarmupProgress> progress, int level) {
    const QualityLevel& q = quality_level(level);
    impl_->warmup = std::move(progress);
    impl_->warmup_variant = shadow_variant(q);
}

void Renderer::set_quality(int level) {
    impl_->quality = std::clamp(level, 0, kQualityLevels - 1);
}

int Renderer::quality() const {
    return impl_->quality;
}

void Renderer::draw_world(engine::Runtime& rt, int width, int height) {
    impl_->draw(rt, width, height);
}

const RenderStats& Renderer::stats() const {
    return impl_->stats;
}

} // namespace app::render
