// Building the dump lines. Floats go through their shortest text so the same state always prints the same.
#include "app/runner/Dump.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Store.h"
#include "engine/looks/Camera.h"
#include "engine/physics/ParticleSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Texture.h"
#include "engine/ui/Ui.h"
#include "game/promo/IAS_Manager.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace app {

using json = nlohmann::ordered_json;

// Builds JSON objects from live engine and game state, which json_line turns into printable text;
// nothing here changes the game. Each dump reads its source afresh and writes null or an empty
// list where something is absent, so the keys stay in place for a reader. Floats pass through
// json_number: 0.1f becomes the text "0.1" and is read back as the double 0.1, since widening it
// directly would expose the float's rounding error. A NaN or infinity becomes null, having no JSON
// form. One byte of the buffer is kept back for the terminator that strtod needs.
json json_number(float v) {
    if (!std::isfinite(v)) return nullptr;
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, v);
    if (ec != std::errc()) return static_cast<double>(v);
    *end = '\0';
    return std::strtod(buf, nullptr);
}

std::string json_line(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

json dump_store(engine::Store& store) {
    json rows = json::array();
    for (const engine::StoreEntry& e : store.entries()) {
        json row;
        row["key"] = e.key;
        row["kind"] = engine::store_kind_name(e.value);
        // The value is a variant and the last branch takes it to be a string: std::get throws for
        // any other type, so a new kind of entry needs its own branch here.
        if (const int* i = std::get_if<int>(&e.value))
            row["value"] = *i;
        else if (const float* f = std::get_if<float>(&e.value))
            row["value"] = json_number(*f);
        else
            row["value"] = std::get<std::string>(e.value);
        rows.push_back(std::move(row));
    }
    return json{{"store", rows}};
}

namespace {
json color_json(const engine::Color& c) {
    return json::array({json_number(c.r), json_number(c.g), json_number(c.b), json_number(c.a)});
}
} // namespace

// Text and colour are written as null when the object has neither component, but ortho_size
// appears only for an object with a Camera. Position is in world space like the rotation, so a
// child's figures include its parents' placement.
json dump_object(const engine::GameObject& object) {
    json j;
    j["object"] = object.name();
    j["active"] = object.active_in_hierarchy();
    j["active_self"] = object.active_self();
    engine::Vec3 p = object.transform().position();
    j["position"] = json::array({json_number(p.x), json_number(p.y), json_number(p.z)});
    engine::Vec3 r = object.transform().euler_angles(); // world, degrees
    j["rotation"] = json::array({json_number(r.x), json_number(r.y), json_number(r.z)});
    if (const auto* cam = object.get_component<engine::Camera>())
        j["ortho_size"] = json_number(cam->orthographic_size);
    const auto* text = object.get_component<engine::Text>();
    // Both sides are wrapped in json because the conditional needs one common type; an empty text
    // stays "" and so differs from null, which means no Text at all.
    j["text"] = text ? json(text->text) : json(nullptr);
    if (const auto* image = object.get_component<engine::Image>())
        j["color"] = color_json(image->color);
    else if (text)
        j["color"] = color_json(text->color);
    else
        j["color"] = nullptr;
    json children = json::array();
    // Direct children only, by name; grandchildren are not listed.
    for (engine::Transform* c : object.transform().children())
        children.push_back(c->game_object().name());
    j["children"] = std::move(children);
    return j;
}

json dump_panels() {
    json list = json::array();
    for (engine::GameObject* g : engine::ui::live_elements()) {
        const auto* text = g->get_component<engine::Text>();
        list.push_back(json{{"name", g->name()}, {"text", text ? json(text->text) : json(nullptr)}});
    }
    return json{{"panels", list}};
}

json dump_stats(engine::Runtime& rt, const TrafficFigures& traffic) {
    int bodies = 0, particles = 0;
    // Physics and particles are counted per scene, so the running and the persistent scene are
    // added up: 12 bodies in one and 3 in the other give 15. A scene without the system adds
    // nothing. The behaviour count and the time figures come from the runtime itself and must stay
    // outside this loop.
    for (engine::Scene* s : {&rt.scene(), &rt.persistent_scene()}) {
        if (auto* physics = s->find_system<engine::PhysicsWorld>()) bodies += physics->body_count();
        if (auto* world = s->find_system<engine::ParticleWorld>())
            for (const engine::ParticleSystem* p : world->systems())
                particles += p->particle_count();
    }
    const engine::Time& t = rt.time();
    json stats{{"traffic_vehicles", traffic.vehicles},
               {"failed_spawns", traffic.failed_spawns},
               {"physics_bodies", bodies},
               {"particles", particles},
               {"behaviours", rt.live_behaviour_count()},
               {"frames", t.frame_count},
               {"fixed_steps", t.fixed_step_count},
               {"game_time", t.time}};
    return json{{"stats", stats}};
}

json dump_promo() {
    // May be null; each use below tests it, so the dump has the same keys with or without a
    // manager.
    const game::IAS_Manager* m = game::IAS_Manager::Instance.get();
    auto banners = [](const std::vector<std::string>& urls, const std::vector<std::string>& images,
                      const std::vector<game::IAS_Manager::TexturePtr>& textures) {
        json list = json::array();
        // The URL list sets the number of banners and the other two are matched by index, each
        // with its own bounds check. With three URLs, two images and one texture, the second
        // banner has null sizes and the third has a null image as well.
        for (std::size_t i = 0; i < urls.size(); ++i) {
            const engine::Texture* t = i < textures.size() ? textures[i].get() : nullptr;
            list.push_back(json{{"url", urls[i]},
                                {"image", i < images.size() ? json(images[i]) : json(nullptr)},
                                {"width", t ? json(t->width) : json(nullptr)},
                                {"height", t ? json(t->height) : json(nullptr)}});
        }
        return list;
    };
    json j;
    j["main_ready"] = m && m->Main_IASReady();
    j["backscreen_ready"] = m && m->Backscreen_IASReady();
    j["main"] =
        m ? banners(m->Main_BannerURLs, m->Main_BannerImageURLs, m->Main_BannerTextures) : json::array();
    j["backscreen"] =
        m ? banners(m->Backscreen_BannerURLs, m->Backscreen_BannerImageURLs, m->Backscreen_BannerTextures)
          : json::array();
    j["installed"] = m ? json(m->InstalledApps()) : json::array();
    return j;
}

} // namespace app
