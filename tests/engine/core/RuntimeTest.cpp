// The frame loop's order, delayed calls, sequences, weak references and scene loads.
#include "engine/core/Runtime.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Runs whole frames of a Runtime and compares what happened with an expected list of events.
// Recorder hooks append tagged lines through a global pointer, which the fixture aims at its own
// vector for the length of one test. Taking the events also empties the vector, so each comparison
// covers only what happened since the last one. Behaviours local to a test add counters or steps
// where the hook order is not the point.
std::vector<std::string>* g_trace = nullptr;
void trace(const std::string& s) {
    if (g_trace) g_trace->push_back(s);
}

struct Recorder : Behaviour {
    std::string tag;
    explicit Recorder(std::string t = "r") : tag(std::move(t)) {}
    void awake() override { trace(tag + ".awake"); }
    void on_enable() override { trace(tag + ".enable"); }
    void start() override { trace(tag + ".start"); }
    void update() override { trace(tag + ".update"); }
    void fixed_update() override { trace(tag + ".fixed"); }
    void late_update() override { trace(tag + ".late"); }
    void on_disable() override { trace(tag + ".disable"); }
    void on_destroy() override { trace(tag + ".destroy"); }
};

struct RuntimeFixture : ::testing::Test {
    Runtime rt{7};
    std::vector<std::string> events;
    void SetUp() override { g_trace = &events; }
    // Members are destroyed in reverse order, so events goes before rt. Clearing the pointer first
    // keeps a hook run during rt's destruction from writing to a dead vector.
    void TearDown() override { g_trace = nullptr; }
    std::vector<std::string> take() { return std::exchange(events, {}); }
};

TEST_F(RuntimeFixture, HooksRunInTheDocumentedOrder) {
    struct Timed : Recorder {
        using Recorder::Recorder;
        // The base call comes first so that "t.start" is traced before anything the call or the
        // sequence adds. The sequence runs at once up to its first wait, and the call with zero
        // delay waits for its place later in the frame.
        void start() override {
            Recorder::start();
            invoke(&Timed::ping, 0.0f);
            start_sequence(run());
        }
        void ping() { trace("call"); }
        Sequence run() {
            co_await next_frame();
            trace("seq");
            co_await end_of_frame();
            trace("eof");
        }
    };
    GameObject& g = rt.scene().create("g");
    g.add_component<Timed>("t");
    EXPECT_EQ(take(), (std::vector<std::string>{"t.awake", "t.enable"}));
    rt.set_draw_hook([] { trace("draw"); });
    rt.frame(0.02f); // one fixed step, but start has not run yet when fixed hooks go
    EXPECT_EQ(take(), (std::vector<std::string>{"t.start", "t.update", "call", "t.late", "draw"}));
    rt.frame(0.02f);
    // The next_frame wait resumes after update and before late_update; the end_of_frame wait in
    // the same sequence resumes after the draw.
    EXPECT_EQ(take(), (std::vector<std::string>{"t.fixed", "t.update", "seq", "t.late", "draw", "eof"}));
    // Destroying only marks the object. It gets its hooks for one more frame, then on_disable and
    // on_destroy after the draw.
    rt.scene().destroy(g);
    EXPECT_TRUE(take().empty());
    rt.frame(0.02f);
    EXPECT_EQ(take(),
              (std::vector<std::string>{"t.fixed", "t.update", "t.late", "draw", "t.disable", "t.destroy"}));
}

TEST_F(RuntimeFixture, FixedStepsFollowGameTimeAndStopAtScaleZero) {
    GameObject& g = rt.scene().create("g");
    g.add_component<Recorder>("r");
    auto fixed_count = [&] {
        auto e = take();
        return std::count(e.begin(), e.end(), "r.fixed");
    };
    // Sixty frames make one second, which holds 50 steps of 0.02 s. The first frame is shorter
    // than a step, so start has run before the first fixed hook is due and none is missed.
    rt.run_frames(60, 1.0f / 60.0f);
    EXPECT_EQ(fixed_count(), 50);
    rt.set_time_scale(0.0f);
    rt.run_frames(60, 1.0f / 60.0f);
    EXPECT_EQ(fixed_count(), 0);
    EXPECT_NEAR(rt.time().time, 1.0, 1e-6);
    // Real time counts both runs, while game time stopped after the first.
    EXPECT_NEAR(rt.time().realtime_since_startup, 2.0, 1e-6);
}

