// The game's sounds, made in code the first time they are asked for and kept for the whole run: engine,
// siren, hose, spatter, fire, splash, chime, phone ring, countdown, start, click, jingles and music.
#pragma once

#include "engine/audio/AudioClip.h"

#include <memory>
#include <vector>

namespace game {

struct SoundBank {
    using Clip = std::shared_ptr<engine::AudioClip>;
    Clip engine;    // loop: a diesel rumble firing 36 times a second at pitch 1 (the vehicle's pitch follows)
    Clip siren;     // loop: the two-tone wail
    Clip hose;      // loop: the water cannon's hiss
    Clip spatter;   // loop: water landing
    Clip crackle;   // loop: a burning fire
    Clip splash;    // the deep-water splash
    Clip chime;     // a diamond picked up
    Clip ring;      // loop: a phone ringing
    Clip countdown; // one countdown number
    Clip start;     // "START"
    Clip click;     // a button
    Clip success;   // result jingle
    Clip failure;   // result jingle
    Clip music;     // loop: the level's calm music

    std::vector<Clip> all() const;
    // Makes every clip now (deterministic: the same samples on every run).
    static SoundBank make();
};

// The bank of this run, made on first use.
const SoundBank& sound_bank();

} // namespace game
