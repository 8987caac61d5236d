// The UI model through Dear ImGui's draw lists: one background list per frame, filled in the model's draw
// order, rendered by ImGui's OpenGL 3 back end.
#include "app/desktop/UiDrawer.h"

#include "app/desktop/UiView.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Texture.h"
#include "engine/ui/Ui.h"
#include "kit/Minimap.h"
#include "kit/RoadTraffic.h"

#include <backends/imgui_impl_opengl3.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <vector>

namespace app::desktop {

// Paints one frame of the UI model as ImGui draw-list geometry on the current OpenGL context. init
// must succeed first, as it creates the ImGui context and starts the back end; until then draw
// returns at once. A draw fits the reference layout to the window, refreshes fonts and cached
// textures, then walks the model's elements and emits image, minimap and text for them, with the
// overlay lines last. Impl holds what lasts between frames: the two baked fonts and a map from
// model textures to GPU copies.
const char* ui_font_path() {
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

namespace {
// Latin with its accents, general punctuation (dashes, the ellipsis) and the arrows the HUD's direction
// arrow points with: pairs of first and last character, ended by 0.
constexpr ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x2010, 0x206F, 0x2190, 0x21FF, 0};
} // namespace

// Steps through the range pairs until the closing 0; both ends of a pair count as covered. The
// ellipsis U+2026 misses the first pair, falls in 0x2010 to 0x206F and gives true, while U+4E2D
// misses all three and gives false.
bool ui_font_covers(char32_t c) {
    for (const ImWchar* r = kGlyphRanges; r[0] != 0; r += 2)
        if (c >= r[0] && c <= r[1]) return true;
    return false;
}

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

constexpr float kPi = 3.14159265358979f;

// Packs a colour for ImGui, with the group's alpha multiplied into the colour's own: 0.5 * 0.5 =
// 0.25 becomes round(63.75) = 64. The clamp comes before the packing because IM_COL32 shifts the
// values together, and one above 255 would spill into the next channel.
ImU32 to_u32(Color c, float alpha) {
    auto ch = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a * alpha));
}

// Moves the red, green and blue of a towards b by t and keeps a's alpha, so a tint does not change
// how transparent a control is. A channel of 0.5 mixed with white at 0.22 becomes 0.61.
Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a};
}

// Interactable through its own flag and every enabled group above it.
bool usable(const engine::Selectable& s) {
    if (!s.interactable) return false;
    // The walk starts at the control's own object, so a group beside it counts too. One enabled
    // group that is not interactable is enough to block the control, whatever the groups between
    // them say; disabled groups have no say.
    for (const engine::Transform* t = &s.transform(); t; t = t->parent())
        for (engine::UiGroup* g : t->game_object().get_components<engine::UiGroup>())
            if (g->enabled() && !g->interactable) return false;
    return true;
}

// Takes the first live selectable on this object itself, without looking at parents, or null when
// there is none.
engine::Selectable* own_control(GameObject& g) {
    for (engine::Selectable* s : g.get_components<engine::Selectable>())
        if (s->is_live()) return s;
    return nullptr;
}

// The object whose rect an element is laid out in: itself, or the nearest one above it with a rect.
const GameObject* layout_owner(const GameObject& g) {
    for (const engine::Transform* t = &g.transform(); t; t = t->parent())
        if (t->game_object().get_component<engine::UiRect>()) return &t->game_object();
    return nullptr;
}

