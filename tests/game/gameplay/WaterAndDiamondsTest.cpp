// The water hazard's timeline (splash, black screen, blinking wait, respawn) and the diamond pickups.
#include "LevelFixture.h"

#include "game/gameplay/Water_behave.h"
#include "game/gameplay/diamondcollector.h"

using namespace test_level;
using engine::Vec3;

namespace {

// A level with one water volume in it. The pointers stay null until load_with_water() has built
// the scene, so a test must call that first. The two counters count effects created, not effects
// alive, and add up over the whole test.
struct WaterTest : LevelFixture {
    game::Water_behave* water = nullptr;
    engine::GameObject* black = nullptr;
    engine::Text* text = nullptr;
    int splashes = 0, splits = 0;

    // The level with a water volume; the garage is closed so time runs.
    void load_with_water(float xtime) {
        // A 1/64 s step is exact in binary, so summing frames adds no rounding: 0.5 s is 32
        // frames, 0.75 s is 48, 1.75 s is 112 and 3.75 s is 240.
        dt = 1.0f / 64.0f; // 0.5, 0.75, 1.75 and 3.75 s fall exactly on frames
        // Must be set before load(), because the scene builder calls it. It captures xtime by
        // value since the hook is kept in a member and outlives this call.
        options_extra = [this, xtime](engine::Scene& s) {
            black = &panel(s, "BlackScreen", true);
            text = &black->add_component<engine::Text>("Loading...");
            // Entries are handed to the volume directly, so it needs no collider of its own here.
            engine::GameObject& w = s.create("Water");
            water = &w.add_component<game::Water_behave>();
            // Both effect factories count their calls, so a test can still tell how often an
            // effect was started after the object itself has gone.
            water->splash = [this](engine::Scene& sc) -> engine::GameObject& {
                ++splashes;
                return sc.create("Splash");
            };
            water->split = [this](engine::Scene& sc) -> engine::GameObject& {
                ++splits;
                return sc.create("Split");
            };
            water->blackScreen = black;
            water->camera = L.camera;
            water->LoadingText = text;
            water->water_sound = engine::AudioClip::make("splash", 1.0f);
            water->xtime = xtime;
        };
        load();
        L.gm->GarageClose();
        frames(1);
    }
    std::function<void(engine::Scene&)> options_extra;

    // The builder reads options and options_extra when the scene loads, not here, so a test may
    // still change them after SetUp. build() has to come before the hook, which takes L.camera
    // from the finished level.
    void SetUp() override {
        LevelFixture::SetUp();
        rt.register_scene(1, "level", [this](engine::Scene& s) {
            build(s, options, L);
            if (options_extra) options_extra(s);
        });
    }

