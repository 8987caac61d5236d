// The gameplay scene controller: start-up counters, traffic for the selected map, respawn, the garage, pause
// and exit panels, the back key and the store links.
#include "game/gameplay/GameManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Checked.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/platform/AppServices.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/Ui.h"
#include "game/core/AdBridge.h"
#include "game/core/Handles.h"
#include "game/core/Prefs.h"
#include "game/core/StorePages.h"
#include "game/core/VehicleHold.h"
#include "game/gameplay/GameUI.h"
#include "game/gameplay/GameplaySignals.h"
#include "kit/FollowCamera.h"
#include "kit/RoadTraffic.h"
#include "kit/VehicleController.h"
#include "kit/Walker.h"

#include <string>

namespace game {

// Runs a gameplay scene from start-up to exit. On awake it registers itself and counts the start;
// start then restores the saved totals and launches traffic, and update handles the back key and
// the direction arrow. The panel methods switch some mix of objects, time scale, walker and
// vehicle drag, so whatever an opening step freezes or hides, the closing one has to restore.
// Panel holds act on the registered controller's vehicle, while respawn moves this controller's
// own.
engine::Ref<GameManager> GameManager::Instance;

namespace {

// The walking character's first-person controller.
kit::Walker* walker_of(const engine::Ref<engine::Transform>& fps) {
    auto* t = fps.get();
    return t ? t->game_object().get_component<kit::Walker>() : nullptr;
}

void enable_walker(const engine::Ref<engine::Transform>& fps, bool on) {
    if (auto* w = walker_of(fps)) w->set_enabled(on);
}

// The player is on foot while the walker's object is active in the scene.
bool walker_active(const engine::Ref<engine::Transform>& fps) {
    auto* t = fps.get();
    return t && t->game_object().active_in_hierarchy();
}

// Panels hold and release the vehicle of the registered controller, whichever controller runs them.
engine::Transform* instance_vehicle(GameManager& self) {
    // Falls back to the calling controller when none is registered. The result may still be null,
    // which VehicleHold accepts.
    GameManager* gm = GameManager::Instance.get();
    return (gm ? gm : &self)->Current_Player.get();
}

} // namespace

void GameManager::awake() {
    if (!Instance) Instance = this;

    Game_play_count = Prefs::get_int(Prefs::kGamePlayCounts);
    Prefs::set_int(Prefs::kGamePlayCounts, engine::saturating_add(Game_play_count, 1));
    Game_play_count = Prefs::get_int(Prefs::kGamePlayCounts);

    engine::app_services().keep_screen_awake(true);

    // The tutorial shows only on the very first gameplay start.
    set_active(Tutorial_animatior, Game_play_count <= 1);
}

void GameManager::start() {
    total_diamond_collected = Prefs::get_int(Prefs::kTotalDiamondCollected);
    if (auto* label = CashShow.get()) label->text = std::to_string(total_diamond_collected);

    Mission_Completed_Counter = Prefs::get_int(Prefs::kMissionCompletedCounter);
    if (Mission_Completed_Counter == 0) Prefs::set_int(Prefs::kMissionCompletedCounter, 0);
    Mission_Completed_Counter = Prefs::get_int(Prefs::kMissionCompletedCounter);

    enable_walker(FPS_Player, true);
    mark_panels();

    kit::RoadTraffic* traffic = traffic_system.get();
    const int id = SelectedMapId;
    if (traffic && traffic->game_object().active_in_hierarchy() && engine::in_range(Maps, id)) {
        set_active(Maps[id].Object, true);
        traffic->set_monitored_transform(PlayerTransform.get());
        traffic_started_ = true;
        traffic->set_active_map(id);
        start_sequence(SpawnTrafficVehicles(id));
    } else {
        engine::log("Invalid selected map id! " + std::to_string(id) + " is out of the range of total maps!");
    }
}

// Runs as a sequence across frames. The traffic system is looked up again on each pass because it
// may be gone after a wait; the sequence ends then, or once the map has its vehicles.
engine::Sequence GameManager::SpawnTrafficVehicles(int id) {
    int attempts = 0;
    // A request that places nothing still counts; the loop keeps trying, 20 requests a frame.
    while (true) {
        kit::RoadTraffic* traffic = traffic_system.get();
        if (!traffic || !engine::in_range(Maps, id)) co_return;
        if (traffic->ai_vehicle_count() >= Maps[id].TotalTrafficVehicles) co_return;
        traffic->spawn_random_vehicle(-1, -1);
        // The counter is tested before it is raised, so the first frame makes 21 requests (0 to
        // 20) and later ones 20 (21 to 40, and so on). Without this wait, requests that place
        // nothing would keep the loop inside one frame.
        if (attempts > 0 && attempts % 20 == 0) co_await engine::next_frame();
        ++attempts;
    }
}

void GameManager::update() {
    // Traffic makes way for the player's vehicle while its siren is on: it hears of both every frame.
    // And it keeps out of the lanes past a burning job site while the job runs.
    if (kit::RoadTraffic* traffic = traffic_system.get()) {
        traffic->set_emergency_vehicle(Current_Player.get(), Start_Seiran);
        traffic->set_closed_areas(scene().signal<BurningSites>().emit().areas);
    }
    const engine::Input& in = runtime().input();
    const bool back = runtime().bindings().down(in, engine::Action::Back);
    if (back && !is_active(ExitPanel)) {
        // Over the garage the dialog leaves the garage where it is: "No" goes back to the pick.
        exit_over_garage_ = is_active(Garage_Canvus);
        set_active(miniMap, false);
        set_active(ExitPanel, true);
        enable_walker(FPS_Player, false);
        set_active(drovik_canvus, false);
        runtime().set_time_scale(0.0f);
    } else if (back && is_active(ExitPanel) && exit_over_garage_) {
        set_active(ExitPanel, false);
        exit_over_garage_ = false;
    } else if (back && is_active(ExitPanel)) {
        set_active(miniMap, true);
        set_active(ExitPanel, false);
        kit::FollowCamera* cam = Drovik_camera.get();
        if (!walker_active(FPS_Player)) {
            set_active(drovik_canvus, true);
            if (cam) cam->game_object().set_active(true);
        } else if (cam) {
            cam->game_object().set_active(false);
        }
        set_active(Garage_Canvus, false);
        // Back closes only the panel it opened: behind it the pause panel keeps time frozen until Resume.
        if (!is_active(pausePanel)) runtime().set_time_scale(1.0f);
        VehicleHold::set_drag(instance_vehicle(*this), 0.0f);
        enable_walker(FPS_Player, true);
    }

    // The arrow follows the second dispatcher's accepted call; switched only on a change.
    if (auto* arrow = Directional_Arrow_obj.get()) {
        const bool want = scene().signal<SecondCallAccepted>().emit().accepted;
        if (arrow->active_self() != want) arrow->set_active(want);
    }
}

// Points traffic at the vehicle now in use instead of the transform it was given in start.
void GameManager::hand_vehicle_to_traffic() {
    kit::RoadTraffic* traffic = traffic_system.get();
    if (traffic && traffic_started_) traffic->set_monitored_transform(Current_Player.get());
}

int GameManager::clear_traffic_at(const engine::Vec3& at, float radius) {
    kit::RoadTraffic* traffic = traffic_system.get();
    if (!traffic) return 0;
    std::vector<engine::GameObject*> in_the_way;
    traffic->for_each_near(at, radius, [&](kit::TrafficVehicle& v) {
        const engine::Vec3 d = v.position() - at;
        if (glm::length(engine::Vec3(d.x, 0.0f, d.z)) < radius) in_the_way.push_back(&v.game_object());
    });
    for (engine::GameObject* g : in_the_way)
        scene().destroy(*g);
    return static_cast<int>(in_the_way.size());
}

void GameManager::mark_panels() {
    // These panels take the keyboard and the gamepad while they are up. Back closes the pause menu (as P
    // does) and the quit dialog ("No"); the garage has nothing to close, so there Back asks whether to quit.
    if (engine::GameObject* pause = pausePanel.get()) {
        engine::Modal& m = engine::ui::mark_modal(*pause);
        m.on_back = [this] {
            if (GameUI* ui = GameUI::manage.get())
                ui->ResumeGame();
            else
                ResumeActive();
        };
        m.back_actions = {engine::Action::Pause};
    }
    if (engine::GameObject* exit = ExitPanel.get()) {
        engine::Modal& m = engine::ui::mark_modal(*exit);
        m.on_back = [this] { NO_Button(); };
        if (engine::Transform* no = exit->transform().find("NO_Button"))
            m.first = no->game_object().get_component<engine::Selectable>();
    }
    if (engine::GameObject* garage = Garage_Canvus.get()) engine::ui::mark_modal(*garage);
}

// Without a vehicle nothing happens. Without a respawn point the vehicle stays where it is, but
// its drag is still cleared, its motor started and traffic pointed at it. Speed is not reset here,
// so a caller that needs it gone clears it first, as FallGuard does.
void GameManager::Respwan() {
    engine::Transform* vehicle = Current_Player.get();
    if (!vehicle) return;
    if (engine::Transform* point = ResetandRespwan_Point.get()) {
        vehicle->set_position(point->position());
        vehicle->set_euler_angles(point->euler_angles());
    }
    // Drag added through add_drag, or a panel's hold, would otherwise stay on after the respawn.
    VehicleHold::set_drag(vehicle, 0.0f);
    if (auto* controller = vehicle->game_object().get_component<kit::VehicleController>())
        controller->start_motor();
    hand_vehicle_to_traffic();
}

// GarageClose reverses these steps, except that the drovik canvas returns only when the player is
// not on foot.
void GameManager::HomeActive() {
    runtime().set_time_scale(0.0f);
    VehicleHold::set_drag(instance_vehicle(*this), 250.0f);
    set_active(miniMap, false);
    set_active(drovik_canvus, false);
    ad_bridge::hide_banner();
    set_active(Garage_Canvus, true);
}

void GameManager::GarageClose() {
    ad_bridge::show_banner();
    VehicleHold::set_drag(instance_vehicle(*this), 0.0f);
    set_active(miniMap, true);
    runtime().set_time_scale(1.0f);
    set_active(Garage_Canvus, false);
    set_active(ExitPanel, false);
    if (!walker_active(FPS_Player)) set_active(drovik_canvus, true);
    enable_walker(FPS_Player, true);
}

// Loading outside a frame replaces the scene at once, this controller with it: nothing touches `this` after.
void GameManager::Restart_garage() {
    engine::Runtime& rt = runtime();
    // Switched on before the load, while this controller's handles can still be used.
    set_active(loading_Obj, true);
    rt.load_scene(1); // scene 1 is the first gameplay level
}

// The panel's active state doubles as the pause flag: update and NO_Button look at it before they
// let time run again.
void GameManager::PauseActive() {
    set_active(pausePanel, true);
    runtime().set_time_scale(0.0f);
}

void GameManager::ResumeActive() {
    set_active(pausePanel, false);
    runtime().set_time_scale(1.0f);
}

void GameManager::ReStartActive() {
    // Taken before the load, which may destroy this controller. The time scale is then reset
    // through the reference, so the new scene does not begin frozen by the pause.
    engine::Runtime& rt = runtime();
    set_active(pausePanel, false);
    rt.load_scene(0);
    rt.set_time_scale(1.0f);
}

void GameManager::ClickExitButton() {
    ad_bridge::hide_banner();
    set_active(ExitPanel, true); // time keeps running behind this panel
}

void GameManager::NO_Button() {
    if (exit_over_garage_ && is_active(Garage_Canvus)) {
        set_active(ExitPanel, false);
        exit_over_garage_ = false;
        return;
    }
    exit_over_garage_ = false;
    set_active(miniMap, true);
    set_active(ExitPanel, false);
    if (!is_active(pausePanel)) runtime().set_time_scale(1.0f); // only Resume ends a pause
    if (!walker_active(FPS_Player)) set_active(drovik_canvus, true);
    set_active(Garage_Canvus, false);
    enable_walker(FPS_Player, true);
    VehicleHold::set_drag(instance_vehicle(*this), 0.0f);
    ad_bridge::show_banner();
}

void GameManager::Quit_Button() {
    engine::app_services().quit();
}

void GameManager::Start_police_sound() {
    engine::AudioSource* siren = Police_SOund.get();
    if (!siren) return;
    // Toggles on the source's own state, so a siren that has ended by itself starts again on the
    // next call.
    if (siren->is_playing())
        siren->stop();
    else
        siren->play();
}

// Only turns the arrow; whether it is visible is decided in update. With no target it keeps its
// last direction.
void GameManager::Direction_arrow_method(engine::GameObject* TargetPoint) {
    engine::GameObject* arrow = Directional_Arrow_obj.get();
    if (!arrow || !TargetPoint) return;
    arrow->transform().look_at(TargetPoint->transform().position());
}

void GameManager::MiniMap_PointsDisable(bool /*CHECK*/) {}

// Takes the package id from a field, unlike the store links below, which use fixed ids.
void GameManager::RateUs() {
    engine::app_services().open_url(app_page_url(BundleIDString));
}
void GameManager::MoreGames() {
    engine::app_services().open_url(developer_page_url("Velbrook"));
}
void GameManager::Flying_Game_Ad() {
    engine::app_services().open_url(app_page_url("com.Velbrook.Aerowhim"));
}
void GameManager::Drift_Game_Ad() {
    engine::app_services().open_url(app_page_url("com.Velbrook.Tessaloop"));
}

// Pass the id unencoded, since StorePages escapes it while building the address.
std::string GameManager::app_page_url(const std::string& package_id) {
    return StorePages::app_page(package_id);
}

std::string GameManager::developer_page_url(const std::string& developer_id) {
    return StorePages::developer_page(developer_id);
}

} // namespace game
