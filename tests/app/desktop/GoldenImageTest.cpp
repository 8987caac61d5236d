// Golden images: fixed frames of the city drawn offscreen (world and UI) compared with committed PNGs. The
// tolerance lets a few edge pixels differ between drivers, but a missing shape, panel or particle effect
// changes far more. SIREN_UPDATE_GOLDEN=1 writes the current frames as the new golden images instead.
#include "app/desktop/DesktopApp.h"
#include "app/render/OffscreenContext.h"
#include "app/runner/CommandLine.h"
#include "app/runner/HeadlessRunner.h"
#include "app/runner/KitHooks.h"
#include "app/runner/LaneDriver.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/AppServices.h"
#include "engine/ui/Ui.h"
#include "game/gameplay/GameManager.h"
#include "game/missions/CALLSYSTEM.h"
#include "game/missions/Refuel_Script.h"
#include "kit/RoadTraffic.h"
#include "kit/VehicleController.h"
#include "scenes/CityLayout.h"
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 320, kHeight = 180;

// Pixels whose largest channel difference is above `threshold`, as a share of all pixels.
double differing_share(const engine::Picture& a, const engine::Picture& b, int threshold = 64) {
    if (a.width != b.width || a.height != b.height || !a.valid() || !b.valid()) return 1.0;
    std::size_t differ = 0;
    for (std::size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
        int worst = 0;
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
        if (worst > threshold) ++differ;
    }
    return static_cast<double>(differ) / static_cast<double>(a.width * a.height);
}

constexpr double kTolerance = 0.001; // 0.1 % of the pixels: about 58 at 320 x 180

struct GoldenImageTest : ::testing::Test {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("siren-golden-" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Runs the script headless with the offscreen renderer and returns the frame its last line wrote. With a
    // `between` step, that runs on the game after the script, then `after` (script lines) before the shot.
    // Frames larger than the golden images are kept are shrunk by `shrink` (a box filter) first.
    engine::Picture render(const std::string& name, const std::string& script,
                           const std::function<void(engine::Runtime&)>& between = {},
                           const std::string& after = "", int width = kWidth, int height = kHeight,
                           int shrink = 1) {
        auto previous = engine::set_app_services(std::make_shared<engine::AppServices>(true));
        engine::Picture pic;
        {
            engine::Runtime rt(1);
            scenes::register_all(rt);
            rt.set_store(std::make_shared<engine::MemoryStore>());
            std::ostringstream out, err;
            app::HeadlessRunner runner(rt, app::kit_game_hooks(), out, err);
            app::CommandLine cl;
            cl.headless = cl.render = true;
            cl.width = width;
            cl.height = height;
            std::string error;
            auto off = app::desktop::attach_offscreen(runner, cl, error);
            EXPECT_TRUE(off) << error;
            if (!off) return pic;
            const std::string file = (dir / (name + ".png")).string();
            std::istringstream first(script);
            EXPECT_EQ(runner.run_script(first), 0) << out.str();
            if (between) between(rt);
            std::istringstream in(after + "screenshot " + file + "\n");
            EXPECT_EQ(runner.run_script(in), 0) << out.str();
            std::string read_error;
            EXPECT_TRUE(app::render::read_png(file, pic, &read_error)) << read_error;
            runner.set_frame_hook({});
            runner.set_screenshot_hook({});
        }
        engine::set_app_services(previous);
        engine::ui::set_screen({});
        return shrink > 1 ? shrunk(pic, shrink) : pic;
    }

    static engine::Picture shrunk(const engine::Picture& p, int f) {
        engine::Picture out;
        out.width = p.width / f;
        out.height = p.height / f;
        out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                for (int c = 0; c < 4; ++c) {
                    int sum = 0;
                    for (int dy = 0; dy < f; ++dy)
                        for (int dx = 0; dx < f; ++dx)
                            sum +=
                                p.rgba[(static_cast<std::size_t>(y * f + dy) * p.width + (x * f + dx)) * 4 +
                                       c];
                    out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4 + c] =
                        static_cast<std::uint8_t>(sum / (f * f));
                }
        return out;
    }

    void compare(const std::string& name, const engine::Picture& frame) {
        const std::filesystem::path golden = std::filesystem::path(SIREN_GOLDEN_DIR) / (name + ".png");
        const char* update = std::getenv("SIREN_UPDATE_GOLDEN");
        if (update && std::string(update) == "1") {
            ASSERT_TRUE(app::render::write_png(golden.string(), frame));
            return;
        }
        engine::Picture expected;
        std::string error;
        ASSERT_TRUE(app::render::read_png(golden.string(), expected, &error))
            << error << " (SIREN_UPDATE_GOLDEN=1 writes it)";
        const double share = differing_share(frame, expected);
        if (share > kTolerance) {
            const std::string seen =
                (std::filesystem::temp_directory_path() / ("siren-golden-" + name + "-seen.png")).string();
            app::render::write_png(seen, frame);
            ADD_FAILURE() << name << ": " << share * 100.0 << " % of the pixels differ from " << golden
                          << "; this run's frame is " << seen;
        }
    }
};

