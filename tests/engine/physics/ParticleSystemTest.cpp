// Particles: emission by rate, the budget floor at 0, reproducible sprays and collision reports to both
// sides.
#include "engine/physics/ParticleSystem.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// The expected counts and distances below are worked out from this step, with one fixed step per
// frame.
constexpr float kStep = 0.02f;

// Counts particle collision calls per fixed step and per other object.
struct HitLog : Behaviour {
    std::map<std::string, int> by_object;
    // Calls made in the same fixed step read the same fixed_time, so the time can serve as an
    // exact key even though it is a double.
    std::map<double, std::vector<std::string>> by_step;
    void on_particle_collision(GameObject& other) override {
        ++by_object[other.name()];
        by_step[runtime().time().fixed_time].push_back(other.name());
    }
    int total() const {
        int n = 0;
        for (auto& [k, v] : by_object)
            n += v;
        return n;
    }
};

// gtest builds a new fixture for each test, so each one starts with an empty scene and a generator
// seeded with 11.
struct ParticleFixture : ::testing::Test {
    Runtime rt{11};
    Scene& scene() { return rt.scene(); }
    void steps(int n) { rt.run_frames(n, kStep); }

    // A hose at the origin pointing along +z.
    ParticleSystem& make_hose(float rate, float speed, float lifetime = 5.0f) {
        // The collision tests look for this name in the logs of the objects that were hit.
        GameObject& g = scene().create("Hose_Water_Particles");
        auto& p = g.add_component<ParticleSystem>();
        // The system is already playing once it is added, but it emits only in a step, so values
        // set here or by the test before the first step apply from the first particle on.
        p.emission_rate = rate;
        p.start_speed = speed;
        p.lifetime = lifetime;
        p.spread_degrees = 5.0f;
        return p;
    }
    GameObject& make_wall(const std::string& name, const Vec3& pos, const Vec3& size) {
        // The wall has no Rigidbody and stays where it is put. Its size is the full extent, so a
        // depth of 0.5 at z = 3 puts the near face at 2.75.
        GameObject& g = scene().create(name);
        g.transform().set_position(pos);
        g.add_component<BoxCollider>(size);
        return g;
    }
};

// A rate of 25 gives half a particle per step, so 10 steps make 5. A rate of 10 gives 0.2: after 4
// steps 0.8 is saved up and nothing is out, and the fifth step completes the first one.
TEST_F(ParticleFixture, EmitsByRateAccumulatingFractions) {
    struct Case {
        float rate;
        int steps;
        int expected;
    };
    for (Case c :
         {Case{50.0f, 50, 50}, Case{25.0f, 10, 5}, Case{10.0f, 4, 0}, Case{10.0f, 5, 1}, Case{0.0f, 50, 0}}) {
        SCOPED_TRACE("rate " + std::to_string(c.rate) + " over " + std::to_string(c.steps) + " steps");
        ParticleSystem& p = make_hose(c.rate, 1.0f);
        steps(c.steps);
        EXPECT_EQ(p.particle_count(), c.expected);
        // The old hose is removed, and a step run, before the next case adds its own.
        scene().destroy(p.game_object());
        steps(1);
    }
}

TEST_F(ParticleFixture, ParticlesMoveAgeFadeAndDie) {
    // 0.51 s is 25.5 steps, so a particle's death falls between two steps and rounding cannot move
    // it to a neighbouring one.
    ParticleSystem& p = make_hose(50.0f, 10.0f, 0.51f);
    p.spread_degrees = 0.0f;
    p.start_color = Color(1, 0, 0, 1);
    p.end_color = Color(0, 0, 1, 0);
    steps(1);
    ASSERT_EQ(p.particle_count(), 1);
    EXPECT_NEAR(p.particles()[0].position.z, 0.2f, 1e-4f); // one step at 10 m/s
    steps(12);
    const Particle& first = p.particles().front();
    // 1 + 12 steps of 0.02 s make 0.26 s, so a particle ages in the step of its birth too.
    EXPECT_NEAR(first.age, 0.26f, 1e-4f);
    // Colour runs linearly over the life: t is about 0.51, which leaves red and alpha near 0.49
    // and brings blue to 0.51.
    const float t = 0.26f / 0.51f;
    EXPECT_NEAR(first.color.r, 1.0f - t, 1e-3f);
    EXPECT_NEAR(first.color.b, t, 1e-3f);
    EXPECT_NEAR(first.color.a, 1.0f - t, 1e-3f);
    steps(50);
    // Steady state: a life of 25.5 steps at one particle a step.
    EXPECT_EQ(p.particle_count(), 25);
    p.stop();
    // 30 steps are 0.6 s, longer than one life, so even the particle born last is gone.
    steps(30);
    EXPECT_EQ(p.particle_count(), 0);
    EXPECT_FALSE(p.is_playing());
}

