// Playback timing of audio sources and the shared record of recent sound starts.
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

std::vector<SoundEvent>& recent() {
    static std::vector<SoundEvent> list;
    return list;
}

std::vector<AudioSource*>& live_list() {
    static std::vector<AudioSource*> list;
    return list;
}

std::uint64_t& one_shot_serial() {
    static std::uint64_t serial = 0;
    return serial;
}

float play_length(const AudioClip& c) {
    return c.length > 0.0f ? c.length : 1.0f;
}

} // namespace

const std::vector<SoundEvent>& AudioSource::recent_sounds() {
    return recent();
}

std::vector<SoundEvent> AudioSource::recent_one_shots() {
    std::vector<SoundEvent> out;
    for (const SoundEvent& e : recent())
        if (e.one_shot) out.push_back(e);
    return out;
}

void AudioSource::clear_recent_sounds() {
    recent().clear();
}

std::uint64_t AudioSource::next_id() {
    static std::uint64_t id = 0;
    return ++id;
}

const std::vector<AudioSource*>& AudioSource::live_sources() {
    return live_list();
}

void AudioSource::set_listed(bool on) {
    auto& list = live_list();
    auto it = std::find(list.begin(), list.end(), this);
    if (on && it == list.end()) list.push_back(this);
    if (!on && it != list.end()) list.erase(it);
}

AudioSource::~AudioSource() {
    set_listed(false);
}

void AudioSource::record(const AudioClip& c, float vol, bool one_shot) {
    auto& list = recent();
    if (list.size() >= kRecentLimit) list.erase(list.begin());
    Runtime* rt = Runtime::current_ptr();
    list.push_back({c.name, name(), vol, rt ? rt->time().time : 0.0, one_shot, mute});
}

// A source on a switched-off object cannot start anything. While the scene is being built the object is
// active but not yet live, so building code may start sounds.
bool AudioSource::can_play(const char* what) const {
    if (enabled() && game_object().active_in_hierarchy()) return true;
    log(std::string("audio source ") + name() + ": cannot " + what + " while disabled");
    return false;
}

void AudioSource::play() {
    if (!clip) {
        log("audio source " + name() + ": play without a clip");
        return;
    }
    if (!can_play("play")) return;
    playing_ = true;
    paused_ = false;
    position_ = 0.0f;
    Runtime* rt = Runtime::current_ptr();
    // The frame that starts a clip does not count towards it, whenever in the frame play() came.
    started_frame_ = rt ? rt->time().frame_count : 0;
    ++play_count_;
    record(*clip, volume, false);
}

void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
    position_ = 0.0f;
}

void AudioSource::pause() {
    if (playing_) paused_ = true;
}

void AudioSource::unpause() {
    paused_ = false;
}

void AudioSource::play_one_shot(const std::shared_ptr<AudioClip>& one_shot, float volume_scale) {
    if (!one_shot) {
        log("audio source " + name() + ": one-shot without a clip");
        return;
    }
    if (!can_play("play a one-shot")) return;
    record(*one_shot, volume * volume_scale, true);
    if (one_shots_.size() >= kOneShotLimit) one_shots_.erase(one_shots_.begin());
    one_shots_.push_back({one_shot, volume * volume_scale, ++one_shot_serial()});
}

void AudioSource::on_enable() {
    set_listed(true);
    if (play_on_awake && clip) play();
}

void AudioSource::on_disable() {
    set_listed(false);
    stop();
}

void AudioSource::update() {
    if (!playing_ || paused_) return;
    if (AudioListener::pause() && !ignore_listener_pause) return;
    if (!clip) { // the clip was taken away while playing
        stop();
        return;
    }
    const Time& t = runtime().time();
    if (t.frame_count == started_frame_) return;
    // Interface sounds and music go on while a panel has stopped the game.
    position_ += (spatial ? t.delta_time : t.unscaled_delta_time) * std::fabs(pitch);
    float len = play_length(*clip);
    if (position_ < len) return;
    if (loop)
        position_ = std::fmod(position_, len);
    else
        stop();
}

} // namespace engine