const std::string kPick = "scene 1\nframes 3\npress Car1\n";
// A call rings; it is for the tanker lot, FireMission_3 (whichever site the dispatcher drew), and the fire
// engine stands before its burning tanker and bus.
const std::string kRinging = kPick + "drive 1 0 0\nwait 9\n";
void call_for_the_tankers(engine::Runtime&) {
    if (game::CALLSYSTEM* c = game::CALLSYSTEM::Instance_CallingSystem.get()) c->RandomMission = 3;
}
const std::string kAtTheFire = "press AcceptCall\nframes 2\ngoto FireMission_3 16\ndrive 0 0 1\nwait 0.5\n";

} // namespace

TEST_F(GoldenImageTest, TheGaragePanel) {
    compare("garage", render("garage", "scene 1\nframes 5\n"));
}

// The garage's cards with their lock icons, large enough to see them.
TEST_F(GoldenImageTest, TheGarageWithItsIcons) {
    compare("garage_icons", render("garage_icons", "scene 1\nframes 5\n", {}, "", 640, 360));
}

// The HUD with the fuel needle turned part way down the dial and the direction arrow turned towards a job
// that lies off to one side.
TEST_F(GoldenImageTest, TheHudWithTurningNeedlesAndArrow) {
    auto half_tank = [](engine::Runtime&) {
        if (game::Refuel_Script* fuel = game::Refuel_Script::instance.get()) fuel->thisAngleFUel = 25.0f;
    };
    const engine::Picture hud =
        render("hud", kPick + "drive 1 0 0\nwait 9\npress AcceptCall\n", half_tank, "frames 3\n", 640, 360);
    compare("hud", hud);
}

// The job's result with the happy face, and five seconds later the loading veil over the whole HUD.
TEST_F(GoldenImageTest, TheJobResultAndTheLoadingVeil) {
    auto done = [](engine::Runtime&) { game::CALLSYSTEM::JobDone = true; };
    const std::string accepted = kPick + "drive 1 0 0\nwait 9\npress AcceptCall\nframes 2\ndrive 0 0 1\n";
    compare("result", render("result", accepted, done, "wait 2.5\n", 640, 360));
    compare("veil", render("veil", accepted, done, "wait 7.5\n", 640, 360));
}

// The city at 4:3 and at 21:9: the HUD keeps to the window's edges and corners. Shrunk for keeping.
TEST_F(GoldenImageTest, TheCityAtFourByThreeAndTwentyOneByNine) {
    const std::string drive = kPick + "drive 1 0 0\nwait 4\n";
    compare("city_800x600", render("city_800x600", drive, {}, "", 800, 600, 2));
    compare("city_2560x1080", render("city_2560x1080", drive, {}, "", 2560, 1080, 4));
}

// Districts 2 to 5, each from the city generator with its own character: Old Town at dusk by its
// refuelling point, Industrial Park's tanks, Hill Suburbs' slopes and the Airport's tower beyond the edge.
TEST_F(GoldenImageTest, TheDistrictsLookLikeTheirNames) {
    const struct {
        int scene;
        const char* name;
        const char* look_at;
    } districts[] = {{2, "district_old_town", "RefuelPoint 30"},
                     {3, "district_industrial_park", "Tank_2 45"},
                     {4, "district_hill_suburbs", "Hill_West_1 50"},
                     {5, "district_airport", "ControlTower 60"}};
    for (const auto& d : districts) {
        SCOPED_TRACE(d.name);
        compare(d.name,
                render(d.name, "scene " + std::to_string(d.scene) +
                                   "\nframes 3\npress Car1\nframes 2\ngoto " + d.look_at + "\nwait 1\n"));
    }
}

// One roster: the police car bought in the menu's showroom with score is owned in the city's garage, which
// shows the diamonds and the score left.
TEST_F(GoldenImageTest, TheGarageShowsAShowroomPurchaseAsOwned) {
    compare("garage_owned", render("garage_owned", "scene 0\nframes 5\npress GarageButton\nframes 2\n"
                                                   "press NextVehicle\nframes 2\npress BuyVehicle\nframes 2\n"
                                                   "scene 1\nframes 5\n"));
}

TEST_F(GoldenImageTest, DrivingInTraffic) {
    compare("traffic", render("traffic", kPick + "drive 1 0 0\nwait 4\n"));
}