// A turn about a point on the screen, clockwise by the object's rotation about the depth axis (y is down,
// so the plain rotation matrix turns clockwise as seen).
struct Turn {
    ImVec2 pivot{0, 0};
    float c = 1.0f, s = 0.0f;
    bool none() const { return s == 0.0f && c == 1.0f; }
    ImVec2 operator()(ImVec2 p) const {
        const float dx = p.x - pivot.x, dy = p.y - pivot.y;
        return {pivot.x + dx * c - dy * s, pivot.y + dx * s + dy * c};
    }
    static Turn of(const GameObject& g, const engine::UiRect& rect, ImVec2 a, ImVec2 b) {
        Turn t;
        const float deg = g.transform().local_euler_angles().z;
        if (!std::isfinite(deg) || std::fabs(deg) < 1e-4f) return t;
        const float r = deg * kPi / 180.0f;
        t.c = std::cos(r);
        t.s = std::sin(r);
        t.pivot = {a.x + (b.x - a.x) * rect.pivot.x, a.y + (b.y - a.y) * rect.pivot.y};
        return t;
    }
};

// The point on the rect's edge (or the inscribed ellipse's) seen from its centre at a clockwise angle from
// the top.
ImVec2 edge_point(ImVec2 c, ImVec2 half, float angle, bool ellipse) {
    // Screen y grows downwards, so angle 0 gives (0, -1), straight up, and growing angles turn to
    // the right.
    const float dx = std::sin(angle), dy = -std::cos(angle);
    if (ellipse) return {c.x + dx * half.x, c.y + dy * half.y};
    // The ray leaves the rect at whichever side it meets first, hence the smaller of the two
    // distances. With half = {40, 20} at 45 degrees, tx is about 56.6 and ty about 28.3, so the
    // point is 20 right and 20 up, on the top edge. A component near zero gets a huge distance
    // instead of a division by zero, which leaves the choice to the other side.
    const float tx = std::fabs(dx) > 1e-6f ? half.x / std::fabs(dx) : 1e30f;
    const float ty = std::fabs(dy) > 1e-6f ? half.y / std::fabs(dy) : 1e30f;
    const float t = std::min(tx, ty);
    return {c.x + dx * t, c.y + dy * t};
}

// What the HUD shows this frame: the boxes of its live pictures and texts.
std::vector<engine::ui::Box> hud_boxes() {
    std::vector<engine::ui::Box> out;
    for (GameObject* g : engine::ui::draw_order()) {
        if (engine::ui::band_of(*g) != engine::UiLayer::Band::Hud) continue;
        if (!g->get_component<engine::UiRect>() || engine::ui::group_alpha(*g) <= 0.0f) continue;
        auto* img = g->get_component<engine::Image>();
        auto* text = g->get_component<engine::Text>();
        const bool shows = (img && img->enabled() && img->color.a > 0.0f && img->fill_amount > 0.0f) ||
                           (text && text->enabled() && !text->text.empty());
        if (shows) out.push_back(engine::ui::screen_box(*g));
    }
    return out;
}

} // namespace

// Where a box of w x h reference pixels covers nothing of the HUD (see draw).
engine::ui::Box overlay_spot(float w, float h) {
    const std::vector<engine::ui::Box> hud = hud_boxes();
    const engine::ui::Screen screen = engine::ui::screen();
    auto free = [&](const engine::ui::Box& b) {
        for (const engine::ui::Box& o : hud)
            if (b.x < o.x + o.w && o.x < b.x + b.w && b.y < o.y + o.h && o.y < b.y + b.h) return false;
        return true;
    };
    const float margin = 8.0f;
    for (float x : {margin, screen.width - w - margin})
        for (float y = margin; y + h <= screen.height - margin; y += 4.0f)
            if (engine::ui::Box b{x, y, w, h}; free(b)) return b;
    return {(screen.width - w) * 0.5f, screen.height - h - margin, w, h};
}