TEST_F(RuntimeFixture, DeactivationStopsHooksAndReactivationResumes) {
    GameObject& parent = rt.scene().create("p");
    GameObject& child = rt.scene().create("c", parent);
    auto& r = child.add_component<Recorder>("c");
    rt.frame(0.01f);
    take();
    parent.set_active(false);
    EXPECT_FALSE(child.active_in_hierarchy());
    EXPECT_TRUE(child.active_self());
    EXPECT_FALSE(r.is_live());
    rt.frame(0.01f);
    EXPECT_EQ(take(), (std::vector<std::string>{"c.disable"}));
    parent.set_active(true);
    // Game time is now 0.03 s. The fixed step at 0.02 s fell in the frame when the child was
    // inactive, so no "c.fixed" shows up here, and start does not run again.
    rt.frame(0.01f);
    EXPECT_EQ(take(), (std::vector<std::string>{"c.enable", "c.update", "c.late"}));
}

TEST_F(RuntimeFixture, ComponentsOnInactiveObjectsWakeWhenFirstActivated) {
    GameObject& g = rt.scene().create("g");
    g.set_active(false);
    g.add_component<Recorder>("x");
    EXPECT_TRUE(take().empty());
    g.set_active(true);
    // Both hooks run inside set_active, with no frame in between.
    EXPECT_EQ(take(), (std::vector<std::string>{"x.awake", "x.enable"}));
}

TEST_F(RuntimeFixture, DelayedCallsUseGameTimeCancelAndEndWithTheirOwner) {
    struct Caller : Behaviour {
        int once = 0, rep = 0;
        void a() { ++once; }
        void b() { ++rep; }
    };
    GameObject& g = rt.scene().create("g");
    auto& c = g.add_component<Caller>();
    c.invoke(&Caller::a, 1.0f);
    c.invoke_repeating(&Caller::b, 0.5f, 0.5f);
    EXPECT_TRUE(c.is_invoking(&Caller::a));
    // The repeating call has fired at 0.5 s and is next due at 1.0 s, together with the single
    // one.
    rt.run_frames(45, 0.02f); // 0.9 s
    EXPECT_EQ(c.once, 0);
    EXPECT_EQ(c.rep, 1);
    rt.set_time_scale(0.0f);
    // Two seconds of frames at scale zero bring neither call closer.
    rt.run_frames(100, 0.02f);
    EXPECT_EQ(c.once, 0);
    rt.set_time_scale(1.0f);
    rt.run_frames(10, 0.02f); // 1.1 s
    EXPECT_EQ(c.once, 1);
    EXPECT_EQ(c.rep, 2);
    EXPECT_FALSE(c.is_invoking(&Caller::a));
    c.cancel_invoke(&Caller::b);
    // Another second would have brought calls at 1.5 s and 2.0 s had the repeat not been
    // cancelled.
    rt.run_frames(50, 0.02f);
    EXPECT_EQ(c.rep, 2);

    c.invoke(&Caller::a, 0.1f);
    rt.scene().destroy(g);
    // The call is due after about five frames, but its owner goes at the end of the first. The
    // counters cannot be read afterwards, because c refers to a destroyed object.
    rt.run_frames(20, 0.02f); // must not call into the destroyed behaviour
    SUCCEED();
}