TEST_F(GoldenImageTest, ASiteBurningWithTheJetOn) {
    const engine::Picture jet =
        render("fire", kRinging, call_for_the_tankers, kAtTheFire + "spray on\nwait 1.5\n");
    compare("fire", jet);
    // The same moment without the jet must differ by more than the tolerance, so losing the particles
    // fails the comparison above.
    const engine::Picture dry = render("dry", kRinging, call_for_the_tankers, kAtTheFire + "wait 1.5\n");
    EXPECT_GT(differing_share(jet, dry), kTolerance * 3);
}

// The fire engine stopped in a street in the shade of its buildings with the siren on: its front left and
// one rear glow lit; one flash interval (waitt, 0.2 s) and a frame later the front right and the next rear
// glow are.
TEST_F(GoldenImageTest, TheFireEngineSirenInAShadedStreet) {
    const std::string first = (dir / "siren_first.png").string();
    const std::string siren = kPick +
                              "wait 4\ngoto FireMission_3 30\ndrive 0 0 1\nwait 1\npress PoliceLight\n"
                              "wait 0.5\nscreenshot " +
                              first + "\nwait 0.2\nframes 1\n";
    const engine::Picture flipped = render("siren_flipped", siren);
    engine::Picture lit;
    std::string error;
    ASSERT_TRUE(app::render::read_png(first, lit, &error)) << error;
    compare("siren", lit);
    compare("siren_flipped", flipped);
    EXPECT_GT(differing_share(lit, flipped), kTolerance * 3);
    // Without the siren the same street shows no glow: the two differ by more than the tolerance too.
    const engine::Picture dark =
        render("siren_off", kPick + "wait 4\ngoto FireMission_3 30\ndrive 0 0 1\nwait 1.5\n");
    EXPECT_GT(differing_share(lit, dark), kTolerance * 3);
}

// The fire engine with its siren on coming up a street behind three cars: they have pulled over to the kerb
// and stand there while it passes on their left.
TEST_F(GoldenImageTest, CarsStandAtTheKerbWhileTheFireEnginePasses) {
    int at_the_kerb = 0;
    auto street = [&](engine::Runtime& rt) {
        auto* gm = game::GameManager::Instance.get();
        auto* traffic = rt.scene().find_object_of_type<kit::RoadTraffic>();
        ASSERT_TRUE(gm && gm->Current_Player && traffic);
        // Northbound on the road x = -120 (its lane at x = -117, the kerb on the right), a little left of
        // the lane's centre; the rest of the traffic leaves this stretch.
        engine::Transform& truck = *gm->Current_Player;
        truck.set_position(engine::Vec3(-118.1f, 2.0f, -186.0f));
        truck.set_euler_angles(engine::Vec3(0.0f));
        if (auto* rb = truck.game_object().get_component<engine::Rigidbody>())
            rb->set_velocity(engine::Vec3(0.0f));
        for (const auto& v : traffic->vehicles())
            if (v && std::fabs(v->position().x + 120.0f) < 12.0f) rt.scene().destroy(v->game_object());
        rt.frame(1.0f / 60.0f);
        const kit::LaneGraph& lanes = scenes::city_layout().lanes;
        const engine::Vec3 north = engine::kForward;
        std::vector<engine::Ref<kit::TrafficVehicle>> cars;
        for (const float z : {-168.0f, -159.0f, -150.0f}) {
            const auto spot = app::LaneDriver::nearest_spot(lanes, engine::Vec3(-117.0f, 0.0f, z), &north);
            ASSERT_GE(spot.lane, 0);
            ASSERT_TRUE(traffic->spawn_random_vehicle());
            kit::TrafficVehicle& car = *traffic->vehicles().back();
            car.place(spot.lane, spot.segment + 1, engine::Vec3(-117.0f, 0.0f, z));
            car.cruise = 6.0f;
            car.speed = 0.0f; // a queue setting off
            cars.push_back(&car);
        }
        traffic->target_count = traffic->ai_vehicle_count();
        gm->Start_Seiran = true;
        // It drives up the street; the cars make way.
        auto* vc = truck.game_object().get_component<kit::VehicleController>();
        ASSERT_NE(vc, nullptr);
        for (int f = 0; f < 60 * 4; ++f) {
            vc->set_input(0.5f, 0.0f, 0.0f);
            rt.frame(1.0f / 60.0f);
        }
        for (const auto& c : cars)
            if (c && c->kerb_offset() >= 1.5f && c->speed == 0.0f) ++at_the_kerb;
    };
    compare("kerb", render("kerb", kPick + "wait 2\n", street, "frames 1\n", 640, 360));
    EXPECT_EQ(at_the_kerb, 3);
}

TEST_F(GoldenImageTest, TheOpenCityMapWithTheRouteToAPickedSite) {
    // M opens the map over the whole city; a tap on the job site in the north-west block sets the route.
    compare("map",
            render("map", kPick + "drive 1 0 0\nwait 3\ndrive 0 0 1\nwait 1\nkey m\nframes 2\n"
                                  "input touch 0 began 518 153\ninput touch 0 ended 518 153\nframes 2\n"));
}
