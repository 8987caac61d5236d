// The smallest scene the story missions need: the scene controller and vehicle roster as plain field
// holders, one vehicle body, the mission controller with its markers, groups, poses, chain, drums and HUD,
// the mission panels controller with its panels, and the trigger handler on the vehicle.
#pragma once

#include "engine/core/Log.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/VehicleManager.h"
#include "game/missions/MissionSignals.h"
#include "game/missions/Mission_Manager.h"
#include "game/missions/Mission_Panel_system.h"
#include "game/missions/Player_Behaviour.h"
#include "game/missions/Refuel_Script.h"
#include "kit/TextAnimation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace story_test {

using engine::GameObject;
using engine::Vec3;

// Builds a complete mission scene in memory and gives tests short calls to drive it. SetUp
// installs the store and then build() creates the objects, wires them into the controllers' public
// fields and keeps raw pointers to them for the tests to check. No frame has run at that point, so
// a test calls begin() before it relies on anything the controllers do at start. After that,
// enter() and go() call the trigger handler and the GO buttons directly, while frames() moves time
// on in steps of kFrame.
inline constexpr float kFrame = 0.02f;

// Members are destroyed in reverse order, so the log capture and the fixture's hold on the store
// go before the runtime does. GoogleTest makes a new fixture for each test, so scene, store and
// pointers start afresh every time.
class StoryScene : public ::testing::Test {
  protected:
    engine::Runtime rt{5};
    // Shared with the runtime through set_store, so a test can seed values before begin() or read
    // back what the game saved.
    std::shared_ptr<engine::MemoryStore> store = std::make_shared<engine::MemoryStore>();
    engine::LogCapture logs;

    // These pointers and the ones below own nothing: the objects belong to the runtime's scene.
    // They are null until build() fills them, and must not be used once their object is gone.
    game::GameManager* gm = nullptr;
    game::VehicleManager* vm = nullptr;
    game::Mission_Manager* mm = nullptr;
    game::Mission_Panel_system* mps = nullptr;
    game::Player_Behaviour* player = nullptr;
    GameObject* car = nullptr;
    GameObject* car_first_child = nullptr;
    engine::Rigidbody* body = nullptr;

    GameObject *points_parent = nullptr, *objects_parent = nullptr, *heli = nullptr, *start_heli = nullptr,
               *final2 = nullptr, *part1 = nullptr, *arrow = nullptr, *drive_ui = nullptr,
               *cash_panel = nullptr, *minimap = nullptr, *reset_point_button = nullptr,
               *reset_bike_button = nullptr, *rain = nullptr;
    engine::Text *score = nullptr, *countdown = nullptr, *drum_text = nullptr;
    engine::Image* chase_bar = nullptr;
    // Filled in the same order as the controllers' own lists and indexed from 0, so mission k is
    // at k - 1: groups[2] holds mission 3's objects.
    std::vector<GameObject*> points, groups, poses, chain, drums, ropes, m4_resets, m5_resets, intros;
    std::vector<std::vector<GameObject*>> placements; // per vehicle 0..4
    GameObject *canvas = nullptr, *complete = nullptr, *fail = nullptr, *chase_panel = nullptr,
               *time_panel = nullptr, *m3_panel = nullptr, *speed_panel = nullptr, *m6_panel = nullptr,
               *fuel = nullptr, *pause = nullptr;
    int advert_runs = 0;

    // The active flag is set before the caller adds components, so passing false means they are
    // added to an object that is already inactive. The flag is the object's own: a child made with
    // true still counts as inactive in the scene while its parent is off.
    GameObject& obj(const std::string& name, GameObject* parent = nullptr, bool on = true) {
        GameObject& g = parent ? rt.scene().create(name, *parent) : rt.scene().create(name);
        g.set_active(on);
        return g;
    }
    GameObject& pose(const std::string& name, Vec3 p, float yaw) {
        GameObject& g = obj(name);
        g.transform().set_position(p);
        g.transform().set_euler_angles(Vec3(0.0f, yaw, 0.0f));
        return g;
    }

