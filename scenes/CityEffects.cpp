// The city's scene effects: a sky of clouds and a sun glow that turns with the camera in use, flickering
// fire lights and one broken street lamp, the white screen flash of a hard knock, and the small activation
// switches the panels use.
#include "engine/core/Transform.h"
#include "engine/looks/LensFlare.h"
#include "engine/looks/Light.h"
#include "engine/ui/Ui.h"
#include "game/effects/ActivationUtilities.h"
#include "game/effects/FlashCamera.h"
#include "game/effects/LightFlicker.h"
#include "game/effects/RealSky.h"
#include "game/effects/SkyAnchor.h"
#include "game/gameplay/GameManager.h"
#include "kit/Walker.h"
#include "scenes/CityParts.h"

#include <limits>

namespace scenes {

using namespace engine;

namespace {

// Clouds far ahead and above the view (the sky object carries the camera's rotation, so these are where
// the camera looks), and the sun's glow, put towards the sun every frame.
void build_sky(CityBuild& b) {
    Scene& s = b.scene;
    GameObject& sky = s.create("RealSky");
    sky.set_active(false); // shown at the first frame, once it can turn with a camera
    auto& rs = sky.add_component<game::RealSky>();
    rs.Drovik_camera = b.camera;
    rs.Drovik_CamerObjParent = b.camera;
    rs.playerFPS = b.walker;
    if (b.walker)
        if (auto* legs = b.walker->get_component<kit::Walker>(); legs && legs->head)
            rs.FPSCamera = &legs->head->game_object();
    auto cloud = make_look("Cloud", {0.97f, 0.97f, 1.0f, 1.0f}, Material::Surface::Unlit);
    auto cloud_shade = make_look("CloudShade", {0.86f, 0.88f, 0.93f, 1.0f}, Material::Surface::Unlit);
    const struct {
        float x, y, z, w;
    } clouds[] = {{-300, 165, 450, 120}, {-110, 195, 480, 90}, {90, 150, 440, 140}, {290, 185, 470, 100}};
    for (const auto& c : clouds) {
        GameObject& g = s.create("Cloud", &sky.transform());
        g.transform().set_local_position({c.x, c.y, c.z});
        Transform& t = g.transform();
        add_part(s, t, "Puff", Shape::Kind::Sphere, {0, 0, 0}, {c.w, c.w * 0.32f, 40}, cloud);
        add_part(s, t, "Puff", Shape::Kind::Sphere, {-c.w * 0.28f, c.w * 0.1f, -5},
                 {c.w * 0.5f, c.w * 0.3f, 36}, cloud);
        add_part(s, t, "Puff", Shape::Kind::Sphere, {c.w * 0.22f, c.w * 0.14f, -8},
                 {c.w * 0.45f, c.w * 0.34f, 34}, cloud);
        add_part(s, t, "PuffBase", Shape::Kind::Sphere, {0, -c.w * 0.08f, 4}, {c.w * 0.9f, c.w * 0.12f, 36},
                 cloud_shade);
    }
    GameObject& glow = s.create("SunGlow", &sky.transform());
    glow.add_component<LensFlare>(Color(1.0f, 0.93f, 0.75f, 0.85f), 14.0f);
    auto& anchor = sky.add_component<game::SkyAnchor>();
    anchor.sky = &rs;
    anchor.sun_glow = &glow.transform();
    if (GameObject* sun = s.find("Sun")) anchor.sun = &sun->transform();
    s.create("SkyShower").add_component<game::enabla>().o1 = &sky;
}

// Every job site's fire light flickers, as its flames do.
void flicker_fire_lights(Scene& s) {
    for (const auto& o : s.objects())
        if (o->name() == "SiteLight" && o->get_component<Light>()) o->add_component<game::LightFlicker>();
}

// The lit street lamp nearest the start is broken: it flickers from nothing to its full light.
void break_a_street_lamp(CityBuild& b) {
    Light* best = nullptr;
    float best_d = std::numeric_limits<float>::max();
    for (const auto& o : b.scene.objects()) {
        if (o->name() != "LampHead") continue;
        Light* l = o->get_component<Light>();
        if (!l) continue;
        const float d = glm::distance(o->transform().position(), b.layout.start_position);
        if (d < best_d) {
            best_d = d;
            best = l;
        }
    }
    if (!best) return;
    GameObject& head = best->game_object();
    if (Transform* lamp = head.transform().parent()) lamp->game_object().set_name("BrokenStreetLamp");
    auto& flicker = head.add_component<game::LightFlicker>();
    flicker.flickerIntensity = best->intensity;
}

// A white sheet over the whole screen, clear until a knock flashes it; taps go through it.
void build_screen_flash(CityBuild& b) {
    GameObject& sheet = b.panels("screen_flash")["ScreenFlash"];
    // Over everything the game shows, adverts and veils too, and over the whole window whatever its shape.
    anchored(in_band(sheet, UiLayer::Band::Flash), UiAnchor::stretch());
    if (auto* image = sheet.get_component<Image>()) image->raycast_target = false;
    auto& group = sheet.add_component<UiGroup>(0.0f);
    group.blocks_raycasts = false;
    group.interactable = false;
    b.scene.create("FlashCamera").add_component<game::FlashCamera>().myCG = &group;
}

void add_activation_switches(CityBuild& b) {
    Scene& s = b.scene;
    // A mission's HUD panel coming up hides the fuel gauge: fuel does not drain in a mission.
    if (GameObject* gauge = s.find_any("FuelGauge"))
        for (const char* name : {"Mission1Time_Panel", "ChasePanel", "Mission6Panel"})
            if (GameObject* p = s.find_any(name)) p->add_component<game::enabledeact>().refuel = gauge;
    // The first game's hint is gone for good once it has been hidden.
    if (GameObject* hint = b.gm ? b.gm->Tutorial_animatior.get() : nullptr)
        hint->add_component<game::ondisabled>();
    // The driving controls start a short timer each time they come up.
    if (b.drive) {
        auto& t = b.drive->add_component<game::instnew>();
        t.ti = 0.5f;
        t.thisjoy = b.drive;
    }
}

} // namespace

void build_city_effects(CityBuild& b) {
    build_sky(b);
    flicker_fire_lights(b.scene);
    break_a_street_lamp(b);
    add_activation_switches(b);
    build_screen_flash(b); // last, so it covers every panel
}

} // namespace scenes