    // The collider sits on the vehicle's child "Body", not on its root. The index counts from 0,
    // so player_collider(1) belongs to vehicle 2.
    engine::Collider& player_collider(int car = 0) {
        return *L.cars[car]->find_child("Body")->get_component<engine::Collider>();
    }
    double now() const { return rt.time().time; }
};

// Follows a single entry from contact to respawn. What on_trigger_enter() does at once is checked
// before a frame runs; the timed steps are then sampled after each frame.
TEST_F(WaterTest, DrivingInSplashesBlacksOutBlinksAndRespawns) {
    load_with_water(2.0f);
    EXPECT_FALSE(black->active_self());
    // Drops whatever sounded while the level loaded, so that the one shot expected below can only
    // be the splash.
    engine::AudioSource::clear_recent_sounds();
    auto* controller = L.cars[0]->get_component<kit::VehicleController>();
    L.cars[0]->transform().set_position(Vec3(3.0f, 0.4f, 4.0f));
    // Taken before the call and at the Body collider, because both effects are expected exactly
    // there and not at the vehicle's root.
    const Vec3 entry = player_collider().transform().position();

    const double t0 = now();
    water->on_trigger_enter(player_collider());
    auto shots = engine::AudioSource::recent_one_shots();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].clip, "splash");
    EXPECT_FLOAT_EQ(shots[0].volume, 0.7f);
    EXPECT_EQ(shots[0].object, "VehicleCamera");
    ASSERT_TRUE(water->splash_obj);
    ASSERT_TRUE(water->slpit_obj);
    EXPECT_EQ(water->splash_obj->transform().position(), entry);
    EXPECT_EQ(water->slpit_obj->transform().position(), entry);
    // The entry adds 10 to a drag of 0; the next test shows a second counted entry bringing it to
    // 20.
    EXPECT_EQ(L.body(0)->drag(), 10.0f);
    EXPECT_FALSE(L.follow->enabled());
    EXPECT_FALSE(controller->motor_running());
    EXPECT_TRUE(black->active_self());
    EXPECT_TRUE(water->respawn_at_mission);

    // Watch the timeline frame by frame: when the effects go, when the blinking starts and stops.
    double splash_gone = -1, split_gone = -1, blink_start = -1, blink_end = -1;
    std::vector<engine::Color> colours;
    // 4.5 s leaves 0.75 s, or 48 frames, after the last expected event at 3.75 s.
    while (now() - t0 < 4.5) {
        frames(1);
        double t = now() - t0;
        // A time of -1 means "not seen yet", so each event keeps only its first time. The
        // reference turns false once the effect object is destroyed.
        if (splash_gone < 0 && !water->splash_obj) splash_gone = t;
        if (split_gone < 0 && !water->slpit_obj) split_gone = t;
        if (blink_start < 0 && water->Loading_text) blink_start = t;
        // The end is looked for only after a start, since Loading_text is false before the
        // blinking as well.
        if (blink_start >= 0 && blink_end < 0 && !water->Loading_text) blink_end = t;
        if (water->Loading_text) colours.push_back(text->color);
    }
    // An event is noticed only after the frame in which it happened, so the tolerance is one
    // frame, 0.015625 s, plus a little for rounding.
    const double frame = dt + 1e-6;
    EXPECT_NEAR(splash_gone, 0.5, frame);
    EXPECT_NEAR(split_gone, 0.75, frame);
    EXPECT_NEAR(blink_start, 1.75, frame);
    EXPECT_NEAR(blink_end, 3.75, frame);
    EXPECT_EQ(splashes, 1);
    EXPECT_EQ(splits, 1);

    // Green towards white and back: the blue channel carries the blend.
    ASSERT_FALSE(colours.empty());
    // The two limits start at the wrong ends so that the sampled colours must move them. Passing
    // 0.1 and 0.9 shows the blend sweeping nearly its whole range rather than staying near one
    // colour.
    float lo = 1.0f, hi = 0.0f;
    for (const auto& c : colours) {
        // Green stays full while red and blue move together, which keeps every sample on the line
        // from (0,1,0) to (1,1,1).
        EXPECT_FLOAT_EQ(c.g, 1.0f);
        EXPECT_FLOAT_EQ(c.r, c.b);
        lo = std::min(lo, c.b);
        hi = std::max(hi, c.b);
    }
    EXPECT_LT(lo, 0.1f);
    EXPECT_GT(hi, 0.9f);

    EXPECT_FALSE(black->active_self());
    EXPECT_TRUE(L.follow->enabled());
    EXPECT_TRUE(controller->motor_running());
    // Height is not compared and half a metre is allowed, as the vehicle has been free for about
    // 0.75 s since the respawn.
    EXPECT_NEAR(L.cars[0]->transform().position().x, L.respawn->position().x, 0.5f);
    EXPECT_NEAR(L.cars[0]->transform().position().z, L.respawn->position().z, 0.5f);
    EXPECT_FALSE(water->respawn_at_mission);
}