TEST_F(RuntimeFixture, SequencesWaitForGameSecondsFramesAndConditions) {
    struct Seq : Behaviour {
        std::vector<std::string> steps;
        bool flag = false;
        Sequence run() {
            steps.push_back("begin");
            co_await wait_seconds(1.0f);
            steps.push_back("1s");
            co_await wait_until([this] { return flag; });
            steps.push_back("flag");
            // Awaiting another sequence suspends this one until the child has finished.
            co_await child();
            steps.push_back("after child");
        }
        Sequence child() {
            co_await next_frame();
            steps.push_back("child");
        }
    };
    GameObject& g = rt.scene().create("g");
    auto& s = g.add_component<Seq>();
    SequenceHandle h = s.start_sequence(s.run());
    EXPECT_EQ(s.steps, (std::vector<std::string>{"begin"})); // runs at once to its first wait
    rt.set_time_scale(0.0f);
    rt.run_frames(200, 0.02f);
    EXPECT_EQ(s.steps.size(), 1u); // game time stands still
    rt.set_time_scale(1.0f);
    // 49 frames reach 0.98 s, just short of the wait. The two that follow reach 1.02 s, which
    // leaves room for rounding in the summed frame times.
    rt.run_frames(49, 0.02f);
    EXPECT_EQ(s.steps.size(), 1u);
    rt.run_frames(2, 0.02f);
    EXPECT_EQ(s.steps.back(), "1s");
    // The condition is still false, so the sequence stays put however many frames pass. Once the
    // flag is set, a single frame is enough.
    rt.run_frames(5, 0.02f);
    EXPECT_EQ(s.steps.back(), "1s");
    s.flag = true;
    rt.frame(0.02f);
    EXPECT_EQ(s.steps.back(), "flag");
    rt.run_frames(3, 0.02f);
    EXPECT_EQ(s.steps, (std::vector<std::string>{"begin", "1s", "flag", "child", "after child"}));
    EXPECT_TRUE(h.done());
}

TEST_F(RuntimeFixture, NextFrameWaitsAdvanceWhileTimeIsFrozen) {
    struct Counter : Behaviour {
        int frames = 0;
        Sequence run() {
            while (true) {
                ++frames;
                co_await next_frame();
            }
        }
    };
    rt.set_time_scale(0.0f);
    GameObject& g = rt.scene().create("g");
    auto& c = g.add_component<Counter>();
    SequenceHandle h = c.start_sequence(c.run());
    rt.run_frames(3, 0.02f);
    // One pass when the sequence was started, plus one for each of the three frames, although the
    // time scale is zero.
    EXPECT_EQ(c.frames, 4);
    rt.scene().destroy(g);
    rt.run_frames(2, 0.02f);
    // The loop has no exit of its own, so only the owner's destruction can end it. The handle can
    // still be asked after that.
    EXPECT_TRUE(h.done()); // ended with its owner
}

TEST_F(RuntimeFixture, WeakReferencesEmptyAfterDestruction) {
    GameObject& g = rt.scene().create("g");
    auto& r = g.add_component<Recorder>();
    Ref<GameObject> obj(&g);
    Ref<Recorder> comp(&r);
    // A handle converted to the base type must empty along with the one it was made from.
    Ref<Behaviour> base = comp;
    rt.scene().destroy(g);
    EXPECT_TRUE(obj); // still there until the end of the frame
    rt.frame(0.02f);
    EXPECT_FALSE(obj);
    EXPECT_FALSE(comp);
    EXPECT_FALSE(base);
    // find_any also sees inactive objects, so null here means the object is gone and not merely
    // hidden.
    EXPECT_EQ(rt.scene().find_any("g"), nullptr);
}