TEST_F(ParticleFixture, GravityBendsTheSpray) {
    ParticleSystem& p = make_hose(50.0f, 10.0f);
    p.spread_degrees = 0.0f;
    p.gravity = 1.0f;
    steps(50);
    const Particle& oldest = p.particles().front();
    // One second of flight: forward 10 m, down about g / 2.
    EXPECT_NEAR(oldest.position.z, 10.0f, 1e-3f);
    // The speed grows before each move, so the drop is 9.81 x 0.02 x 0.02 x (1 + 2 + ... + 50) =
    // 5.0 m and not the exact 4.9 m; the tolerance covers that difference.
    EXPECT_NEAR(oldest.position.y, -0.5f * 9.81f, 0.15f);
}

TEST_F(ParticleFixture, LocalSpaceParticlesRideWithTheEmitter) {
    // Both hoses emit at speed 0, so the only thing that can move a particle is its emitter.
    ParticleSystem& world = make_hose(50.0f, 0.0f);
    ParticleSystem& local = make_hose(50.0f, 0.0f);
    local.world_space = false;
    steps(5);
    for (ParticleSystem* p : {&world, &local})
        p->game_object().transform().set_position(Vec3(10.0f, 0.0f, 0.0f));
    steps(1);
    EXPECT_NEAR(world.particles().front().position.x, 0.0f, 1e-5f) << "stays where it was born";
    // Positions read from particles() are world positions in both modes; a local one comes out at
    // 10 because its emitter is there.
    EXPECT_NEAR(local.particles().front().position.x, 10.0f, 1e-5f) << "moved with the emitter";
}

TEST_F(ParticleFixture, TheBudgetNeverGoesBelowZeroAndTrimsAtOnce) {
    ParticleSystem& fire = make_hose(1000.0f, 1.0f);
    fire.set_max_particles(1500);
    // 1000 a second is 20 a step, so 10 steps give 200, well below the budget of 1500.
    steps(10);
    EXPECT_EQ(fire.particle_count(), 200);
    // Leaves a budget of 5. No step runs before the checks, so the setter itself has to drop the
    // other 195 particles.
    fire.set_max_particles(fire.max_particles() - 1495);
    EXPECT_EQ(fire.max_particles(), 5);
    EXPECT_EQ(fire.particle_count(), 5);
    fire.set_max_particles(fire.max_particles() - 15);
    EXPECT_EQ(fire.max_particles(), 0);
    EXPECT_EQ(fire.particle_count(), 0);
    // The part below zero is not kept as a debt: after another 15 off the budget is still 0.
    fire.set_max_particles(fire.max_particles() - 15);
    EXPECT_EQ(fire.max_particles(), 0);
    steps(10);
    EXPECT_EQ(fire.particle_count(), 0) << "a budget of 0 emits nothing";
    EXPECT_TRUE(fire.is_playing());
    fire.set_max_particles(1500); // relit
    // Exactly one step's worth appears. The particles not emitted during the 10 steps at budget 0
    // would have been 200, and they are not made up for.
    steps(1);
    EXPECT_EQ(fire.particle_count(), 20);
}

TEST_F(ParticleFixture, PlayOnAwakeAndManualPlay) {
    ParticleSystem& on = make_hose(50.0f, 1.0f);
    EXPECT_TRUE(on.is_playing());
    GameObject& g = scene().create("idle");
    // Added to an active object, a system starts to play at once, as the first one did. The object
    // is therefore switched off until play_on_awake has been cleared.
    g.set_active(false);
    auto& off = g.add_component<ParticleSystem>();
    off.play_on_awake = false;
    g.set_active(true);
    EXPECT_FALSE(off.is_playing());
    steps(5);
    EXPECT_EQ(off.particle_count(), 0);
    off.play();
    steps(5);
    EXPECT_EQ(off.particle_count(), 5);
    // Switched off, a system is not simulated.
    g.set_active(false);
    steps(5);
    // The count neither grows nor shrinks while the object is off.
    EXPECT_EQ(off.particle_count(), 5);
}

