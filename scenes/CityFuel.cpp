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
    Scene& s = b.scene;
    GameObject& obj = s.create("Refuel_Script");
    auto& fuel = obj.add_component<game::Refuel_Script>();

    b.targets->fuel = &fuel;

    // Top row, between the pause button (W/2 - 30 .. W/2 + 30) and the minimap (from W - 230).
    BuiltUi gauge = b.panels("fuel_gauge", &b.hud->transform());
    BuiltUi ui = b.panels("refuel");
    fuel.FuelNeedle = gauge["FuelNeedle"].get_component<Image>();
    fuel.RefuelNeedle = ui["RefuelNeedle"].get_component<Image>();
    fuel.RefuelPanel = &ui["RefuelPanel"];
    fuel.Refuel_GO_BUTTON = &ui["Refuel_ToGamePlay"];
    fuel.LoadingAdvert = &ui["RefuelLoadingAdvert"];
    // The station asks whether a full-screen advert is ready of the ad manager, which sits above it.
    s.signal<game::AdvertLoaded>().connect([](game::AdvertLoaded& q) {
        game::AdsManagerScript* ads = game::AdsManagerScript::adsManagerScript.get();
        q.loaded = ads && ads->is_adLoaded();
    });
}

} // namespace scenes
