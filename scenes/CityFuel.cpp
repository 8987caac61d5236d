// The fuel gauge in the HUD's top row and the refuelling panel with its filling gauge, GO button and
// loading panel, wired to the refuelling station.
#include "engine/ui/Ui.h"
#include "game/ads/AdsManagerScript.h"
#include "game/gameplay/GameManager.h"
#include "game/missions/Refuel_Script.h"
#include "scenes/CityParts.h"
#include "scenes/IconArt.h"
#include "scenes/Icons.h"

namespace scenes {

using namespace engine;

void build_fuel(CityBuild& b) {
    constexpr float W = UiRect::kReferenceWidth;
    constexpr float H = UiRect::kReferenceHeight;
    Scene& s = b.scene;
    GameObject& obj = s.create("Refuel_Script");
    auto& fuel = obj.add_component<game::Refuel_Script>();

    // Top row, between the pause button (W/2 - 34 .. W/2 + 34) and the score (from 916): the pump, and a
    // dial whose needle hangs from the top and swings from E at the left to F at the right.
    Transform* hud = &b.hud->transform();
    GameObject& gauge = make_panel(s, "FuelGauge", 700, 14, 210, 60, Color(0.05f, 0.07f, 0.12f, 0.8f), hud);
    anchored(gauge, UiAnchor::top());
    gauge.get_component<Image>()->raycast_target = false;
    GameObject& pump = make_panel(s, "FuelIcon", 708, 20, 48, 48, Color::white(), &gauge.transform());
    pump.get_component<Image>()->texture = icons::get("fuel");
    pump.get_component<Image>()->raycast_target = false;
    // The dial: 320 x 200 pictures shown at 96 x 60, the hub at the top middle.
    auto dial = [&](const std::string& name, const std::string& picture, float x, float y, float w, float h,
                    Transform* parent) -> Image& {
        GameObject& g = make_panel(s, name, x, y, w, h, Color::white(), parent);
        auto* img = g.get_component<Image>();
        img->texture = icons::get(picture);
        img->raycast_target = false;
        g.get_component<UiRect>()->pivot = {icon_art::kGaugeHubX, icon_art::kGaugeHubY};
        return *img;
    };
    dial("FuelFace", "fuel_face", 780, 14, 96, 60, &gauge.transform());
    make_text(s, "FuelE", "E", 762, 14, 22, 26, 18, &gauge.transform(), Color(0.95f, 0.45f, 0.4f, 1.0f));
    make_text(s, "FuelF", "F", 874, 14, 22, 26, 18, &gauge.transform());
    Image& needle_img = dial("FuelNeedle", "fuel_needle", 780, 14, 96, 60, &gauge.transform());

    GameObject& panel =
        make_panel(s, "RefuelPanel", W / 2 - 220, 150, 440, 330, Color(0.05f, 0.07f, 0.12f, 0.94f));
    in_band(panel, UiLayer::Band::Dialog);
    Transform* pt = &panel.transform();
    make_text(s, "RefuelTitle", "Out of fuel", W / 2 - 220, 165, 440, 50, 36, pt);

    // The panel's own dial, larger, from -70 to 70.
    dial("RefuelFace", "refuel_face", W / 2 - 112, 250, 224, 140, pt);
    make_text(s, "RefuelE", "E", W / 2 - 150, 250, 36, 36, 26, pt, Color(0.95f, 0.45f, 0.4f, 1.0f));
    make_text(s, "RefuelF", "F", W / 2 + 114, 250, 36, 36, 26, pt);
    Image& refuel_needle = dial("RefuelNeedle", "refuel_needle", W / 2 - 112, 250, 224, 140, pt);
    // "Refuelling..." sits where GO appears, so the button covers it once the tank is full.
    make_text(s, "RefuelHint", "Refuelling...", W / 2 - 100, 390, 200, 76, 24, pt);
    GameObject& go = make_button(
        s, "Refuel_ToGamePlay", "GO", W / 2 - 100, 390, 200, 76, [&fuel] { fuel.Refuel_ToGamePlay(); }, pt,
        Color(0.15f, 0.6f, 0.25f, 1.0f));
    go.set_active(false);
    panel.set_active(false);

    GameObject& loading = make_panel(s, "RefuelLoadingAdvert", 0, 0, W, H, Color::black());
    anchored(in_band(loading, UiLayer::Band::Veil), UiAnchor::stretch());
    make_text(s, "RefuelLoadingText", "Loading...", 0, H / 2 - 40, W, 80, 40, &loading.transform());
    loading.set_active(false);

    fuel.FuelNeedle = &needle_img;
    fuel.RefuelNeedle = &refuel_needle;
    fuel.RefuelPanel = &panel;
    fuel.Refuel_GO_BUTTON = &go;
    fuel.LoadingAdvert = &loading;
    game::Refuel_Script::advert_loaded = [] {
        game::AdsManagerScript* ads = game::AdsManagerScript::adsManagerScript.get();
        return ads && ads->is_adLoaded();
    };
}

} // namespace scenes
