// Weak handles: empty when unset or destroyed, and dereferencing an empty one is loud: it throws an error
// naming the handle's type, which the hook guard logs while the frame goes on, or aborts at once.
#include "engine/core/Object.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;

namespace {

// Sets a policy for one test and puts the previous one back.
struct PolicyScope {
    EmptyRefPolicy before = empty_ref_policy();
    explicit PolicyScope(EmptyRefPolicy p) { set_empty_ref_policy(p); }
    ~PolicyScope() { set_empty_ref_policy(before); }
};

struct ReadsEmptyHandle : Behaviour {
    Ref<Transform> target;
    int calls = 0, finished = 0;
    void update() override {
        ++calls;
        target->set_position(Vec3(1.0f)); // never set: a bug in our code
        ++finished;
    }
};

struct Counter : Behaviour {
    int updates = 0;
    void update() override { ++updates; }
};

TEST(Ref, ReadsEmptyOnceItsTargetIsDestroyed) {
    Runtime rt{1};
    GameObject& g = rt.scene().create("crate");
    Ref<GameObject> ref(g);
    EXPECT_EQ(ref.get(), &g);
    EXPECT_EQ(&*ref, &g);
    rt.scene().destroy(g);
    rt.run_frames(1, 0.02f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.get(), nullptr);
}

TEST(Ref, DereferencingAnEmptyHandleThrowsAnErrorNamingItsType) {
    PolicyScope policy(EmptyRefPolicy::Throw);
    Ref<GameObject> empty;
    try {
        (void)empty->name();
        FAIL() << "no error";
    } catch (const EmptyRefError& e) {
        EXPECT_EQ(std::string(e.what()), "empty Ref<engine::GameObject> dereferenced");
    }
    EXPECT_THROW((void)*empty, EmptyRefError);
}

TEST(Ref, TheHookGuardLogsTheErrorAndTheFrameGoesOn) {
    PolicyScope policy(EmptyRefPolicy::Throw);
    Runtime rt{1};
    GameObject& g = rt.scene().create("buggy");
    auto& buggy = g.add_component<ReadsEmptyHandle>();
    auto& counter = rt.scene().create("after").add_component<Counter>();
    LogCapture logs;
    rt.run_frames(3, 0.02f);
    EXPECT_EQ(buggy.calls, 3);    // every frame calls it again
    EXPECT_EQ(buggy.finished, 0); // each call ends at the fault
    EXPECT_EQ(counter.updates, 3);
    EXPECT_EQ(logs.count("fault in update: empty Ref<engine::Transform> dereferenced"), 3);
}

TEST(RefDeathTest, DebugBuildsAbortAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            set_empty_ref_policy(EmptyRefPolicy::Abort);
            Ref<GameObject> empty;
            (void)empty->name();
        },
        "empty Ref<engine::GameObject> dereferenced");
}

TEST(Ref, TheDefaultPolicyFollowsTheBuild) {
#ifdef NDEBUG
    EXPECT_EQ(empty_ref_policy(), EmptyRefPolicy::Throw);
#else
    EXPECT_EQ(empty_ref_policy(), EmptyRefPolicy::Abort);
#endif
}

} // namespace
