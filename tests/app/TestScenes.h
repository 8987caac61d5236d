// Two tiny scenes for the runner's in-process tests: a panel with buttons, a toggle and a slider, a beacon
// that logs what it sees each frame, and a second scene to switch to.
#pragma once

#include "engine/core/Runtime.h"
#include "engine/platform/AppServices.h"
#include "engine/ui/Ui.h"

#include <string>

namespace testscenes {

// Logs its start, a seeded roll, keys and touches it sees, and "beacon ready" one game second after start.
struct Beacon : engine::Behaviour {
    // The lines go out in a fixed order: the start, then the roll. "beacon ready" follows later
    // through invoke, so a test can check the order of the log.
    void start() override {
        engine::log("beacon start");
        engine::log("roll " + std::to_string(runtime().random().range_int(1, 1000000)));
        // Reads, adds one and writes back, so the stored number grows by one with each Beacon that
        // starts on the same store.
        runtime().store().set_int("runs", runtime().store().get_int("runs") + 1);
        invoke(&Beacon::ready, 1.0f);
    }
    void update() override {
        if (runtime().input().get_key_down(engine::Key::G)) engine::log("key g down");
        for (const engine::Touch& t : runtime().input().touches())
            engine::log("touch " + std::to_string(t.finger_id) + " " +
                        std::to_string(static_cast<int>(t.phase)) + " " +
                        std::to_string(static_cast<int>(t.position.x)) + " " +
                        std::to_string(static_cast<int>(t.position.y)));
    }
    void ready() { engine::log("beacon ready"); }
};

// Used only by the second scene, so its line in the log shows that a switch really got there.
struct StartLogger : engine::Behaviour {
    void start() override { engine::log("scene one started"); }
};

// A null parent creates the object without one. Every button gets the same rectangle, so the name
// tells them apart, and the returned reference lets build_level switch one off after its listener
// is in place.
inline engine::GameObject& button(engine::Scene& s, const std::string& name, engine::GameObject* parent,
                                  std::function<void()> on_click) {
    engine::GameObject& g = parent ? s.create(name, *parent) : s.create(name);
    g.add_component<engine::UiRect>(10, 10, 100, 40);
    g.add_component<engine::Button>().add_listener(std::move(on_click));
    return g;
}

inline void build_level(engine::Scene& s) {
    s.create("Beacon").add_component<Beacon>();

    engine::GameObject& panel = s.create("CallUI_Object");
    panel.add_component<engine::UiRect>(0, 0, 400, 200);
    panel.add_component<engine::Image>(engine::Color::red());
    button(s, "AcceptCall", &panel, [] { engine::log("call accepted"); });
    // The 1 must stay the index under which register_scenes files build_other. The builder is
    // handed only the scene, so the handler asks for the current runtime when it is pressed.
    button(s, "declineCall", &panel, [] { engine::Runtime::current().load_scene(1); });
    engine::GameObject& title = s.create("Title", panel);
    // The reference matters: with a plain auto the colour would be set on a copy.
    auto& text = title.add_component<engine::Text>("Incoming call");
    text.color = engine::Color(0.5f, 0.25f, 0.1f, 1.0f);

    engine::GameObject& sound = s.create("Sound");
    sound.add_component<engine::Toggle>().add_listener(
        [](bool on) { engine::log(std::string("sound ") + (on ? "on" : "off")); });
    engine::GameObject& volume = s.create("Volume");
    volume.add_component<engine::Slider>().add_listener([](float v) {
        char buf[32];
        // Two decimals keep the log line stable: 0.5 gives "volume 0.50".
        std::snprintf(buf, sizeof buf, "volume %.2f", v);
        engine::log(buf);
    });

    // Hidden, Locked and InGreyed are three different ways to be unpressable: an inactive object,
    // a button's own flag, and a flag on the parent's group. Each still has a logging listener, so
    // a press that gets through shows up.
    button(s, "Hidden", nullptr, [] { engine::log("hidden pressed"); }).set_active(false);
    button(s, "Locked", nullptr, [] { engine::log("locked pressed"); })
        .get_component<engine::Button>()
        ->interactable = false;
    engine::GameObject& grouped = s.create("Greyed");
    grouped.add_component<engine::UiGroup>().interactable = false;
    button(s, "InGreyed", &grouped, [] { engine::log("greyed pressed"); });
    button(s, "QuitButton", nullptr, [] { engine::app_services().quit(); });
    button(s, "WaterSpray_ON", nullptr, [] { engine::log("spray on"); });

    // Known places for distance checks: on the ground plane Station is 10 from Car, and Walker
    // about 3.6 (3 across, 2 along).
    engine::GameObject& car = s.create("Car");
    car.set_tag("Player");
    car.transform().set_position({0.0f, 0.5f, 0.0f});
    engine::GameObject& walker = s.create("Walker");
    walker.transform().set_position({-3.0f, 0.9f, 2.0f});
    engine::GameObject& station = s.create("Station");
    station.transform().set_position({10.0f, 0.0f, 0.0f});
    station.transform().set_euler_angles({0.0f, 90.0f, 0.0f});
}

inline void build_other(engine::Scene& s) {
    s.create("Marker").add_component<StartLogger>();
}

inline void register_scenes(engine::Runtime& rt) {
    rt.register_scene(0, "TestLevel", build_level);
    rt.register_scene(1, "Other", build_other);
}

} // namespace testscenes
