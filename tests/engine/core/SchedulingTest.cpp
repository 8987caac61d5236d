// Which behaviours the frame loop calls for each hook, and the order delayed calls fire in.
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Behaviours append short words to one global trace while a Runtime runs frames, and the tests
// compare that trace with the exact order expected. Counts read from the runtime are checked
// beside it, so a behaviour can be live yet absent from a hook's list. The fixture builds a new
// Runtime for each test but the trace outlives them, so it is cleared before each one and again
// between phases. Delayed calls write through a pointer the test sets to the same trace, which
// lets both kinds of order be read the same way.
std::vector<std::string> g_trace;

struct OnlyUpdate : Behaviour {
    std::string tag;
    explicit OnlyUpdate(std::string t) : tag(std::move(t)) {}
    void update() override { g_trace.push_back(tag); }
};
struct OnlyFixed : Behaviour {
    void fixed_update() override { g_trace.push_back("fixed"); }
};
// The collision callback it overrides does not count as a frame hook: hooks_of gives 0, yet an
// enabled instance still adds one to the live count.
struct NoHooks : Behaviour {
    void on_particle_collision(GameObject&) override {}
};
// An intermediate class's override counts for the classes below it.
struct Lated : Behaviour {
    void late_update() override { g_trace.push_back("late"); }
};
struct LatedChild : Lated {};

struct SchedulingTest : ::testing::Test {
    Runtime rt{3};
    void SetUp() override { g_trace.clear(); }
};

TEST_F(SchedulingTest, HookListsHoldOnlyBehavioursThatDefineTheHook) {
    GameObject& g = rt.scene().create("g");
    g.add_component<OnlyUpdate>("u");
    g.add_component<OnlyFixed>();
    auto& idle = g.add_component<NoHooks>();
    g.add_component<LatedChild>();
    EXPECT_EQ(Behaviour::hooks_of<NoHooks>(), 0u);
    EXPECT_EQ(Behaviour::hooks_of<LatedChild>(), unsigned(Behaviour::kLateUpdate));
    EXPECT_EQ(rt.live_behaviour_count(), 4);
    EXPECT_EQ(rt.hook_count(Behaviour::kUpdate), 1);
    EXPECT_EQ(rt.hook_count(Behaviour::kFixedUpdate), 1);
    EXPECT_EQ(rt.hook_count(Behaviour::kLateUpdate), 1);
    rt.frame(0.02f); // fixed steps wait for start
    g_trace.clear();
    rt.frame(0.02f);
    // The update behaviour was added before the fixed one, so this order comes from the phases of
    // a frame and not from the order of adding.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"fixed", "u", "late"}));

    idle.set_enabled(false);
    EXPECT_EQ(rt.live_behaviour_count(), 3);
    g.set_active(false);
    EXPECT_EQ(rt.live_behaviour_count(), 0);
    EXPECT_EQ(rt.hook_count(Behaviour::kUpdate), 0);
    g.set_active(true);
    EXPECT_EQ(rt.hook_count(Behaviour::kUpdate), 1);
    rt.scene().destroy(g);
    rt.frame(0.02f);
    EXPECT_EQ(rt.live_behaviour_count(), 0);
    EXPECT_EQ(rt.hook_count(Behaviour::kLateUpdate), 0);
}

TEST_F(SchedulingTest, UpdatesRunInTheOrderBehavioursBecameLive) {
    // Acts once and then clears both pointers; if it kept them, the third frame would switch b off
    // again and the last expected trace would lose its final entry.
    struct Switcher : Behaviour {
        Behaviour* off = nullptr;
        Behaviour* on = nullptr;
        void update() override {
            g_trace.push_back("s");
            if (off) off->set_enabled(false); // skipped for the rest of this frame
            if (on) on->set_enabled(true);    // joins next frame, at the end of the list
            off = on = nullptr;
        }
    };
    GameObject& g = rt.scene().create("g");
    auto& a = g.add_component<OnlyUpdate>("a");
    auto& sw = g.add_component<Switcher>();
    auto& b = g.add_component<OnlyUpdate>("b");
    auto& c = g.add_component<OnlyUpdate>("c");
    rt.frame(0.01f);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a", "s", "b", "c"}));
    g_trace.clear();
    // With a off the list is s, b, c. During the frame s drops b and appends a, leaving s, c, a;
    // enabling b afterwards puts it last, which gives the third trace.
    a.set_enabled(false);
    sw.off = &b;
    sw.on = &a;
    rt.frame(0.01f);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"s", "c"}));
    g_trace.clear();
    b.set_enabled(true);
    rt.frame(0.01f);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"s", "c", "a", "b"}));
    (void)c;
}

struct Calls : Behaviour {
    // Must be set before a call fires, since the methods below use it unchecked.
    std::vector<std::string>* out = nullptr;
    int repeats = 0;
    void A() { out->push_back("A"); }
    void B() { out->push_back("B"); }
    void C() { out->push_back("C"); }
    void Again() {
        out->push_back("again");
        invoke(&Calls::A, 0.0f); // waits for the next frame's calls
    }
    void Cancels() {
        out->push_back("cancels");
        cancel_invoke(&Calls::C);
    }
    void Rep() {
        out->push_back("rep");
        if (++repeats == 3) cancel_invoke(&Calls::Rep);
    }
};

TEST_F(SchedulingTest, DelayedCallsFireByDueTimeThenByScheduleOrder) {
    Calls& c = rt.scene().create("c").add_component<Calls>();
    c.out = &g_trace;
    rt.frame(0.01f);
    c.invoke(&Calls::C, 0.5f);
    c.invoke(&Calls::B, 0.2f); // scheduled later, due earlier
    c.invoke(&Calls::A, 0.5f); // same due time as C: after it
    c.invoke(&Calls::Again, 0.2f);
    // Thirty frames of 0.02 s cover 0.6 s, enough for the calls due at 0.5 s. The first A comes
    // from Again, one frame after 0.2 s.
    rt.run_frames(30, 0.02f);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"B", "again", "A", "C", "A"}));
    EXPECT_EQ(rt.pending_call_count(), 0);

    g_trace.clear();
    c.invoke(&Calls::Cancels, 0.1f);
    c.invoke(&Calls::C, 0.1f); // due in the same frame, cancelled by the call before it
    // Due at 0.05, 0.15 and 0.25 s, so one rep lands before cancels at 0.1 s and two after. The
    // third cancels itself from inside its own call; the one second run would otherwise show more.
    c.invoke_repeating(&Calls::Rep, 0.05f, 0.1f);
    rt.run_frames(50, 0.02f);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"rep", "cancels", "rep", "rep"}));
    EXPECT_FALSE(c.is_invoking(&Calls::Rep));
    EXPECT_EQ(rt.pending_call_count(), 0);
}

TEST_F(SchedulingTest, PendingCallsEndWithTheirOwner) {
    GameObject& g = rt.scene().create("c");
    Calls& c = g.add_component<Calls>();
    c.out = &g_trace;
    // First due times run from 0.5 to 1.49 s, all inside the two seconds run after the owner is
    // gone, so a surviving call would show in the trace.
    for (int i = 0; i < 100; ++i)
        c.invoke_repeating(&Calls::A, 0.5f + i * 0.01f, 1.0f);
    EXPECT_EQ(rt.pending_call_count(), 100);
    rt.scene().destroy(g);
    rt.frame(0.02f);
    EXPECT_EQ(rt.pending_call_count(), 0);
    rt.run_frames(100, 0.02f);
    EXPECT_TRUE(g_trace.empty());
}

} // namespace
