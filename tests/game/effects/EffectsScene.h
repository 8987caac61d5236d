// A bare runtime with an in-memory store and helpers to make objects, for the scene effects' tests.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace effects_test {

using engine::GameObject;

inline constexpr float kFrame = 0.02f;

class EffectsScene : public ::testing::Test {
  protected:
    engine::Runtime rt{7};
    std::shared_ptr<engine::MemoryStore> store = std::make_shared<engine::MemoryStore>();
    engine::LogCapture logs;

    void SetUp() override { rt.set_store(store); }

    GameObject& obj(const std::string& name, GameObject* parent = nullptr, bool on = true) {
        GameObject& g = parent ? rt.scene().create(name, *parent) : rt.scene().create(name);
        g.set_active(on);
        return g;
    }
    void frames(int n, float dt = kFrame) { rt.run_frames(n, dt); }
};

} // namespace effects_test