TEST(ParticleSpray, IsReproducibleForTheSameSeed) {
    // Each spray has its own runtime, so the seed is the only thing that can differ between two
    // calls.
    auto spray = [](std::uint64_t seed) {
        Runtime rt(seed);
        GameObject& g = rt.scene().create("hose");
        auto& p = g.add_component<ParticleSystem>();
        p.spread_degrees = 30.0f;
        rt.run_frames(20, kStep);
        std::vector<float> xs;
        for (auto& q : p.particles())
            xs.push_back(q.position.x);
        return xs;
    };
    auto a = spray(5), b = spray(5), c = spray(6);
    // Two empty lists would be equal as well and prove nothing.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(ParticleFixture, SpreadStaysInsideTheCone) {
    ParticleSystem& p = make_hose(500.0f, 10.0f);
    p.spread_degrees = 20.0f;
    p.game_object().transform().set_rotation(angle_axis(90.0f, kUp)); // now spraying along +x
    steps(10);
    ASSERT_GT(p.particle_count(), 50);
    float widest = 0.0f;
    for (const Particle& q : p.particles()) {
        // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN;
        // the clamp prevents that.
        float angle =
            glm::degrees(std::acos(glm::clamp(glm::dot(glm::normalize(q.velocity), kRight), -1.0f, 1.0f)));
        widest = std::max(widest, angle);
    }
    // spread_degrees is the angle from the axis to the edge of the cone, not its full width. The
    // lower bound shows that the spray really opens.
    EXPECT_LE(widest, 20.01f);
    EXPECT_GT(widest, 10.0f);
}

TEST_F(ParticleFixture, CollisionsReachBothSidesOncePerStepPerHitObject) {
    ParticleSystem& hose = make_hose(2000.0f, 20.0f); // 40 particles a step, many hits a step
    hose.collision = true;
    hose.spread_degrees = 20.0f;
    auto& hose_log = hose.game_object().add_component<HitLog>();
    // Two fires side by side at z = 3, the spray covers both.
    GameObject& left = make_wall("Tree_Flames01", Vec3(-1.0f, 0.0f, 3.0f), Vec3(2.0f, 4.0f, 0.5f));
    // The two walls meet at x = 0 and their near faces lie at z = 2.75. There a cone of 20 degrees
    // is about 1 m in radius, well inside the 2 m each wall covers on its side.
    GameObject& right = make_wall("Tree_Flames02", Vec3(1.0f, 0.0f, 3.0f), Vec3(2.0f, 4.0f, 0.5f));
    auto& left_log = left.add_component<HitLog>();
    auto& right_log = right.add_component<HitLog>();
    // At 0.4 m a step the first particles reach the walls in the seventh step, which leaves 18
    // steps for reports.
    steps(25);

    // Every particle dies on the walls: none gets past z = 3.
    for (const Particle& q : hose.particles())
        EXPECT_LT(q.position.z, 2.76f);
    // These minimum counts also keep the loops below from passing on empty logs.
    ASSERT_GT(left_log.total(), 10);
    ASSERT_GT(right_log.total(), 10);
    for (auto& [step, names] : left_log.by_step)
        EXPECT_EQ(names, (std::vector<std::string>{"Hose_Water_Particles"}));
    for (auto& [step, names] : right_log.by_step)
        EXPECT_EQ(names, (std::vector<std::string>{"Hose_Water_Particles"}));
    for (auto& [step, names] : hose_log.by_step) {
        // The hose may hear of both walls in one step, so the check is for a repeated name, not
        // for a single entry. Sorting puts equal names side by side, where adjacent_find sees
        // them.
        std::vector<std::string> sorted = names;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end())
            << "a repeat in one step";
    }
    EXPECT_EQ(hose_log.by_object["Tree_Flames01"], left_log.total());
    EXPECT_EQ(hose_log.by_object["Tree_Flames02"], right_log.total());
}