struct UiDrawer::Impl {
    bool ready = false;
    ImGuiContext* context = nullptr;
    float font_scale = 0.0f; // the UI scale the fonts were baked for
    ImFont* small = nullptr; // baked at 24 reference pixels
    ImFont* large = nullptr; // baked at 56 reference pixels
    struct GpuTexture {
        // Weak, so the cache does not keep a picture alive after the model has let go of it.
        std::weak_ptr<engine::Texture> source;
        GLuint id = 0;
    };
    std::map<const engine::Texture*, GpuTexture> textures;
    // Mesa's software rasteriser compiles the picture program's pixel code anew for each kind of picture it
    // samples (sides of a power of two or not, the number of mipmap levels): the first loading screen and
    // the first HUD, each bringing pictures of new kinds, stalled their frames by tens of milliseconds. So
    // one picture of each kind, among them the sizes of the game's icons (128 and 160 texels) and gauges
    // (400 × 250), is drawn with no size, one a frame from the second frame on.
    std::vector<std::shared_ptr<engine::Texture>> kinds;
    std::size_t kinds_drawn = 0;
    std::uint64_t frames = 0;

    // Order matters: the back end's shutdown reads the current ImGui context, so it has to come
    // before that context is destroyed. A context without ready is what a failed init leaves
    // behind.
    ~Impl() {
        for (auto& [key, t] : textures)
            if (t.id) glDeleteTextures(1, &t.id);
        if (context) {
            ImGui::SetCurrentContext(context);
            if (ready) ImGui_ImplOpenGL3_Shutdown();
            ImGui::DestroyContext(context);
        }
    }

    void bake_fonts(float scale) {
        // Rebaking is slow, so a change of scale under 5 percent is ignored: fonts baked at 1.0
        // still serve 1.04 but not 1.06. Text is drawn at an explicit pixel size, so its size
        // stays right and just its sharpness differs a little.
        if (font_scale > 0.0f && std::fabs(scale - font_scale) < 0.05f * font_scale) return;
        ImGuiIO& io = ImGui::GetIO();
        // Clearing frees the old fonts and leaves small and large dangling; both are assigned
        // again before this method returns.
        io.Fonts->Clear();
        ImFontConfig cfg;
        cfg.OversampleH = 2;
        cfg.OversampleV = 1;
        // The atlas keeps a pointer to the glyph ranges and not a copy, so the table has to
        // outlive the build. The floors keep glyphs legible in tiny windows: at scale 0.25 the
        // small font would be 6 pixels and is baked at 8.
        small =
            io.Fonts->AddFontFromFileTTF(ui_font_path(), std::max(8.0f, 24.0f * scale), &cfg, kGlyphRanges);
        large =
            io.Fonts->AddFontFromFileTTF(ui_font_path(), std::max(12.0f, 56.0f * scale), &cfg, kGlyphRanges);
        // If either size fails to load, both fall back to ImGui's built-in font, so the drawing
        // code can use the pointers without a test.
        if (!small || !large) {
            io.Fonts->Clear();
            small = large = io.Fonts->AddFontDefault();
        }
        // The GPU still holds the old atlas, whose glyph positions no longer match. The swap must
        // happen before ImGui::NewFrame, since the atlas may not change during a frame.
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
        font_scale = scale;
    }

    ImTextureID texture_of(const std::shared_ptr<engine::Texture>& tex) {
        if (!tex || !tex->valid()) return nullptr;
        auto it = textures.find(tex.get());
        if (it != textures.end() && it->second.source.lock() == tex)
            return (ImTextureID)(intptr_t)it->second.id;
        if (it != textures.end()) {
            glDeleteTextures(1, &it->second.id);
            textures.erase(it);
        }
        GpuTexture g;
        g.source = tex;
        glGenTextures(1, &g.id);
        glBindTexture(GL_TEXTURE_2D, g.id);
        // Mipmaps keep icons drawn large (for 1080p and up) smooth when a smaller window shrinks them.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width, tex->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     tex->rgba.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        textures[tex.get()] = g;
        return (ImTextureID)(intptr_t)g.id;
    }

