// The controls table: what the README's defaults say, rebinding with swaps, the fixed back key, the gamepad's
// call layer, and the store round trip with its bad entries.
#include "engine/core/Bindings.h"

#include "engine/core/Log.h"
#include "engine/core/MemoryStore.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Bindings, DefaultsAreTheControlTable) {
    Bindings b;
    struct Case {
        Action action;
        Key key;
        Key pad;
    } cases[] = {
        {Action::Throttle, Key::W, Key::Unknown},
        {Action::Handbrake, Key::Space, Key::PadRightShoulder},
        {Action::WaterCannon, Key::F, Key::PadX},
        {Action::AcceptCall, Key::Enter, Key::PadA},
        {Action::DeclineCall, Key::Backspace, Key::PadB},
        {Action::GetInOut, Key::G, Key::PadA},
        {Action::Siren, Key::H, Key::PadY},
        {Action::ResetVehicle, Key::R, Key::PadBack},
        {Action::BackToRoad, Key::T, Key::Unknown},
        {Action::Pause, Key::P, Key::PadStart},
        {Action::Back, Key::Escape, Key::PadB},
        {Action::Help, Key::F1, Key::Unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(b.key(c.action, 0), c.key) << action_info(c.action).name;
        EXPECT_EQ(b.key(c.action, Bindings::kPadSlot), c.pad) << action_info(c.action).name;
    }
    EXPECT_EQ(b.key(Action::Throttle, 1), Key::Up);
    EXPECT_EQ(b.label(Action::WaterCannon), "F / Pad X");
    EXPECT_EQ(b.keys_label(Action::SteerLeft), "A / Left");
    EXPECT_EQ(action_from_name("water_cannon"), Action::WaterCannon);
    EXPECT_FALSE(action_from_name("fly"));
}

TEST(Bindings, QueriesAnswerEveryBoundKeyAndTheMaskHidesThem) {
    Bindings b;
    Input in;
    in.queue_key_down(Key::PadX);
    in.begin_frame();
    EXPECT_TRUE(b.down(in, Action::WaterCannon));
    EXPECT_TRUE(b.held(in, Action::WaterCannon));
    EXPECT_FALSE(b.down(in, Action::Siren));
    b.mask(in, Action::WaterCannon);
    EXPECT_FALSE(b.down(in, Action::WaterCannon));
    EXPECT_TRUE(b.raw_down(in, Action::WaterCannon)); // the UI still sees it
    in.begin_frame();
    EXPECT_TRUE(b.held(in, Action::WaterCannon)); // a mask lasts one frame
}

TEST(Bindings, AClashSwapsTheKeysAndTheBackKeyStaysEscape) {
    Bindings b;
    // H (the siren's) on the water cannon: the siren takes F.
    auto r = b.set(Action::WaterCannon, 0, Key::H);
    EXPECT_TRUE(r.ok);
    ASSERT_TRUE(r.swapped);
    EXPECT_EQ(*r.swapped, Action::Siren);
    EXPECT_EQ(b.key(Action::WaterCannon, 0), Key::H);
    EXPECT_EQ(b.key(Action::Siren, 0), Key::F);
    // Moving a key between an action's own slots is no clash.
    EXPECT_FALSE(b.set(Action::Throttle, 0, Key::Up).swapped);
    EXPECT_EQ(b.key(Action::Throttle, 1), Key::W);
    // Escape cannot leave "back", neither by rebinding back nor by taking it elsewhere.
    EXPECT_FALSE(b.set(Action::Back, 0, Key::B).ok);
    EXPECT_FALSE(b.set(Action::Siren, 0, Key::Escape).ok);
    EXPECT_EQ(b.key(Action::Siren, 0), Key::F);
    // Keys and pad buttons keep to their slots.
    EXPECT_FALSE(b.set(Action::Siren, 0, Key::PadY).ok);
    EXPECT_FALSE(b.set(Action::Siren, Bindings::kPadSlot, Key::H).ok);
    // The call layer may share the gamepad's A with getting in; within a layer it swaps.
    EXPECT_FALSE(b.clash(Action::AcceptCall, Key::PadA));
    r = b.set(Action::Siren, Bindings::kPadSlot, Key::PadA);
    ASSERT_TRUE(r.swapped);
    EXPECT_EQ(*r.swapped, Action::GetInOut);
    EXPECT_EQ(b.key(Action::GetInOut, Bindings::kPadSlot), Key::PadY);
    EXPECT_EQ(b.key(Action::AcceptCall, Bindings::kPadSlot), Key::PadA);
    b.reset_to_defaults();
    EXPECT_EQ(b.key(Action::Siren, 0), Key::H);
}

TEST(Bindings, TheStoreKeepsChangedBindingsAndBadEntriesKeepTheDefault) {
    MemoryStore store;
    Bindings b;
    b.set(Action::Siren, 0, Key::J);
    b.set(Action::Siren, Bindings::kPadSlot, Key::PadLeftShoulder);
    b.save(store);
    EXPECT_EQ(store.get_string("Binding_siren"), "j - pad_lb");
    EXPECT_FALSE(store.has_key("Binding_throttle")); // defaults are not written
    Bindings again;
    again.load(store);
    EXPECT_EQ(again.get(Action::Siren), b.get(Action::Siren));

    LogCapture logs;
    store.set_string("Binding_pause", "nonsense");
    store.set_string("Binding_back", "q - pad_b");      // Escape is not Back's any more: refused
    store.set_string("Binding_reset_vehicle", "j - -"); // the siren's J: the later action lets it go
    again.load(store);
    EXPECT_EQ(again.key(Action::Pause, 0), Key::P);
    EXPECT_EQ(again.key(Action::Back, 0), Key::Escape);
    EXPECT_EQ(again.key(Action::Siren, 0), Key::J);
    EXPECT_EQ(again.key(Action::ResetVehicle, 0), Key::Unknown);
    EXPECT_TRUE(logs.contains("Binding_pause is unreadable"));
    EXPECT_TRUE(logs.contains("bound twice"));
}
