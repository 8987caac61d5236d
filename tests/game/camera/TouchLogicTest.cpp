// The touch dispatcher: messages by phase, to the own object, its screen rectangle and the object under
// the finger; cancelled touches; two touches in a frame; the sky; unanswered messages told once.
#include "game/camera/TouchLogic.h"

#include "TouchFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Messages.h"
#include "engine/looks/Camera.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::TouchPhase;
using engine::Vec2;

// Writes down every message it is sent, with the touch index it could read.
struct Recorder : engine::Component, engine::MessageReceiver {
    std::vector<std::string>* out = nullptr;
    bool on_message(std::string_view m) override {
        out->push_back(name() + ":" + std::string(m) + "#" + std::to_string(game::TouchLogic::currTouch));
        return true;
    }
};

struct TouchLogicTest : ::testing::Test, touch_test::Screen {
    std::vector<std::string> got;
    engine::LogCapture log;
    engine::GameObject* self = nullptr;
    void SetUp() override {
        // The main camera at the origin looking along +z; a box 20 m ahead fills the left of the view.
        engine::GameObject& cam = rt.scene().create("Cam");
        cam.set_tag("MainCamera");
        auto& c = cam.add_component<engine::Camera>();
        c.pixel_width = 1600;
        c.pixel_height = 1000;
        engine::GameObject& box = rt.scene().create("Box");
        box.transform().set_position({-10, 0, 20});
        box.add_component<engine::BoxCollider>(engine::Vec3(10, 10, 1));
        box.add_component<Recorder>().out = &got;
        self = &rt.scene().create("Dispatcher");
        self->add_component<game::TouchLogic>();
        self->add_component<Recorder>().out = &got;
        frame(); // physics sees the box
        got.clear();
    }
    Vec2 on_box() const { return {800 - 400, 500}; } // left of the centre, where the box is
    Vec2 on_sky() const { return {800 + 400, 500}; }
};

TEST_F(TouchLogicTest, EachPhaseSendsItsOwnAndItsHitMessageOwnFirst) {
    const struct {
        TouchPhase phase;
        const char *own, *hit;
    } cases[] = {
        {TouchPhase::Began, "OnTouchBeganAnyWhere", "OnTouchBegan3D"},
        {TouchPhase::Moved, "OnTouchMovedAnywhere", "OnTouchMoved3D"},
        {TouchPhase::Stationary, "OnTouchStayedAnywhere", "OnTouchStayed3D"},
        {TouchPhase::Ended, "OnTouchEndedAnywhere", "OnTouchEnded3D"},
    };
    for (const auto& c : cases) {
        got.clear();
        touch(0, c.phase, on_box());
        frame();
        EXPECT_EQ(got, (std::vector<std::string>{std::string("Dispatcher:") + c.own + "#0",
                                                 std::string("Box:") + c.hit + "#0"}))
            << c.own;
    }
}

TEST_F(TouchLogicTest, ACancelledTouchLogsItsIndexButSendsNothing) {
    log.clear();
    touch(0, TouchPhase::Canceled, on_box());
    frame();
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(log.count("0"), 1);
}

TEST_F(TouchLogicTest, TwoTouchesSendTwoSetsTouchZeroFirstAndTheSecondReadsIndexOne) {
    touch(0, TouchPhase::Began, on_sky());
    touch(1, TouchPhase::Began, on_box());
    frame();
    EXPECT_EQ(got, (std::vector<std::string>{"Dispatcher:OnTouchBeganAnyWhere#0",
                                             "Dispatcher:OnTouchBeganAnyWhere#1", "Box:OnTouchBegan3D#1"}));
}

TEST_F(TouchLogicTest, ATouchOnTheSkySendsOnlyTheOwnMessage) {
    touch(0, TouchPhase::Began, on_sky());
    frame();
    EXPECT_EQ(got, (std::vector<std::string>{"Dispatcher:OnTouchBeganAnyWhere#0"}));
}

TEST_F(TouchLogicTest, TheOwnScreenRectangleGetsItsMessagesOnlyWhenTouchedInside) {
    // The rectangle covers the left half of the reference frame.
    self->add_component<engine::UiRect>(0.0f, 0.0f, 640.0f, 720.0f);
    touch(0, TouchPhase::Began, on_box());
    frame();
    EXPECT_EQ(got.front(), "Dispatcher:OnTouchBegan#0");
    got.clear();
    touch(0, TouchPhase::Stationary, on_sky());
    frame();
    EXPECT_EQ(got, (std::vector<std::string>{"Dispatcher:OnTouchStayedAnywhere#0"}));
}

TEST_F(TouchLogicTest, AMessageNobodyAnswersIsToldOnceNotEveryFrame) {
    engine::GameObject& quiet = rt.scene().create("Quiet");
    quiet.add_component<game::TouchLogic>();
    log.clear();
    for (int i = 0; i < 5; ++i) {
        touch(0, TouchPhase::Stationary, on_sky());
        frame();
    }
    EXPECT_EQ(log.count("SendMessage OnTouchStayedAnywhere has no receiver on Quiet"), 1);
}

} // namespace