TEST_F(WaterTest, SecondEntryAfterTheSplashWentStartsAnotherSplash) {
    load_with_water(2.0f);
    const double t0 = now();
    water->on_trigger_enter(player_collider());
    water->on_trigger_enter(player_collider()); // the splash still shows: ignored
    EXPECT_EQ(splashes, 1);
    EXPECT_EQ(L.body(0)->drag(), 10.0f);
    // 0.6 s lies between the end of the splash at 0.5 s and the end of the split at 0.75 s.
    run_for(0.6);
    ASSERT_FALSE(water->splash_obj);
    water->on_trigger_enter(player_collider());
    EXPECT_EQ(splashes, 2);
    // Two counted entries give 10 + 10; the ignored one in between added nothing.
    EXPECT_EQ(L.body(0)->drag(), 20.0f);
    EXPECT_TRUE(water->respawn_at_mission);
    EXPECT_TRUE(water->is_invoking(&game::Water_behave::Off_split));

    double blink_end = -1;
    while (now() - t0 < 5.0) {
        // The state before the frame is kept to catch the change from blinking to not blinking,
        // and only the first such change is recorded.
        bool was = water->Loading_text;
        frames(1);
        if (was && !water->Loading_text && blink_end < 0) blink_end = now() - t0;
    }
    EXPECT_NEAR(blink_end, 3.75, dt + 1e-6); // the first respawn ran; the second found nothing pending
    EXPECT_FALSE(black->active_self());
}

// Each split shows for 0.75 s from its own entry, also when a second entry comes while the first still shows.
TEST_F(WaterTest, EverySplitGoesThreeQuartersOfASecondAfterItsEntry) {
    load_with_water(2.0f);
    // Counts the splits alive in the scene, unlike the member splits, which counts those ever
    // created.
    auto splits_in_scene = [&] {
        int n = 0;
        for (auto& obj : rt.scene().objects())
            if (obj->name() == "Split") ++n;
        return n;
    };
    water->on_trigger_enter(player_collider());
    // A reference of the test's own is needed because the second entry puts its new split into
    // slpit_obj.
    engine::Ref<engine::GameObject> first = water->slpit_obj;
    run_for(0.6);
    water->on_trigger_enter(player_collider());
    engine::Ref<engine::GameObject> second = water->slpit_obj;
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(splits_in_scene(), 2);

    // 0.6 s and 0.15 s are 38.4 and 9.6 frames, not whole ones, so one frame is added to be surely
    // past 0.75 s. The second split is then only about 0.17 s old.
    run_for(0.15 + dt); // 0.75 s after the first entry
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    run_for(0.6); // 0.75 s after the second entry
    EXPECT_FALSE(second);
    EXPECT_EQ(splits, 2);
    EXPECT_EQ(splits_in_scene(), 0);
}

// Each effect of an entry is checked for absence; the drag, for instance, stays at 0 where the
// player would get 10.
TEST_F(WaterTest, OnlyThePlayerTriggersTheWater) {
    load_with_water(2.0f);
    engine::GameObject& traffic = rt.scene().create("TrafficCar");
    traffic.set_tag("Traffic");
    auto& box = traffic.add_component<engine::BoxCollider>();
    water->on_trigger_enter(box);
    EXPECT_EQ(splashes, 0);
    EXPECT_FALSE(black->active_self());
    EXPECT_EQ(L.body(0)->drag(), 0.0f);
    EXPECT_TRUE(L.follow->enabled());
    EXPECT_FALSE(water->respawn_at_mission);
}

TEST_F(WaterTest, DragGoesToTheFirstVehicleWhileTheRespawnMovesTheCurrentOne) {
    // Enough for vehicle 2, so Car2() unlocks it and makes it the current vehicle instead of
    // refusing.
    store->set_int("total_diamond_collected", 1000);
    load_with_water(1.0f);
    L.vm->Car2();
    frames(1);
    water->on_trigger_enter(player_collider(1));
    // The drag lands on body 0 although vehicle 2 drove in, while the motor cut and the respawn
    // below apply to vehicle 2.
    EXPECT_EQ(L.body(0)->drag(), 10.0f);
    EXPECT_EQ(L.body(1)->drag(), 0.0f);
    EXPECT_FALSE(L.cars[1]->get_component<kit::VehicleController>()->motor_running());
    run_for(3.0);
    EXPECT_NEAR(L.cars[1]->transform().position().x, L.respawn->position().x, 0.5f);
    EXPECT_TRUE(L.cars[1]->get_component<kit::VehicleController>()->motor_running());
}