    void SetUp() override {
        // The store goes in before build(), so no component is ever created against a different
        // one.
        rt.set_store(store);
        build();
    }

    void build() {
        engine::Scene& s = rt.scene();
        // Scene controller and roster only hold fields here: their own hooks are not under test.
        GameObject& holders = obj("Holders", nullptr, false);
        gm = &holders.add_component<game::GameManager>();
        // Instance is static and outlives a single test, so each build points it at the component
        // it has just made.
        game::GameManager::Instance = gm;
        vm = &holders.add_component<game::VehicleManager>();

        car = &obj("PlayerCar");
        car_first_child = &obj("RopeHook", car);
        body = &car->add_component<engine::Rigidbody>(1200.0f);
        // The scene has no ground, so with gravity on the car would fall away from wherever a test
        // puts it.
        body->set_use_gravity(false);
        body->set_can_sleep(false); // as vehicles do, so triggers keep seeing it at rest
        car->add_component<engine::BoxCollider>(Vec3(2.0f, 1.4f, 4.4f));
        player = &car->add_component<game::Player_Behaviour>();
        player->PlayerCar = car;
        vm->CurrentPlayer = &car->transform();
        gm->Current_Player = &car->transform();

        GameObject& mm_obj = obj("Mission_Manager");
        mm = &mm_obj.add_component<game::Mission_Manager>();
        // Fields are filled after add_component, on an active object, so the wiring has to be
        // finished before the first frame runs. New fields belong here in build(), not after
        // begin().
        mm->VeH_manager = vm;
        points_parent = &obj("MainParent_MissionPoints");
        objects_parent = &obj("Main_Parent_MissionObjects", nullptr, false);
        mm->MainParent_MissionPoints = points_parent;
        mm->Main_Parent_MissionObjects = objects_parent;
        for (int k = 1; k <= 6; ++k) {
            // These markers carry no collider, so they cannot be handed to enter(); go() makes its
            // own volume with the same name.
            points.push_back(&obj("MissionTrigger_" + std::to_string(k), points_parent));
            groups.push_back(&obj("MissionObjects_" + std::to_string(k), objects_parent, false));
            // Each pose is distinct, so a test can tell which one was used: RestartPoint_3 stands
            // at (300, 1, 50) and faces 90 degrees.
            poses.push_back(
                &pose("RestartPoint_" + std::to_string(k), Vec3(100.0f * k, 1.0f, 50.0f), 30.0f * k));
            mm->MissionPoints.push_back(points.back());
            mm->MissionObjects.push_back(groups.back());
            mm->RestartPoints.push_back(poses.back());
        }
        for (int i = 0; i < 8; ++i) {
            std::string name = i == 7 ? "FinalCheckPoint" : "CheckPoint_" + std::to_string(i + 1);
            // Only the first checkpoint has its own flag on, and even that one stays inactive
            // until mission 3's group and the parent above it are switched on.
            GameObject& c = obj(name, groups[2], i == 0);
            // The chain runs along z from 90 to 370 in steps of 40, starting 40 beyond
            // RestartPoint_3. The boxes are 4 wide, so the car cannot touch two at once.
            c.transform().set_position(Vec3(300.0f, 0.0f, 50.0f + 40.0f * (i + 1)));
            c.add_component<engine::BoxCollider>(Vec3(4.0f)).set_trigger(true);
            chain.push_back(&c);
            mm->Misson1PickUpObj.push_back(&c);
        }
        heli = &obj("heliCopter", groups[1]);
        start_heli = &obj("start_Heli", nullptr, false);
        final2 = &obj("Mission2FinalPoint", groups[1], false);
        part1 = &obj("MissionPoint2Part1", groups[1]);
        mm->heliCopter = heli;
        mm->start_Heli = start_heli;
        mm->Mission2FinalPoint = final2;
        mm->MissionPoint2Part1 = part1;
        chase_bar = &obj("HeliChase_SliderImage").add_component<engine::Image>();
        mm->HeliChase_SliderImage = chase_bar;
        for (int i = 0; i < 4; ++i) {
            drums.push_back(&obj("Drum_" + std::to_string(i), nullptr, false));
            mm->Mission6_drums.push_back(drums.back());
        }
        placements.resize(5);
        // Pointers to the controller's five separate fields, in vehicle order, let one loop fill
        // them. The order must match placements, where index v is the same vehicle.
        game::Mission_Manager::Objects* lists[] = {&mm->Drum_positions, &mm->Drum_positon_Jeep02,
                                                   &mm->Drum_positon_Jeep03, &mm->Drum_positon_Jeep04,
                                                   &mm->Drum_positon_Jeep05};
        for (int v = 0; v < 5; ++v)
            for (int i = 0; i < (v == 2 ? 2 : 3); ++i) {
                GameObject& spot = obj("Drum_position_" + std::to_string(v) + "_" + std::to_string(i), car);
                // Height encodes the vehicle and x the slot, so no two spots coincide: vehicle 1,
                // slot 2 is at (1, 2, -1) relative to the car.
                spot.transform().set_local_position(Vec3(0.5f * i, 1.0f + v, -1.0f));
                placements[v].push_back(&spot);
                lists[v]->push_back(&spot);
            }
        arrow = &obj("Directional_Arrow", nullptr, false);
        mm->Directional_Arrow = arrow;
        drive_ui = &obj("Drovik_Canvas");
        mm->Drovik_Canvas = drive_ui;
        cash_panel = &obj("CashPanel", nullptr, false);
        mm->CashPanel = cash_panel;
        score = &obj("CashShow", cash_panel).add_component<engine::Text>();
        mm->CashShow = score;
        minimap = &obj("miniMap");
        mm->miniMap = minimap;
        countdown = &obj("TimeTrailMission1Text").add_component<engine::Text>();
        mm->TimeTrailMission1Text = countdown;
        reset_point_button = &obj("MissionResetpointButton", nullptr, false);
        reset_bike_button = &obj("ResetBikeButton");
        mm->MissionResetpointButton = reset_point_button;
        mm->ResetBikeButton = reset_bike_button;
        for (int k = 1; k <= 6; ++k) {
            GameObject& title = obj("MissionText_" + std::to_string(k));
            title.add_component<engine::UiRect>(0.0f, 0.0f, 100.0f, 20.0f);
            title.add_component<engine::Text>("Mission " + std::to_string(k));
            // Added last, so the rect and the text are already on the object when the animation
            // arrives.
            mm->MissionText.push_back(&title.add_component<kit::TextAnimation>());
        }
        for (int v = 0; v < 5; ++v) {
            ropes.push_back(&obj("Rope_Car_" + std::to_string(v)));
            mm->Rope_Cars.push_back(ropes.back());
        }
        for (int i = 0; i < 3; ++i) {
            // Spots lie 10 apart on x at z = 0, while mission 5's lie 20 apart at z = 5, so a
            // reset to the wrong mission's list gives a different position.
            m4_resets.push_back(&pose("Mission4Reset_" + std::to_string(i), Vec3(10.0f * i, 1, 0), 0));
            mm->Mission4PointsToResetBiker.push_back(m4_resets.back());
        }
        for (int i = 0; i < 2; ++i) {
            m5_resets.push_back(&pose("Mission5Reset_" + std::to_string(i), Vec3(20.0f * i, 1, 5), 0));
            mm->Mission5PointsToResetBiker.push_back(m5_resets.back());
        }
        rain = &obj("RainObject");
        mm->RainObject = rain;

        GameObject& mps_obj = obj("Mission_Panel_system");
        mps = &mps_obj.add_component<game::Mission_Panel_system>();
        canvas = &obj("MissionPanel_canVas", nullptr, false);
        for (int k = 1; k <= 6; ++k) {
            intros.push_back(&obj("MisisonPanel_" + std::to_string(k), canvas, false));
            mps->MisisonPanels.push_back(intros.back());
        }
        complete = &obj("Mission_completed_panel", canvas, false);
        fail = &obj("Mission_Fail_Panel", canvas, false);
        chase_panel = &obj("ChasePanel", nullptr, false);
        time_panel = &obj("Mission1Time_Panel", nullptr, false);
        // This panel, the speed panel and the fuel panel start shown, while the chase, time,
        // mission 6 and pause panels start hidden; a test must not assume they all begin off.
        m3_panel = &obj("misson3_Panel");
        speed_panel = &obj("SpeedCheck_Panel");
        m6_panel = &obj("Mission6Panel", nullptr, false);
        drum_text = &obj("Mission6DrumText", m6_panel).add_component<engine::Text>();
        fuel = &obj("FuelPanel");
        pause = &obj("PausePanel", nullptr, false);
        mps->MissionPanel_canVas = canvas;
        // The same object as the mission controller's Drovik_Canvas, so a change made by either
        // controller is seen by both.
        mps->Drovik_canVas = drive_ui;
        mps->Mission_completed_panel = complete;
        mps->Mission_Fail_Panel = fail;
        mps->ChasePanel = chase_panel;
        mps->Mission1Time_Panel = time_panel;
        mps->misson3_Panel = m3_panel;
        mps->SpeedCheck_Panel = speed_panel;
        mps->Mission6Panel = m6_panel;
        mps->Mission6DrumText = drum_text;
        mps->FuelPanel = fuel;
        mps->PausePanel = pause;
        (void)s;
    }

