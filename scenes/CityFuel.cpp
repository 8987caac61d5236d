// The fuel gauge in the HUD's top row and the refuelling panel with its filling gauge, GO button and
// loading panel, wired to the refuelling station.
#include "engine/ui/Ui.h"
#include "game/ads/AdsManagerScript.h"
#include "game/gameplay/GameManager.h"
#include "game/missions/MissionSignals.h"
#include "game/missions/Refuel_Script.h"
#include "scenes/CityParts.h"

namespace scenes {

using namespace engine;

void build_fuel(CityBuild& b) {
    constexpr float W = UiRect::kReferenceWidth;
    constexpr float H = UiRect::kReferenceHeight;
    Scene& s = b.scene;
    GameObject& obj = s.create("Refuel_Script");
    auto& fuel = obj.add_component<game::Refuel_Script>();

    // Top row, between the pause button (W/2 - 30 .. W/2 + 30) and the minimap (from W - 230).
    Transform* hud = &b.hud->transform();
    GameObject& gauge = make_panel(s, "FuelGauge", 700, 14, 210, 44, Color(0.05f, 0.07f, 0.12f, 0.8f), hud);
    gauge.get_component<Image>()->raycast_target = false;
    make_text(s, "FuelLabel", "FUEL", 704, 14, 60, 44, 20, &gauge.transform());
    GameObject& track =
        make_panel(s, "FuelTrack", 766, 26, 136, 20, Color(0.25f, 0.05f, 0.05f, 1.0f), &gauge.transform());
    track.get_component<Image>()->raycast_target = false;
    GameObject& needle =
        make_panel(s, "FuelNeedle", 766, 26, 136, 20, Color(0.95f, 0.75f, 0.15f, 1.0f), &gauge.transform());
    auto* needle_img = needle.get_component<Image>();
    needle_img->raycast_target = false;

    GameObject& panel =
        make_panel(s, "RefuelPanel", W / 2 - 220, 150, 440, 330, Color(0.05f, 0.07f, 0.12f, 0.94f));
    Transform* pt = &panel.transform();
    make_text(s, "RefuelTitle", "Out of fuel", W / 2 - 220, 165, 440, 50, 36, pt);
    make_text(s, "RefuelHint", "Refuelling...", W / 2 - 220, 215, 440, 40, 24, pt);
    make_panel(s, "RefuelTrack", W / 2 - 170, 270, 340, 36, Color(0.25f, 0.05f, 0.05f, 1.0f), pt);
    GameObject& refuel_needle =
        make_panel(s, "RefuelNeedle", W / 2 - 170, 270, 340, 36, Color(0.95f, 0.75f, 0.15f, 1.0f), pt);
    GameObject& go = make_button(
        s, "Refuel_ToGamePlay", "GO", W / 2 - 100, 370, 200, 80, [&fuel] { fuel.Refuel_ToGamePlay(); }, pt,
        Color(0.15f, 0.6f, 0.25f, 0.95f));
    go.set_active(false);
    panel.set_active(false);

    GameObject& loading = make_panel(s, "RefuelLoadingAdvert", 0, 0, W, H, Color::black());
    make_text(s, "RefuelLoadingText", "Loading...", 0, H / 2 - 40, W, 80, 40, &loading.transform());
    loading.set_active(false);

    fuel.FuelNeedle = needle_img;
    fuel.RefuelNeedle = refuel_needle.get_component<Image>();
    fuel.RefuelPanel = &panel;
    fuel.Refuel_GO_BUTTON = &go;
    fuel.LoadingAdvert = &loading;
    // The station asks whether a full-screen advert is ready of the ad manager, which sits above it.
    s.signal<game::AdvertLoaded>().connect([](game::AdvertLoaded& q) {
        game::AdsManagerScript* ads = game::AdsManagerScript::adsManagerScript.get();
        q.loaded = ads && ads->is_adLoaded();
    });
}

} // namespace scenes