// A level with one diamond. The pickup component and its trigger sphere sit on a child object, and
// taking the pickup hides the parent, which is why the tests look at diamond.
struct DiamondTest : LevelFixture {
    engine::GameObject* diamond = nullptr;
    game::diamondcollector* pickup = nullptr;

    void SetUp() override {
        LevelFixture::SetUp();
        rt.register_scene(1, "level", [this](engine::Scene& s) {
            build(s, options, L);
            diamond = &s.create("Diamond");
            diamond->transform().set_position(Vec3(10.0f, 1.0f, 26.0f));
            engine::GameObject& trigger = s.create("DiamondTrigger", *diamond);
            auto& sphere = trigger.add_component<engine::SphereCollider>(1.0f);
            sphere.set_trigger(true);
            pickup = &trigger.add_component<game::diamondcollector>();
        });
    }
    engine::Collider& player_collider() {
        return *L.cars[0]->find_child("Body")->get_component<engine::Collider>();
    }
};

TEST_F(DiamondTest, TakingADiamondAddsTwentyFiveToTheStoredTotal) {
    store->set_int("total_diamond_collected", 100);
    load();
    L.gm->total_diamond_collected = 7; // the stored total is the reference, not the field
    pickup->on_trigger_enter(player_collider());
    EXPECT_FALSE(diamond->active_self());
    EXPECT_EQ(store->get_int("total_diamond_collected"), 125);
    EXPECT_EQ(L.gm->total_diamond_collected, 125);
    EXPECT_EQ(L.cash->text, "125");
    // The handler is called directly, so it runs even though the diamond is hidden; a second call
    // must not pay another 25.
    pickup->on_trigger_enter(player_collider()); // already taken
    EXPECT_EQ(store->get_int("total_diamond_collected"), 125);
}

TEST_F(DiamondTest, CountersOfAHandEditedSaveNearTheLimitStopAtTheLimit) {
    // Adding 25 would pass the largest int, 2147483647, by 18, so the sum has to stop there
    // instead of overflowing. The play count already stands at that limit when load() runs.
    store->set_int("total_diamond_collected", 2147483640);
    store->set_int("gamePlayCounts", 2147483647);
    load();
    EXPECT_EQ(store->get_int("gamePlayCounts"), 2147483647);
    pickup->on_trigger_enter(player_collider());
    EXPECT_EQ(store->get_int("total_diamond_collected"), 2147483647);
    EXPECT_EQ(L.cash->text, "2147483647");
}

TEST_F(DiamondTest, OtherCollidersLeaveTheDiamond) {
    store->set_int("total_diamond_collected", 100);
    load();
    engine::GameObject& other = rt.scene().create("TrafficCar");
    auto& box = other.add_component<engine::BoxCollider>();
    pickup->on_trigger_enter(box);
    EXPECT_TRUE(diamond->active_self());
    EXPECT_EQ(store->get_int("total_diamond_collected"), 100);
}

// The one diamond test that does not call the handler itself. No total is stored, so the result is
// 0 + 25.
TEST_F(DiamondTest, DrivingThroughThePickupTakesIt) {
    load();
    L.gm->GarageClose();
    // The vehicle stands at the start point; the pickup is moved onto it and physics reports the contact.
    diamond->transform().set_position(L.cars[0]->transform().position());
    frames(5);
    EXPECT_FALSE(diamond->active_self());
    EXPECT_EQ(store->get_int("total_diamond_collected"), 25);
}

} // namespace