// Collision is tested in batches per system and step; each path must end where a single ray along it hits.
TEST_F(ParticleFixture, BatchedPathsStopWhereASingleRayHits) {
    // 80 particles a step fill the budget of 600 in the eighth step, and a life of 100 s means
    // none dies of age during the test.
    ParticleSystem& hose = make_hose(4000.0f, 14.0f, 100.0f);
    hose.collision = true;
    hose.kill_on_collision = false; // bounced particles show where they hit
    hose.spread_degrees = 60.0f;
    hose.gravity = 1.0f;
    hose.set_max_particles(600);
    for (int i = 0; i < 12; ++i) {
        float a = 0.5f * i;
        GameObject& g = scene().create("Thing" + std::to_string(i));
        g.transform().set_position(Vec3(std::sin(a) * (3.0f + i), 0.3f * i - 2.0f, 4.0f + i));
        g.transform().set_euler_angles(Vec3(10.0f * i, 25.0f * i, 0.0f));
        if (i % 3 == 0) g.add_component<BoxCollider>(Vec3(2.0f, 1.0f + 0.2f * i, 1.5f));
        if (i % 3 == 1) g.add_component<SphereCollider>(0.6f + 0.1f * i);
        if (i % 3 == 2) g.add_component<CapsuleCollider>(0.5f, 2.5f);
    }
    GameObject& floor = make_wall("Floor", Vec3(0.0f, -4.0f, 10.0f), Vec3(40.0f, 1.0f, 40.0f));
    (void)floor;
    steps(10);
    // With no births from here on, and no deaths, index i means the same particle before and after
    // a step.
    hose.stop();
    PhysicsWorld& physics = scene().system<PhysicsWorld>();
    ParticleWorld& particles = scene().system<ParticleWorld>();
    // The speed gravity adds in one step. It is added before the move, so the predicted end point
    // below uses it too.
    const Vec3 fall = physics.gravity() * hose.gravity * kStep;
    int hits = 0, misses = 0;
    for (int step = 0; step < 30; ++step) {
        std::vector<Vec3> from, to;
        std::vector<std::optional<RaycastHit>> expected;
        for (const Particle& q : hose.particles()) {
            Vec3 end = q.position + (q.velocity + fall) * kStep;
            from.push_back(q.position);
            to.push_back(end);
            // The ray is as long as the path, so a surface beyond this step's reach does not count
            // as a hit.
            expected.push_back(physics.raycast(q.position, end - q.position, glm::length(end - q.position)));
        }
        // Steps only the particles, directly, so each prediction is set against exactly one move
        // through an unchanged scene.
        particles.fixed_step(kStep);
        ASSERT_EQ(hose.particles().size(), from.size());
        for (std::size_t i = 0; i < from.size(); ++i) {
            const Vec3 got = hose.particles()[i].position;
            // A particle that hits is set 0.01 m off the surface along its normal; one that misses
            // arrives at the end of its path.
            const Vec3 want = expected[i] ? expected[i]->point + expected[i]->normal * 0.01f : to[i];
            EXPECT_LT(distance(got, want), 1e-3f) << "step " << step << " particle " << i;
            (expected[i] ? hits : misses) += 1;
        }
    }
    // Shows that both outcomes were really tested, out of at most 30 x 600 = 18000 paths.
    EXPECT_GT(hits, 200);
    EXPECT_GT(misses, 500);
}

TEST_F(ParticleFixture, TheHoseIgnoresItsOwnVehicleAndTriggers) {
    // The hose rides on a truck whose body surrounds the nozzle; a trigger stands in front of it.
    GameObject& truck = scene().create("FireTruck");
    truck.add_component<BoxCollider>(Vec3(3.0f));
    auto& rb = truck.add_component<Rigidbody>(9000.0f);
    // Without gravity and with strong drag the truck stays put, so the nozzle remains at the
    // centre of its 3 m box.
    rb.set_use_gravity(false);
    rb.set_drag(250.0f);
    GameObject& nozzle = scene().create("Hose_Water_Particles", truck);
    auto& hose = nozzle.add_component<ParticleSystem>();
    hose.emission_rate = 500.0f;
    hose.start_speed = 20.0f;
    hose.spread_degrees = 0.0f;
    hose.collision = true;
    auto& hose_log = nozzle.add_component<HitLog>();
    GameObject& zone = make_wall("MissionTrigger_1", Vec3(0.0f, 0.0f, 4.0f), Vec3(2.0f));
    // The zone covers z = 3 to 5, between the truck's front at 1.5 and the fire's near face at 7,
    // so each particle has to cross it.
    zone.get_component<Collider>()->set_trigger(true);
    GameObject& fire = make_wall("Cube", Vec3(0.0f, 0.0f, 8.0f), Vec3(2.0f));
    auto& fire_log = fire.add_component<HitLog>();
    // At 0.4 m a step the first particle passes z = 7 in the 18th step, so fewer steps would leave
    // the logs empty.
    steps(20);
    // Has to come before the lookups below, because operator[] on a map adds the name it does not
    // find. A single entry means that neither truck nor trigger was reported.
    EXPECT_EQ(hose_log.by_object.size(), 1u);
    EXPECT_GT(hose_log.by_object["Cube"], 0);
    EXPECT_EQ(fire_log.by_object["Hose_Water_Particles"], hose_log.by_object["Cube"]);
}

TEST_F(ParticleFixture, WithoutKillParticlesBounceAndStillReport) {
    ParticleSystem& hose = make_hose(50.0f, 10.0f);
    hose.collision = true;
    hose.kill_on_collision = false;
    hose.spread_degrees = 0.0f;
    make_wall("wall", Vec3(0.0f, 0.0f, 2.0f), Vec3(4.0f, 4.0f, 0.5f));
    auto& log = hose.game_object().add_component<HitLog>();
    steps(30);
    EXPECT_GT(log.by_object["wall"], 0);
    // The bound on z alone would also hold if particles stuck to the wall, so at least one must be
    // flying back.
    bool moving_back = false;
    for (const Particle& q : hose.particles()) {
        EXPECT_LT(q.position.z, 1.76f);
        moving_back |= q.velocity.z < 0.0f;
    }
    EXPECT_TRUE(moving_back);
}

} // namespace
