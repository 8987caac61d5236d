// A sound emitter on an object: one clip that plays, loops, pauses and stops on game time, plus
// fire-and-forget one-shots. Nothing is heard here; every start is recorded so tests, the runner and the
// audio back end can follow. A world sound sits at its object and fades with distance; an interface sound
// (clicks, rings, jingles, music) is heard the same everywhere and keeps playing on unscaled time, so it
// sounds while a panel has stopped the game.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Behaviour.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// One sound that started: a play() of the source's clip or a one-shot.
struct SoundEvent {
    std::string clip;
    std::string object;  // name of the source's object
    float volume = 1.0f; // the source's volume, times the scale for a one-shot
    double time = 0.0;   // game time of the start
    bool one_shot = false;
    bool muted = false;
};

class AudioSource final : public Behaviour {
  public:
    AudioSource() = default;
    explicit AudioSource(std::shared_ptr<AudioClip> c) : clip(std::move(c)) {}

    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f; // playback speed: a clip lasts length / |pitch| seconds; 0 holds it where it is
    bool loop = false;
    bool mute = false;
    bool play_on_awake = true; // starts the clip each time the source becomes live
    bool ignore_listener_pause = false;
    bool spatial = true;         // false: an interface sound, on unscaled time and not placed in the world
    float min_distance = 1.0f;   // metres within which a world sound is at full volume
    float max_distance = 500.0f; // metres beyond which it gets no quieter
    float rolloff = 1.0f;        // how fast it fades past min_distance (inverse distance)
    SoundChannel channel = SoundChannel::Effects; // which of the player's volume sliders it follows

    // Starts the clip from the beginning (restarts it if it was playing).
    void play();
    void stop();
    // Holds the clip where it is; play() after pause() starts over, unpause() carries on.
    void pause();
    void unpause();
    // True from play() until the clip ends or is stopped; false while paused.
    bool is_playing() const { return playing_ && !paused_; }
    bool is_paused() const { return playing_ && paused_; }
    // Seconds into the clip.
    float time() const { return position_; }

    // Plays a clip once on top of whatever plays, at volume × volume_scale. It does not touch is_playing.
    void play_one_shot(const std::shared_ptr<AudioClip>& one_shot, float volume_scale = 1.0f);

    // The latest sound starts of every source (oldest first, at most kRecentLimit).
    static const std::vector<SoundEvent>& recent_sounds();
    // Only the one-shots among them.
    static std::vector<SoundEvent> recent_one_shots();
    static void clear_recent_sounds();
    static constexpr std::size_t kRecentLimit = 256;

    // For the audio back end. Every source has its own id, never reused in the process.
    std::uint64_t id() const { return id_; }
    // Bumped by every play(), so a restart of a playing clip can be told from its carrying on.
    std::uint32_t play_count() const { return play_count_; }
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        float volume = 1.0f;
        std::uint64_t serial = 0; // rises across all sources; a reader remembers the last it took
    };
    // The latest one-shots of this source (oldest first, at most kOneShotLimit).
    const std::vector<OneShot>& one_shots() const { return one_shots_; }
    static constexpr std::size_t kOneShotLimit = 8;
    // Every live source (enabled, on an active object), in the order they became live.
    static const std::vector<AudioSource*>& live_sources();

    ~AudioSource() override;

    void on_enable() override;
    void on_disable() override;
    void update() override;

  private:
    bool can_play(const char* what) const;
    void record(const AudioClip& c, float vol, bool one_shot);

    bool playing_ = false;
    bool paused_ = false;
    float position_ = 0.0f;
    std::uint64_t started_frame_ = ~std::uint64_t(0);
    std::uint64_t id_ = next_id();
    std::uint32_t play_count_ = 0;
    std::vector<OneShot> one_shots_;
    static std::uint64_t next_id();
    void set_listed(bool on);
};

} // namespace engine