TEST_F(RuntimeFixture, LookupsByNameTagAndComponent) {
    GameObject& a = rt.scene().create("a");
    GameObject& b = rt.scene().create("b", a);
    GameObject& c = rt.scene().create("c", b);
    GameObject& d = rt.scene().create("d", a);
    c.set_tag("Player");
    auto& rc = c.add_component<Recorder>("c");
    auto& rd = d.add_component<Recorder>("d");
    EXPECT_EQ(rt.scene().find_with_tag("Player"), &c);
    EXPECT_EQ(a.get_component_in_children<Recorder>(), &rc); // depth first: b's subtree before d
    // c keeps its own active flag but is hidden through its parent, so the default search moves on
    // to d.
    b.set_active(false);
    EXPECT_EQ(a.get_component_in_children<Recorder>(), &rd);
    EXPECT_EQ(a.get_component_in_children<Recorder>(true), &rc);
    EXPECT_EQ(rt.scene().find("c"), nullptr);
    EXPECT_EQ(rt.scene().find_any("c"), &c);
    // The path is relative to a, and it resolves even though b is inactive.
    EXPECT_EQ(a.find_child("b/c"), &c);
    EXPECT_EQ(a.get_components_in_children<Recorder>().size(), 1u);
}

TEST_F(RuntimeFixture, TransformHierarchyKeepsWorldPoseOnReparent) {
    GameObject& p = rt.scene().create("p");
    p.transform().set_position({10, 0, 0});
    p.transform().set_euler_angles({0, 90, 0});
    GameObject& c = rt.scene().create("c");
    c.transform().set_position({10, 0, 5});
    c.transform().set_parent(&p.transform());
    Vec3 lp = c.transform().local_position();
    // The child sits 5 along world z from its parent. With the parent yawed by 90 degrees, its
    // local x points along world -z, so the same offset becomes -5 on local x and 0 on local z.
    EXPECT_NEAR(lp.x, -5.0f, 1e-4);
    EXPECT_NEAR(lp.z, 0.0f, 1e-4);
    Vec3 f = p.transform().forward();
    EXPECT_NEAR(f.x, 1.0f, 1e-5); // positive yaw turns forward towards +x
    p.transform().set_position({0, 0, 0});
    // The kept local offset now starts from the origin, and the parent's yaw turns it back into +5
    // along world z.
    EXPECT_NEAR(c.transform().position().z, 5.0f, 1e-4);
}

TEST_F(RuntimeFixture, SceneLoadsReplaceTheSceneAndKeepPersistentObjects) {
    int built = 0;
    rt.register_scene(0, "menu", [&](Scene& s) {
        ++built;
        s.create("menu-root").add_component<Recorder>("m");
    });
    rt.register_scene(1, "level", [&](Scene& s) { s.create("level-root"); });
    rt.load_scene(0);
    EXPECT_EQ(take(), (std::vector<std::string>{"m.awake", "m.enable"}));
    GameObject& keep = rt.scene().create("keeper");
    rt.dont_destroy_on_load(keep);
    rt.frame(0.02f);
    // Drops the frame's events so that the next comparison holds only those of the unload.
    take();
    rt.load_scene(1); // outside a frame: at once
    EXPECT_EQ(take(), (std::vector<std::string>{"m.disable", "m.destroy"}));
    EXPECT_EQ(rt.scene_build_index(), 1);
    // The runtime's find reaches both the kept object and those of the new scene.
    EXPECT_NE(rt.find("keeper"), nullptr);
    EXPECT_NE(rt.find("level-root"), nullptr);
    EXPECT_EQ(rt.find("menu-root"), nullptr);
}

TEST_F(RuntimeFixture, BackgroundLoadHoldsAtNinetyPercentUntilAllowed) {
    rt.register_scene(0, "menu", [](Scene& s) { s.create("menu-root"); });
    rt.register_scene(2, "level", [](Scene& s) { s.create("level-root"); });
    rt.load_scene(0);
    auto op = rt.load_scene_async(2);
    // Set before any frame runs, so the load cannot finish first. Progress then stops at 0.9 and
    // the old scene stays current.
    op->allow_scene_activation = false;
    rt.run_frames(10, 0.02f);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->is_done());
    EXPECT_EQ(rt.scene_build_index(), 0);
    op->allow_scene_activation = true;
    rt.frame(0.02f);
    EXPECT_TRUE(op->is_done());
    EXPECT_EQ(rt.scene_build_index(), 2);
}