    // Lets the controllers register and read the score: one frame.
    void begin() { rt.frame(kFrame); }
    // Steps are fixed at 0.02, so 30 frames cover 0.6 seconds at normal time scale; game time
    // stands still if the scale is 0.
    void frames(int n) { rt.run_frames(n, kFrame); }

    // A trigger volume as the city has them, far from everything until moved.
    GameObject& trigger(const std::string& name, const std::string& tag = "Untagged",
                        GameObject* parent = nullptr) {
        GameObject& g = obj(name, parent);
        g.set_tag(tag);
        // The car starts at the origin, well clear of this spot, so physics reports no contact by
        // itself. To test real overlap, move the volume onto the car and run frames.
        g.transform().set_position(Vec3(-500.0f, 0.0f, -500.0f));
        g.add_component<engine::BoxCollider>(Vec3(4.0f)).set_trigger(true);
        return g;
    }
    // The vehicle drives into a volume: the handler as the physics step calls it.
    void enter(GameObject& g) { player->on_trigger_enter(*g.get_component<engine::Collider>()); }
    // Makes a new untagged volume on each call and leaves it in the scene, so entering the same
    // name twice leaves two objects with that name.
    void enter(const std::string& name) { enter(trigger(name)); }

    // Opens intro panel k as its start trigger does, then presses its GO button.
    void go(int k) {
        // No frame passes between the trigger and the button press, so anything the handler leaves
        // for a later frame has not happened yet when GO is pressed.
        enter("MissionTrigger_" + std::to_string(k));
        switch (k) {
        case 1:
            mps->Misison1GO();
            break;
        case 2:
            mps->Misison2GO();
            break;
        case 3:
            mps->Misison3GO();
            break;
        case 4:
            mps->Misison4GO();
            break;
        case 5:
            mps->Misison5GO();
            break;
        // Takes every k outside 1 to 5, so pass only 1 to 6: go(7) would enter MissionTrigger_7
        // and still press mission 6's button.
        default:
            mps->Misison6GO();
            break;
        }
    }
    Vec3 car_position() const { return car->transform().position(); }
};

} // namespace story_test