    // Drops the GPU copies of pictures nobody holds any more.
    void forget_dead_textures() {
        for (auto it = textures.begin(); it != textures.end();) {
            // erase hands back the next valid iterator, which is why the loop header does not
            // advance by itself.
            if (it->second.source.expired()) {
                glDeleteTextures(1, &it->second.id);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }

    void draw_image(ImDrawList& dl, const engine::Image& img, ImVec2 a, ImVec2 b, ImU32 col,
                    const Turn& turn = {}) {
        ImTextureID tex = texture_of(img.texture);
        const float fill = std::clamp(img.fill_amount, 0.0f, 1.0f);
        if (fill <= 0.0f) return;
        if (img.fill_method == engine::Image::FillMethod::Horizontal) {
            const float x = a.x + (b.x - a.x) * fill;
            if (turn.none()) {
                if (tex)
                    dl.AddImage(tex, a, {x, b.y}, {0, 0}, {fill, 1}, col);
                else
                    dl.AddRectFilled(a, {x, b.y}, col);
                return;
            }
            const ImVec2 p1 = turn(a), p2 = turn({x, a.y}), p3 = turn({x, b.y}), p4 = turn({a.x, b.y});
            if (tex)
                dl.AddImageQuad(tex, p1, p2, p3, p4, {0, 0}, {fill, 0}, {fill, 1}, {0, 1}, col);
            else
                dl.AddQuadFilled(p1, p2, p3, p4, col);
            return;
        }
        // Radial: a fan from the centre, clockwise from the top. Without a picture the gauge is the
        // ellipse inside the rect; with one the sweep covers the whole picture.
        const ImVec2 c{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
        const ImVec2 half{(b.x - a.x) * 0.5f, (b.y - a.y) * 0.5f};
        const bool ellipse = tex == nullptr;
        const int steps = std::max(2, static_cast<int>(std::ceil(fill * 64.0f)));
        const ImVec2 white_uv = ImGui::GetIO().Fonts->TexUvWhitePixel;
        auto uv = [&](ImVec2 p) {
            if (!tex) return white_uv;
            return ImVec2{(p.x - a.x) / std::max(1.0f, b.x - a.x), (p.y - a.y) / std::max(1.0f, b.y - a.y)};
        };
        if (tex) dl.PushTextureID(tex);
        dl.PrimReserve(steps * 3, steps * 3);
        for (int i = 0; i < steps; ++i) {
            float a0 = 2.0f * kPi * fill * static_cast<float>(i) / static_cast<float>(steps);
            float a1 = 2.0f * kPi * fill * static_cast<float>(i + 1) / static_cast<float>(steps);
            ImVec2 p0 = edge_point(c, half, a0, ellipse), p1 = edge_point(c, half, a1, ellipse);
            const ImDrawIdx base = static_cast<ImDrawIdx>(dl._VtxCurrentIdx);
            // The picture turns with its object; its texture coordinates stay where they were.
            dl.PrimWriteVtx(turn(c), uv(c), col);
            dl.PrimWriteVtx(turn(p0), uv(p0), col);
            dl.PrimWriteVtx(turn(p1), uv(p1), col);
            dl.PrimWriteIdx(base);
            dl.PrimWriteIdx(static_cast<ImDrawIdx>(base + 1));
            dl.PrimWriteIdx(static_cast<ImDrawIdx>(base + 2));
        }
        if (tex) dl.PopTextureID();
    }

    // Lays the lines out as one block, centred vertically in the rect and aligned horizontally
    // line by line.
    void draw_text(ImDrawList& dl, const engine::Text& text, ImVec2 a, ImVec2 b, float ui_scale,
                   float alpha) {
        if (text.text.empty()) return;
        const float size = std::max(1.0f, text.font_size * ui_scale);
        // The choice goes by the reference size and not by pixels, so a text keeps its font at any
        // window size: 40 uses the large bake, 32 the small one.
        ImFont* font = text.font_size > 32.0f ? large : small;
        std::vector<std::string> lines;
        // Blank lines in the middle are kept and take up height, while a newline at the very end
        // adds no line.
        std::istringstream in(text.text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        const float line_h = size * 1.15f;
        const float total = line_h * static_cast<float>(lines.size());
        // For a rect from 100 to 200 with two lines of size 20, line_h is 23, total is 46 and the
        // text starts at 127. A block taller than the rect sticks out equally above and below.
        float y = (a.y + b.y - total) * 0.5f;
        const ImU32 col = to_u32(text.color, alpha);
        // A soft shadow keeps light text readable over a bright sky or a white panel edge.
        const ImU32 shadow =
            IM_COL32(0, 0, 0, static_cast<int>(150 * std::clamp(alpha * text.color.a, 0.0f, 1.0f)));
        const float off = std::max(1.0f, size * 0.06f);
        const ImU32 outline =
            IM_COL32(0, 0, 0, static_cast<int>(110 * std::clamp(alpha * text.color.a, 0.0f, 1.0f)));
        for (const std::string& line : lines) {
            // The huge width limit and a wrap width of 0 mean lines are measured unbroken; long
            // ones run past the rect.
            ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0.0f, line.c_str());
            float x = a.x + 4.0f * ui_scale;
            if (text.align == engine::Text::Align::Center)
                x = (a.x + b.x - extent.x) * 0.5f;
            else if (text.align == engine::Text::Align::Right)
                x = b.x - extent.x - 4.0f * ui_scale;
            // A thin dark outline and a drop shadow: light text stays readable over sky, road and panels.
            for (ImVec2 d : {ImVec2{-1, 0}, ImVec2{1, 0}, ImVec2{0, -1}, ImVec2{0, 1}})
                dl.AddText(font, size, {x + d.x * off * 0.6f, y + d.y * off * 0.6f}, outline, line.c_str());
            // Shadow and outline go in first, because later entries in a draw list cover earlier
            // ones.
            dl.AddText(font, size, {x + off, y + off}, shadow, line.c_str());
            dl.AddText(font, size, {x, y}, col, line.c_str());
            y += line_h;
        }
    }

    void draw_minimap(ImDrawList& dl, engine::Runtime& rt, const kit::Minimap& map, ImVec2 a, ImVec2 b,
                      float ui_scale, float alpha) {
        const float w = b.x - a.x, h = b.y - a.y;
        auto at = [&](const engine::Vec3& world) {
            Vec2 m = map.to_map(world);
            return ImVec2{a.x + m.x * w, a.y + (1.0f - m.y) * h};
        };
        const float metres = std::max(map.view_radius, 1.0f) * 2.0f;
        dl.PushClipRect(a, b, true);
        // Deep water under everything, then the city's edge: the player sees where the streets end.
        for (const kit::MapSegment& sea : map.water)
            dl.AddLine(at(sea.a), at(sea.b), to_u32({0.12f, 0.32f, 0.62f, 1.0f}, alpha),
                       std::max(2.0f, sea.width / metres * w));
        for (const kit::MapSegment& edge : map.edges)
            dl.AddLine(at(edge.a), at(edge.b), to_u32({0.9f, 0.2f, 0.15f, 1.0f}, alpha),
                       std::max(3.0f, 3.0f * ui_scale));
        for (const kit::MapSegment& road : map.roads) {
            const float thick = std::max(2.0f, road.width / metres * w);
            dl.AddLine(at(road.a), at(road.b), to_u32({0.55f, 0.57f, 0.6f, 1.0f}, alpha), thick);
        }
        for (const kit::MapSegment& road : map.roads)
            dl.AddLine(at(road.a), at(road.b), to_u32({0.85f, 0.8f, 0.4f, 0.6f}, alpha),
                       std::max(1.0f, ui_scale));
        // The way to the current target along the roads, over the roads and under everything else.
        if (map.route.size() >= 2) {
            std::vector<ImVec2> way;
            way.reserve(map.route.size());
            for (const engine::Vec3& p : map.route)
                way.push_back(at(p));
            const float thick = std::max(3.0f, 4.0f * ui_scale);
            dl.AddPolyline(way.data(), static_cast<int>(way.size()), to_u32({0.05f, 0.1f, 0.2f, 0.8f}, alpha),
                           ImDrawFlags_None, thick + 2.0f * std::max(1.0f, ui_scale));
            dl.AddPolyline(way.data(), static_cast<int>(way.size()),
                           to_u32({0.25f, 0.85f, 1.0f, 1.0f}, alpha), ImDrawFlags_None, thick);
        }
        // Traffic as small dots.
        for (const auto& obj : rt.scene().objects()) {
            if (obj->is_pending_destroy() || !obj->active_in_hierarchy()) continue;
            auto* car = obj->get_component<kit::TrafficVehicle>();
            if (!car) continue;
            const engine::Vec3 p = car->position();
            if (!map.on_map(p)) continue;
            dl.AddCircleFilled(at(p), std::max(2.0f, 3.5f * ui_scale),
                               to_u32({0.95f, 0.95f, 0.95f, 0.9f}, alpha));
        }
        dl.PopClipRect();
        // Job sites stay visible at the map's edge when they lie beyond it, so the player knows the way.
        const ImVec2 c{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
        const float pulse =
            0.75f + 0.25f * std::sin(static_cast<float>(rt.time().realtime_since_startup) * 6.0f);
        // Mission rings in their own yellow, smaller and steady, under the goals.
        for (const engine::Vec3& m : map.places) {
            ImVec2 p = at(m);
            const float r = 6.0f * ui_scale;
            p.x = std::clamp(p.x, a.x + r, b.x - r);
            p.y = std::clamp(p.y, a.y + r, b.y - r);
            dl.AddCircleFilled(p, r, to_u32({1.0f, 0.82f, 0.15f, 1.0f}, alpha));
            dl.AddCircle(p, r, to_u32({0.2f, 0.15f, 0.0f, 1.0f}, alpha), 16, std::max(1.0f, 1.5f * ui_scale));
        }
        for (const engine::Vec3& m : map.markers) {
            ImVec2 p = at(m);
            const float r = 8.0f * ui_scale;
            p.x = std::clamp(p.x, a.x + r, b.x - r);
            p.y = std::clamp(p.y, a.y + r, b.y - r);
            dl.AddCircleFilled(p, r * pulse, to_u32({1.0f, 0.25f, 0.1f, 1.0f}, alpha));
            dl.AddCircle(p, r, to_u32(Color::white(), alpha), 16, std::max(1.0f, 1.5f * ui_scale));
        }
        // The player: an arrow at the centre, turned by its heading (north up).
        if (map.get_target()) {
            const float head = map.target_heading() * kPi / 180.0f;
            const float s = 10.0f * ui_scale;
            auto rot = [&](float x, float y) {
                return ImVec2{c.x + x * std::cos(head) - y * std::sin(head),
                              c.y + x * std::sin(head) + y * std::cos(head)};
            };
            // An arrowhead with a notched tail, so which end leads reads at a glance even this small (a
            // plain wide triangle could be taken for pointing either way).
            const ImVec2 tip = rot(0, -s * 1.4f), left = rot(-s * 0.85f, s), right = rot(s * 0.85f, s),
                         notch = rot(0, s * 0.35f);
            const ImU32 fill = to_u32({0.2f, 0.7f, 1.0f, 1.0f}, alpha);
            dl.AddTriangleFilled(tip, notch, left, fill);
            dl.AddTriangleFilled(tip, right, notch, fill);
            const ImVec2 outline[] = {tip, right, notch, left};
            dl.AddPolyline(outline, 4, to_u32(Color::white(), alpha), ImDrawFlags_Closed,
                           std::max(1.0f, 1.5f * ui_scale));
        }
        dl.AddRect(a, b, to_u32({1, 1, 1, 0.7f}, alpha), 0.0f, 0, std::max(1.0f, 2.0f * ui_scale));
    }
};

// Touches neither ImGui nor OpenGL, so a drawer can be made before a GL context exists.
UiDrawer::UiDrawer() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
UiDrawer::~UiDrawer() = default;

bool UiDrawer::init(std::string& error) {
    if (impl_->ready) return true;
    if (!std::filesystem::exists(ui_font_path())) {
        error =
            std::string("the UI font is missing: ") + ui_font_path() + " (Debian package fonts-dejavu-core)";
        return false;
    }
    IMGUI_CHECKVERSION();
    impl_->context = ImGui::CreateContext();
    ImGui::SetCurrentContext(impl_->context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // nothing of ImGui's own is stored
    io.LogFilename = nullptr;
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        error = "the UI drawer could not start on this OpenGL context";
        return false;
    }
    for (const auto& [w, h] :
         {std::pair{1, 1}, {2, 2}, {3, 2}, {2, 3}, {3, 3}, {128, 128}, {400, 250}, {160, 160}}) {
        auto t = std::make_shared<engine::Texture>();
        t->width = w;
        t->height = h;
        t->rgba.assign(static_cast<std::size_t>(w * h * 4), 255);
        t->name = "picture kind";
        impl_->kinds.push_back(std::move(t));
    }
    impl_->ready = true;
    return true;
}

void UiDrawer::draw(engine::Runtime& rt, int width, int height, const PointerLook& pointer,
                    const std::vector<std::string>& overlay) {
    if (!impl_->ready || width <= 0 || height <= 0) return;
    Impl& m = *impl_;
    ImGui::SetCurrentContext(m.context);
    const UiView view = UiView::fit(width, height);
    engine::ui::set_screen(view.screen);
    m.bake_fonts(view.scale);
    m.forget_dead_textures();

    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    io.DeltaTime = 1.0f / 60.0f;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    ImDrawList& dl = *ImGui::GetBackgroundDrawList();

    // The control the pointer is over, as a tap there would find it.
    engine::Selectable* hovered = pointer.present ? engine::ui::hit_test(pointer.point) : nullptr;

    for (GameObject* g : engine::ui::draw_order()) {
        const float alpha = engine::ui::group_alpha(*g);
        if (alpha <= 0.0f) continue;
        const GameObject* owner = layout_owner(*g);
        if (!owner) continue;
        const engine::ui::Box box = engine::ui::screen_box(*owner);
        const Vec2 pa = view.to_pixels({box.x, box.y});
        const Vec2 pb = view.to_pixels({box.x + box.w, box.y + box.h});
        const ImVec2 a{pa.x, pa.y}, b{pb.x, pb.y};
        const bool own_rect = owner == g;

        engine::Selectable* control = own_control(*g);
        auto* image = g->get_component<engine::Image>();
        if (image && image->enabled() && own_rect) {
            Color c = image->color;
            if (control) {
                if (!usable(*control))
                    c = Color{c.r * 0.45f + 0.2f, c.g * 0.45f + 0.2f, c.b * 0.45f + 0.2f, c.a * 0.6f};
                else if (pointer.pressed == control && hovered == control)
                    c = mix(c, Color::black(), 0.3f);
                else if (hovered == control || pointer.focused == control)
                    c = mix(c, Color::white(), 0.22f);
            }
            if (c.a > 0.0f) {
                const bool rounded = control && !image->texture;
                const Turn turn = Turn::of(*g, *g->get_component<engine::UiRect>(), a, b);
                if (rounded && image->fill_amount >= 1.0f && turn.none())
                    dl.AddRectFilled(a, b, to_u32(c, alpha), 8.0f * view.scale);
                else
                    m.draw_image(dl, *image, a, b, to_u32(c, alpha), turn);
                if (control && usable(*control) && hovered == control)
                    dl.AddRect(a, b, to_u32({1, 1, 1, 0.85f}, alpha), 8.0f * view.scale, 0,
                               std::max(1.0f, 2.0f * view.scale));
                if (control && pointer.focused == control)
                    dl.AddRect({a.x - 3 * view.scale, a.y - 3 * view.scale},
                               {b.x + 3 * view.scale, b.y + 3 * view.scale},
                               to_u32({1.0f, 0.85f, 0.2f, 1.0f}, alpha), 10.0f * view.scale, 0,
                               std::max(2.0f, 4.0f * view.scale));
            }
        }
        if (auto* map = g->get_component<kit::Minimap>(); map && own_rect)
            m.draw_minimap(dl, rt, *map, a, b, view.scale, alpha);
        if (auto* text = g->get_component<engine::Text>(); text && text->enabled()) {
            // A disabled button's label fades with it.
            float ta = alpha;
            for (const engine::Transform* t = g->transform().parent(); t && ta == alpha; t = t->parent())
                if (engine::Selectable* s = own_control(t->game_object()); s && !usable(*s))
                    ta = alpha * 0.55f;
            m.draw_text(dl, *text, a, b, view.scale, ta);
        }
    }

    if (!overlay.empty()) {
        // The frame-time lines go where they cover nothing the HUD shows: the first free place down the left
        // edge, then down the right one, else the bottom middle.
        const float size = std::max(11.0f, 16.0f * view.scale);
        float wmax = 0.0f;
        for (const std::string& line : overlay)
            wmax = std::max(wmax, m.small->CalcTextSizeA(size, 1e9f, 0.0f, line.c_str()).x);
        const float bw = (wmax + 16.0f) / view.scale;
        const float bh = (8.0f + size * 1.2f * static_cast<float>(overlay.size())) / view.scale;
        const engine::ui::Box spot = overlay_spot(bw, bh);
        const Vec2 p0 = view.to_pixels({spot.x, spot.y});
        const Vec2 p1 = view.to_pixels({spot.x + spot.w, spot.y + spot.h});
        dl.AddRectFilled({p0.x, p0.y}, {p1.x, p1.y}, IM_COL32(0, 0, 0, 170), 4.0f);
        float y = p0.y + 4.0f;
        for (const std::string& line : overlay) {
            dl.AddText(m.small, size, {p0.x + 8.0f, y}, IM_COL32(255, 255, 140, 255), line.c_str());
            y += size * 1.2f;
        }
    }

    // A save that cannot be written: one quiet line at the bottom, over everything, until it is saved again.
    {
        const std::string notice = rt.store().problem();
        if (!notice.empty()) {
            const float size = std::max(12.0f, 18.0f * view.scale);
            const float w = m.small->CalcTextSizeA(size, 1e9f, 0.0f, notice.c_str()).x;
            const Vec2 base = view.to_pixels(
                {engine::UiRect::kReferenceWidth / 2.0f, engine::UiRect::kReferenceHeight - 12.0f});
            const ImVec2 a{base.x - w / 2.0f - 8.0f, base.y - size - 8.0f};
            dl.AddRectFilled(a, {base.x + w / 2.0f + 8.0f, base.y}, IM_COL32(0, 0, 0, 160), 4.0f);
            dl.AddText(m.small, size, {a.x + 8.0f, a.y + 4.0f}, IM_COL32(255, 210, 150, 255), notice.c_str());
        }
    }

    if (++m.frames >= 2 && m.kinds_drawn < m.kinds.size()) {
        if (ImTextureID tex = m.texture_of(m.kinds[m.kinds_drawn++]))
            dl.AddImage(tex, {0, 0}, {0, 0}, {0, 0}, {1, 1}, IM_COL32(255, 255, 255, 0));
        if (m.kinds_drawn == m.kinds.size()) m.kinds.clear(); // their copies go with the next frame
    }

    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

} // namespace app::desktop