TEST_F(RuntimeFixture, PersistentSequenceWaitsForABackgroundLoad) {
    struct Loader : Behaviour {
        std::vector<float> progress;
        bool loaded = false;
        Sequence run() {
            auto op = runtime().load_scene_async(1);
            op->allow_scene_activation = false;
            // Progress goes no further than 0.9 while activation is held back, so waiting here for
            // 1.0 would never end.
            while (op->progress() < 0.9f) {
                progress.push_back(op->progress());
                co_await next_frame();
            }
            op->allow_scene_activation = true;
            co_await wait_load(op);
            loaded = runtime().scene_build_index() == 1;
        }
    };
    rt.register_scene(0, "menu", [](Scene& s) { s.create("menu-root"); });
    rt.register_scene(1, "level", [](Scene& s) { s.create("level-root"); });
    rt.load_scene(0);
    GameObject& g = rt.scene().create("loader");
    // Loading scene 1 replaces the scene the loader was created in. Without this the loader would
    // be destroyed and its sequence would end with it, before loaded could be set.
    rt.dont_destroy_on_load(g);
    auto& loader = g.add_component<Loader>();
    SequenceHandle h = loader.start_sequence(loader.run());
    rt.run_frames(10, 0.02f);
    EXPECT_TRUE(h.done());
    EXPECT_TRUE(loader.loaded);
    EXPECT_FALSE(loader.progress.empty());
    EXPECT_NE(rt.find("level-root"), nullptr);
}

TEST_F(RuntimeFixture, SceneBuildDefersAwakeUntilWired) {
    struct NeedsPeer : Behaviour {
        Ref<GameObject> peer;
        bool saw_peer = false;
        void awake() override { saw_peer = static_cast<bool>(peer); }
    };
    NeedsPeer* np = nullptr;
    rt.register_scene(1, "level", [&](Scene& s) {
        // Outside a scene build, adding a component to an active object calls awake at once. Here
        // awake is held until the builder returns, so it sees the peer assigned on the next line.
        np = &s.create("a").add_component<NeedsPeer>();
        np->peer = &s.create("b"); // wired after the component was added
    });
    rt.load_scene(1);
    ASSERT_NE(np, nullptr);
    EXPECT_TRUE(np->saw_peer);
}

TEST_F(RuntimeFixture, FaultsInHooksAreLoggedAndTheFrameGoesOn) {
    struct Faulty : Behaviour {
        void update() override { throw std::runtime_error("boom"); }
    };
    LogCapture logs;
    rt.scene().create("f").add_component<Faulty>();
    rt.scene().create("g").add_component<Recorder>("g");
    rt.frame(0.02f);
    EXPECT_TRUE(logs.contains("boom"));
    auto e = take();
    // The recorder must get its update in the very frame in which the other object threw.
    EXPECT_NE(std::find(e.begin(), e.end(), "g.update"), e.end());
}

TEST(InputTest, KeysTapsAndTouches) {
    Input in;
    in.queue_key_tap(Key::Escape);
    in.begin_frame();
    EXPECT_TRUE(in.get_key_down(Key::Escape));
    in.begin_frame();
    EXPECT_FALSE(in.get_key_down(Key::Escape));
    EXPECT_TRUE(in.get_key_up(Key::Escape));
    EXPECT_FALSE(in.get_key(Key::Escape));
    in.queue_touch({3, {10, 20}, {1, 0}, TouchPhase::Moved});
    in.begin_frame();
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.get_touch(0).finger_id, 3);
    // A touch lasts for the frame it was queued for; a finger that stays down has to be queued
    // again.
    in.begin_frame();
    EXPECT_EQ(in.touch_count(), 0);
    EXPECT_EQ(key_from_name("G"), Key::G);
    EXPECT_EQ(key_from_name("escape"), Key::Escape);
    EXPECT_FALSE(key_from_name("nope").has_value());
}

} // namespace
