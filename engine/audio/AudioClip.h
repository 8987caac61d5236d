// A sound the game can play: only its name and length matter to the runtime; the desktop front end plays it.
#pragma once

#include <memory>
#include <string>

namespace engine {

struct AudioClip {
    std::string name;
    float length = 0.0f; // seconds; 0 counts as 1 s of playing time

    static std::shared_ptr<AudioClip> make(std::string name, float length_seconds) {
        auto c = std::make_shared<AudioClip>();
        c->name = std::move(name);
        c->length = length_seconds;
        return c;
    }
};

} // namespace engine
