// Mirroring the audio model into OpenAL Soft. Our world has x right, y up and z forward; OpenAL's has z
// backward, so every position, velocity and direction flips its z on the way in.
#include "app/audio/AudioBackend.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/looks/Camera.h"
#include "engine/platform/AtomicFile.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace app::audio {

namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::Vec3;

// With kMaster at 1.8 this leaves the mix alone until its expected peak passes 0.9 / 1.8 = 0.5;
// from there set_mix_gain scales it down.
constexpr float kHeadroom = 0.9f;        // the mix's expected peak stays below this
constexpr float kMaster = 1.8f;          // the mix's loudness while there is headroom to spare
constexpr float kGainRelease = 0.5f;     // per second: how fast the headroom scale comes back up
constexpr float kMaxSpeed = 80.0f;       // m/s; faster movement is a teleport, not a Doppler shift
constexpr float kTeleport = 30.0f;       // metres in one frame
// Added to both audibility and rank in rank_sounds, and taken off again in assign_voices before
// the peaks are summed, so it decides who gets a voice without affecting the headroom.
constexpr float kInterfaceBonus = 10.0f; // interface sounds always win a voice over world sounds

// While it lives, what the sound libraries write to the process's standard error (ALSA's probing of cards
// that are not there, OpenAL Soft's warnings) goes into a scratch file instead; at the end each of those
// lines becomes a line of the diagnostic log, so the terminal stays quiet and nothing is lost.
class QuietStderr {
  public:
    QuietStderr() {
        // Text already buffered belongs on the real standard error, so it goes out before the
        // descriptor is switched.
        std::fflush(stderr);
        scratch_ = std::tmpfile();
        // saved_ stays -1 whenever nothing was redirected, and the destructor restores the
        // descriptor only when it is not.
        saved_ = scratch_ ? ::dup(STDERR_FILENO) : -1;
        if (saved_ >= 0 && ::dup2(::fileno(scratch_), STDERR_FILENO) < 0) {
            ::close(saved_);
            saved_ = -1;
        }
    }
    ~QuietStderr() {
        // Pushes buffered library output into the scratch file while the descriptor still points
        // there; flushed later, it would reach the terminal.
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
        if (!scratch_) return;
        // The redirected descriptor shares its file position with scratch_, which therefore stands
        // at the end of what was written.
        std::rewind(scratch_);
        std::string line;
        // The character is held as an int so that EOF stays distinct from a byte of 0xFF.
        for (int c; (c = std::fgetc(scratch_)) != EOF;) {
            if (c != '\n') {
                line += static_cast<char>(c);
                continue;
            }
            if (!line.empty()) engine::log("sound library: " + line);
            line.clear();
        }
        // The last line may have ended without a newline.
        if (!line.empty()) engine::log("sound library: " + line);
        std::fclose(scratch_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    // A tmpfile has no lasting name and disappears when it is closed.
    std::FILE* scratch_ = nullptr;
    int saved_ = -1;
};

void al_vec(ALenum param, const Vec3& v) {
    alListener3f(param, v.x, v.y, -v.z);
}

// WAV numbers are little-endian, so the bytes are laid out by hand and do not depend on the host's
// order: 36 becomes 24 00 00 00 in hex.
void write_u32(engine::AtomicFile& f, std::uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    f.write(b, 4);
}
void write_u16(engine::AtomicFile& f, std::uint16_t v) {
    unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    f.write(b, 2);
}

} // namespace

// The sounds list is rebuilt from nothing each frame, while voices, buffers, tracks and one_shots
// carry over from one frame to the next. Keys tie them together: a sound and the voice playing it
// share the same key, which is how assign_voices recognises a sound it is already playing.
struct AudioBackend::Impl {
    // What one sound needs from a frame to be heard.
    struct Sound {
        // Parity keeps the two kinds apart: source 5 has key 10, and the first one-shot has key 3.
        // One-shot keys start there, so they never meet the 0 that marks a free voice.
        std::uint64_t key = 0; // even: a source (id × 2); odd: a one-shot
        std::shared_ptr<AudioClip> clip;
        Vec3 position{0.0f}, velocity{0.0f};
        bool spatial = true;
        float min_distance = 1, max_distance = 500, rolloff = 1;
        float gain = 1.0f, pitch = 1.0f, offset = 0.0f;
        bool loop = false;
        // Copied from the source, where a change means it was played again; one-shots leave it at
        // 0 and so are never restarted through it.
        std::uint32_t play_count = 0;
        float audibility = 0.0f; // its peak at the ears
        float rank = 0.0f;       // audibility with the bonus of a voice it already has
    };
    struct Voice {
        ALuint source = 0;
        std::uint64_t key = 0; // 0: free
        // Compared with the wanted clip's address but never dereferenced, because a voice does not
        // keep its clip alive.
        const AudioClip* clip = nullptr;
        std::uint32_t play_count = 0;
    };
    // Created by the first lookup in gather_sounds and erased in the first frame in which its
    // source is no longer live.
    struct Track { // per source id
        Vec3 last_position{0.0f};
        Vec3 velocity{0.0f};
        // The highest one-shot serial already taken over; the source's list may still hold that
        // one-shot in later frames, and this keeps it from starting twice.
        std::uint64_t seen_one_shot = 0;
        // The frame that last saw the source. Frames count from 1, so 0 means a track with no
        // earlier position to measure from.
        std::uint64_t frame = 0;
        bool spatial = true;
        float min_distance = 1, max_distance = 500, rolloff = 1;
        bool ignore_pause = false;
    };
    // Holds its own clip pointer and a copy of the source's settings, so it can ring on after the
    // source is gone.
    struct OneShotPlay {
        std::uint64_t key = 0;
        std::uint64_t source_id = 0;
        std::shared_ptr<AudioClip> clip;
        float volume = 1.0f, pitch = 1.0f, elapsed = 0.0f;
        Vec3 position{0.0f}, velocity{0.0f};
        bool spatial = true, ignore_pause = false;
        float min_distance = 1, max_distance = 500, rolloff = 1;
    };
    struct Buffer {
        // Weak, so the cache does not keep a clip alive; collect_buffers frees the buffer once the
        // clip has expired.
        std::weak_ptr<AudioClip> clip;
        ALuint buffer = 0;
    };

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    bool silent_logged = false;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    int rate = 44100;
    engine::AtomicFile wav;
    std::string wav_error; // the render file's failure, once it is finished
    std::vector<unsigned char> bytes;
    // Total frames owed since the file was opened, fraction included, so rounding does not build
    // up from frame to frame.
    double frames_due = 0.0;
    std::vector<float> mix;
    std::vector<std::int16_t> pcm;

    std::vector<Voice> voices;
    std::unordered_map<const AudioClip*, Buffer> buffers;
    std::unordered_map<std::uint64_t, Track> tracks;
    std::vector<OneShotPlay> one_shots;
    std::uint64_t next_one_shot = 0;
    std::uint64_t frame = 0;
    // Clip names already complained about. usable and buffer_for share it, so one name gives one
    // log line however many frames ask for it.
    std::set<std::string> warned;
    Vec3 listener_last{0.0f};
    bool listener_seen = false;
    float mix_gain = 1.0f;
    AudioStats stats;
    std::vector<Sound> sounds;

    void say_silent() {
        if (silent_logged) return;
        silent_logged = true;
        engine::log("sound: no audio device, the game runs silent");
    }

    // Needs device to be open and attrs to end in a 0. On failure context is null again, but
    // closing the device is left to the caller.
    bool start_context(const std::vector<ALCint>& attrs) {
        context = alcCreateContext(device, attrs.data());
        if (!context || !alcMakeContextCurrent(context)) {
            if (context) alcDestroyContext(context);
            context = nullptr;
            return false;
        }
        // rank_sounds computes this same curve by hand; changing the model here without changing
        // it there would rank sounds by a loudness nobody hears.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        alDopplerFactor(1.0f);
        alSpeedOfSound(343.3f);
        for (int i = 0; i < kVoices; ++i) {
            ALuint s = 0;
            // Clears any older error, so that the check below speaks of this one source.
            alGetError();
            alGenSources(1, &s);
            // An implementation may offer fewer sources than kVoices; the pool then stays smaller,
            // and the rest of the code goes by voices.size().
            if (alGetError() != AL_NO_ERROR) break;
            voices.push_back({s});
        }
        stats.voices = static_cast<int>(voices.size());
        return true;
    }

    // Context attributes: plain stereo panning (no HRTF) and the output limiter as a last guard.
    std::vector<ALCint> base_attrs() const {
        // Returned without the closing 0, so that callers can append their own attributes before
        // ending the list.
        std::vector<ALCint> a;
        if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF")) a.insert(a.end(), {ALC_HRTF_SOFT, ALC_FALSE});
        if (alcIsExtensionPresent(device, "ALC_SOFT_output_limiter"))
            a.insert(a.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE});
        return a;
    }

    // A missing clip is reported under the name "(none)". The insert succeeds just the first time
    // a name is seen, which limits the log to one line per name.
    bool usable(const std::shared_ptr<AudioClip>& clip) {
        if (clip && clip->has_sound()) return true;
        std::string name = clip ? clip->name : std::string("(none)");
        if (warned.insert(name).second) engine::log("sound: clip " + name + " has no sound data");
        return false;
    }

    // Returns the clip's OpenAL buffer, converting and uploading the samples on first use, or 0 on
    // failure. Failures are not cached, so the upload is tried again the next time the clip is
    // heard.
    ALuint buffer_for(const std::shared_ptr<AudioClip>& clip) {
        auto it = buffers.find(clip.get());
        if (it != buffers.end()) {
            // A new clip can be allocated at the address of one that died. The weak pointer tells
            // them apart, and the stale buffer is dropped instead of playing the old sound.
            if (it->second.clip.lock() == clip) return it->second.buffer;
            drop_buffer(it->second.buffer);
            buffers.erase(it);
        }
        // Samples are clamped before scaling because a value beyond full scale would not fit 16
        // bits: 1.0 becomes 32767 and 1.7 does too. The upload is mono, since OpenAL positions
        // mono buffers in space and plays stereo ones as they are.
        std::vector<std::int16_t> data(clip->samples.size());
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] =
                static_cast<std::int16_t>(std::lround(std::clamp(clip->samples[i], -1.0f, 1.0f) * 32767.0f));
        ALuint b = 0;
        alGetError();
        alGenBuffers(1, &b);
        alBufferData(b, AL_FORMAT_MONO16, data.data(),
                     static_cast<ALsizei>(data.size() * sizeof(std::int16_t)), clip->sample_rate);
        if (alGetError() != AL_NO_ERROR) {
            // The name may have been generated even though the upload failed.
            if (b) alDeleteBuffers(1, &b);
            if (warned.insert(clip->name).second)
                engine::log("sound: clip " + clip->name + " cannot be loaded");
            return 0;
        }
        buffers[clip.get()] = {clip, b};
        return b;
    }

    // Detaching the buffer matters as much as stopping, because OpenAL refuses to delete a buffer
    // that a source still holds. Key 0 returns the voice to the pool.
    void free_voice(Voice& v) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        v.key = 0;
        v.clip = nullptr;
    }

    // Frees the voices playing this buffer first, since the delete would fail while one is
    // attached. Erasing the entry in buffers is up to the caller.
    void drop_buffer(ALuint b) {
        for (Voice& v : voices) {
            ALint bound = 0;
            alGetSourcei(v.source, AL_BUFFER, &bound);
            if (v.key && static_cast<ALuint>(bound) == b) free_voice(v);
        }
        alDeleteBuffers(1, &b);
    }

    // Clips that no longer exist give their buffers back.
    void collect_buffers() {
        for (auto it = buffers.begin(); it != buffers.end();) {
            if (it->second.clip.expired()) {
                drop_buffer(it->second.buffer);
                it = buffers.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Sets where and how loud a voice sounds without touching its playback position, so it can run
    // every frame on a voice that is playing.
    void place(const Voice& v, const Sound& s) {
        ALuint src = v.source;
        if (s.spatial) {
            alSourcei(src, AL_SOURCE_RELATIVE, AL_FALSE);
            alSource3f(src, AL_POSITION, s.position.x, s.position.y, -s.position.z);
            alSource3f(src, AL_VELOCITY, s.velocity.x, s.velocity.y, -s.velocity.z);
            // The floor of 0.01 is the same as in rank_sounds and keeps the reference distance
            // above zero, where the inverse curve would collapse.
            alSourcef(src, AL_REFERENCE_DISTANCE, std::max(s.min_distance, 0.01f));
            alSourcef(src, AL_MAX_DISTANCE, std::max(s.max_distance, s.min_distance));
            alSourcef(src, AL_ROLLOFF_FACTOR, std::max(s.rolloff, 0.0f));
        } else {
            // Relative to the listener and at the origin, with no rolloff, the sound stays centred
            // and at full level wherever the camera goes.
            alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(src, AL_POSITION, 0.0f, 0.0f, 0.0f);
            alSource3f(src, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
            alSourcef(src, AL_ROLLOFF_FACTOR, 0.0f);
        }
        alSourcef(src, AL_GAIN, std::clamp(s.gain, 0.0f, 1.0f));
        // OpenAL rejects a pitch that is not positive, hence the lower bound.
        alSourcef(src, AL_PITCH, std::clamp(s.pitch, 0.05f, 8.0f));
    }

    // Takes over the voice whatever it was doing. It has to be stopped first, because OpenAL does
    // not let a playing source change its buffer.
    void start(Voice& v, const Sound& s, ALuint buffer) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(v.source, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
        place(v, s);
        float len = s.clip->length;
        float offset = s.offset;
        // A looping sound may report a time past one pass: 7.5 s into a 3 s clip enters at 1.5 s.
        if (s.loop && len > 0.0f) offset = std::fmod(offset, len);
        // An offset at or past the end is an error in OpenAL, so it stops a millisecond short: at
        // most 1.999 s in a 2 s clip.
        alSourcef(v.source, AL_SEC_OFFSET, std::clamp(offset, 0.0f, std::max(0.0f, len - 0.001f)));
        alSourcePlay(v.source);
        v.key = s.key;
        v.clip = s.clip.get();
        v.play_count = s.play_count;
    }

    // Derives velocity from the distance moved since the last frame. A new track and a frame
    // without game time both give zero, which also avoids dividing by zero. The caller must set
    // t.frame after this call, or a new track would be measured from the origin.
    Vec3 track_motion(Track& t, const Vec3& p, float game_dt) {
        if (t.frame == 0 || game_dt <= 0.0f) {
            t.velocity = Vec3(0.0f);
        } else {
            Vec3 d = p - t.last_position;
            float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            t.velocity = len > kTeleport ? Vec3(0.0f) : d / game_dt;
            // Fast but continuous movement keeps its direction and is slowed to the limit: 2 m in
            // 0.02 s is 100 m/s, scaled by 0.8 to 80.
            float speed = len / game_dt;
            if (speed > kMaxSpeed && len <= kTeleport) t.velocity *= kMaxSpeed / speed;
        }
        // Stored even after a jump or a paused frame, so the next frame measures from the new
        // place and a teleport silences the Doppler shift for one frame.
        t.last_position = p;
        return t.velocity;
    }

    // One frame, in the order update runs them: the ears on the main camera; every source's sound and
    // every one-shot still ringing; the most audible ranked for the voices; the voices given to them; the
    // mix's headroom; the loopback render; the one-shots' clocks.
    struct FrameClock {
        float game_dt = 0.0f, real_dt = 0.0f;
        bool frozen = false;          // time scale 0: the world's sounds hold
        bool listener_paused = false; // the listener's pause holds all but the interface
        bool world_paused(bool spatial, bool ignore_pause) const;
    };
    struct Peaks {
        float loudest = 0.0f; // the loudest voice's peak at the ears
        float others = 0.0f;  // the others' peaks squared and summed
    };
    void update(engine::Runtime& rt, float unscaled_dt);
    Vec3 place_listener(float game_dt);
    void gather_sounds(const FrameClock& clock);
    std::size_t rank_sounds(const Vec3& ears);
    Peaks assign_voices(std::size_t heard);
    void set_mix_gain(const Peaks& peaks, float real_dt);
    void advance_one_shots(const FrameClock& clock);
    void render_frames(float unscaled_dt);
    void shut();
};

// ignore_pause exempts a sound from both kinds of pause. A time scale of 0 holds spatial sounds
// alone, so interface sounds keep playing in a frozen world.
bool AudioBackend::Impl::FrameClock::world_paused(bool spatial, bool ignore_pause) const {
    return (listener_paused && !ignore_pause) || (spatial && frozen && !ignore_pause);
}

// Returns the ears' position for rank_sounds to measure from. Without a main camera the ears sit
// at the origin, at rest and facing forward.
Vec3 AudioBackend::Impl::place_listener(float game_dt) {
    // The ears: on the main camera.
    Vec3 lpos(0.0f), lfwd = engine::kForward, lup = engine::kUp, lvel(0.0f);
    if (engine::Camera* cam = engine::Camera::main()) {
        const engine::Transform& tr = cam->transform();
        lpos = tr.position();
        lfwd = tr.forward();
        lup = tr.up();
        // The same limits as track_motion: no velocity on the first sight of a camera or after a
        // jump, and at most kMaxSpeed otherwise.
        if (listener_seen && game_dt > 0.0f) {
            Vec3 d = lpos - listener_last;
            float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            if (len <= kTeleport) lvel = d / game_dt;
            float speed = len / game_dt;
            if (len <= kTeleport && speed > kMaxSpeed) lvel *= kMaxSpeed / speed;
        }
        listener_last = lpos;
        listener_seen = true;
    }
    al_vec(AL_POSITION, lpos);
    al_vec(AL_VELOCITY, lvel);
    // OpenAL expects the forward vector first, then up, in one array of six.
    ALfloat orient[6] = {lfwd.x, lfwd.y, -lfwd.z, lup.x, lup.y, -lup.z};
    alListenerfv(AL_ORIENTATION, orient);

    return lpos;
}

// Lists every sound that wants to be heard this frame, whether or not a voice is left for it.
// Sources come first because they refresh the tracks from which the one-shots then take their
// position.
void AudioBackend::Impl::gather_sounds(const FrameClock& clock) {
    const float game_dt = clock.game_dt;
    sounds.clear();
    for (AudioSource* src : AudioSource::live_sources()) {
        Track& tr = tracks[src->id()];
        Vec3 pos = src->transform().position();
        Vec3 vel = track_motion(tr, pos, game_dt);
        // Marks the track as seen, which spares it from the sweep below, and must come after
        // track_motion, which reads 0 here as a new track.
        tr.frame = frame;
        tr.spatial = src->spatial;
        tr.min_distance = src->min_distance;
        tr.max_distance = src->max_distance;
        tr.rolloff = src->rolloff;
        tr.ignore_pause = src->ignore_listener_pause;

        for (const AudioSource::OneShot& os : src->one_shots()) {
            if (os.serial <= tr.seen_one_shot) continue;
            // Noted before the clip is checked, so a one-shot with an unusable clip is skipped
            // once and not looked at again.
            tr.seen_one_shot = os.serial;
            if (!usable(os.clip)) continue;
            OneShotPlay p;
            p.key = (++next_one_shot) * 2 + 1;
            p.source_id = src->id();
            p.clip = os.clip;
            // Mute and channel volume are fixed at the moment the one-shot starts; a later change
            // reaches playing sources, whose gain is read each frame, but not this sound.
            p.volume = src->mute ? 0.0f : os.volume * engine::AudioListener::channel_volume(src->channel);
            p.pitch = std::fabs(src->pitch);
            one_shots.push_back(std::move(p));
        }

        // Tested after the track and the one-shots are handled, because a source that plays no
        // clip of its own can still fire one-shots.
        if (!(src->is_playing() || src->is_paused())) continue;
        if (!usable(src->clip)) continue;
        // A held source is left out of the list, so assign_voices frees its voice. When it resumes
        // it starts again on some voice at the source's own time.
        if (src->is_paused() || clock.world_paused(src->spatial, src->ignore_listener_pause)) continue;
        if (std::fabs(src->pitch) <= 0.0f) continue; // pitch 0 holds the clip where it is
        Sound s;
        s.key = src->id() * 2;
        s.clip = src->clip;
        s.position = pos;
        s.velocity = vel;
        s.spatial = src->spatial;
        s.min_distance = src->min_distance;
        s.max_distance = src->max_distance;
        s.rolloff = src->rolloff;
        s.gain = src->mute ? 0.0f : src->volume * engine::AudioListener::channel_volume(src->channel);
        s.pitch = std::fabs(src->pitch);
        s.offset = src->time();
        s.loop = src->loop;
        s.play_count = src->play_count();
        sounds.push_back(std::move(s));
    }
    // Sources that went away: their one-shots ring out where they were.
    for (auto it = tracks.begin(); it != tracks.end();)
        it = it->second.frame == frame ? std::next(it) : tracks.erase(it);

    // While its source lives, a one-shot follows it, including changes to its distances and pause
    // flag. Afterwards it keeps the last values copied here and stands still.
    for (OneShotPlay& p : one_shots) {
        if (auto it = tracks.find(p.source_id); it != tracks.end()) {
            const Track& tr = it->second;
            p.position = tr.last_position;
            p.velocity = tr.velocity;
            p.spatial = tr.spatial;
            p.min_distance = tr.min_distance;
            p.max_distance = tr.max_distance;
            p.rolloff = tr.rolloff;
            p.ignore_pause = tr.ignore_pause;
        } else {
            p.velocity = Vec3(0.0f);
        }
        if (clock.world_paused(p.spatial, p.ignore_pause) || p.pitch <= 0.0f) continue;
        if (p.elapsed >= p.clip->length) continue;
        Sound s;
        s.key = p.key;
        s.clip = p.clip;
        s.position = p.position;
        s.velocity = p.velocity;
        s.spatial = p.spatial;
        s.min_distance = p.min_distance;
        s.max_distance = p.max_distance;
        s.rolloff = p.rolloff;
        s.gain = p.volume;
        s.pitch = p.pitch;
        s.offset = p.elapsed;
        s.loop = false;
        sounds.push_back(std::move(s));
    }
}

// Sorts sounds in place and returns how many at the front deserve a voice; assign_voices relies on
// exactly that order and count.
std::size_t AudioBackend::Impl::rank_sounds(const Vec3& lpos) {
    auto distance_to = [&](const Vec3& p) {
        Vec3 d = p - lpos;
        return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    };
    // The most audible win the voices; a sound already playing keeps its voice against one only slightly
    // louder, so voices do not flip between near-equal sounds from frame to frame.
    std::unordered_map<std::uint64_t, bool> voiced;
    for (const Voice& v : voices)
        if (v.key) voiced[v.key] = true;
    for (Sound& s : sounds) {
        float att = 1.0f;
        if (s.spatial) {
            float lo = std::max(s.min_distance, 0.01f);
            float d = std::clamp(distance_to(s.position), lo, std::max(s.max_distance, lo));
            // The clamped inverse curve OpenAL applies: with a minimum distance of 2, rolloff 1
            // and a distance of 10, it gives 2 / (2 + 8) = 0.2.
            att = lo / (lo + std::max(s.rolloff, 0.0f) * (d - lo));
        }
        s.audibility = std::clamp(s.gain, 0.0f, 1.0f) * att * s.clip->peak;
        // A voiced sound at 0.4 ranks as 0.5, so a newcomer at 0.45 does not displace it but one
        // at 0.55 does.
        s.rank = voiced.count(s.key) ? s.audibility * 1.25f : s.audibility;
        // A muted interface sound gets no bonus; with it, it would pass the audibility cut below
        // and hold a voice for silence.
        if (!s.spatial && s.audibility > 0.0f) {
            s.audibility += kInterfaceBonus;
            s.rank += kInterfaceBonus;
        }
    }
    std::sort(sounds.begin(), sounds.end(), [](const Sound& a, const Sound& b) {
        if (a.rank != b.rank) return a.rank > b.rank;
        // Equal ranks fall back on the key, since std::sort promises no order among equals and the
        // choice could otherwise change between frames.
        return a.key < b.key;
    });
    std::size_t heard = 0;
    while (heard < sounds.size() && heard < voices.size() && sounds[heard].audibility > 1e-6f)
        ++heard;

    return heard;
}

// Frees voices before starting any, so newcomers find room: heard never exceeds the pool, and each
// voice kept belongs to one of the heard. A voice whose sound stays on is adjusted in place rather
// than restarted.
AudioBackend::Impl::Peaks AudioBackend::Impl::assign_voices(std::size_t heard) {
    // Voices whose sound is no longer among the heard are freed; the others stay bound to it.
    std::unordered_map<std::uint64_t, std::size_t> chosen;
    for (std::size_t i = 0; i < heard; ++i)
        chosen[sounds[i].key] = i;
    std::unordered_map<std::uint64_t, Voice*> bound;
    for (Voice& v : voices) {
        if (!v.key) continue;
        if (!chosen.count(v.key))
            free_voice(v);
        else
            bound[v.key] = &v;
    }

    // The loudest voice's peak at the ears, and the others' peaks summed as unrelated sounds add up.
    float loudest = 0.0f, others = 0.0f;
    for (std::size_t i = 0; i < heard; ++i) {
        const Sound& s = sounds[i];
        float a = s.spatial ? s.audibility : s.audibility - kInterfaceBonus;
        // After the swap, a holds the former loudest, which joins the others. Peaks of 0.3, 0.5
        // and 0.4 end as loudest 0.5 and others 0.09 + 0.16 = 0.25.
        if (a > loudest) std::swap(a, loudest);
        others += a * a;
        ALuint buffer = buffer_for(s.clip);
        if (!buffer) continue;
        auto it = bound.find(s.key);
        if (it == bound.end()) {
            auto free = std::find_if(voices.begin(), voices.end(), [](const Voice& v) { return v.key == 0; });
            if (free == voices.end()) break;
            start(*free, s, buffer);
            continue;
        }
        Voice& v = *it->second;
        if (v.clip != s.clip.get() || v.play_count != s.play_count) {
            Sound restart = s;
            // A source played again starts from the beginning; one that merely changed its clip
            // enters at the source's current time.
            if (v.play_count != s.play_count) restart.offset = 0.0f;
            start(v, restart, buffer);
            continue;
        }
        alSourcei(v.source, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
        place(v, s);
    }
    stats.sounds = static_cast<int>(sounds.size());
    stats.voices_playing = static_cast<int>(heard);
    return {loudest, others};
}

// Runs after the voices are assigned, because it needs their peaks, and before the loopback
// render, so the samples written already carry this frame's gain.
void AudioBackend::Impl::set_mix_gain(const Peaks& peaks, float real_dt) {
    const float loudest = peaks.loudest, others = peaks.others;
    // Headroom: the expected peak of the whole mix stays below full scale; the output limiter catches the
    // rare moment when more peaks meet.
    float worst = loudest + 1.5f * std::sqrt(others);
    float target = worst * kMaster > kHeadroom ? kHeadroom / (worst * kMaster) : 1.0f;
    // Drops at once, since a loud moment cannot wait, but rises slowly so the mix does not pump:
    // from 0.4 back to 1 takes 1.2 seconds.
    if (target < mix_gain)
        mix_gain = target;
    else
        mix_gain = std::min(target, mix_gain + kGainRelease * real_dt);
    stats.mix_gain = mix_gain;
    // The player's master slider scales the whole mix after the headroom, so it changes the loudness in
    // proportion.
    alListenerf(AL_GAIN,
                engine::AudioListener::volume() * engine::AudioListener::master() * kMaster * mix_gain);
}

// Comes after the render, so a new one-shot is first heard from offset 0. The elapsed time also
// lets a one-shot that lost its voice pick up at the right place if it wins one back.
void AudioBackend::Impl::advance_one_shots(const FrameClock& clock) {
    const float game_dt = clock.game_dt, real_dt = clock.real_dt;
    // One-shots run on their own clock; they end with their clip or when their voice finishes.
    for (OneShotPlay& p : one_shots) {
        if (!clock.world_paused(p.spatial, p.ignore_pause))
            p.elapsed += (p.spatial ? game_dt : real_dt) * p.pitch;
    }
    for (Voice& v : voices) {
        // Even keys are skipped: a source decides by itself when it has finished.
        if (!v.key || (v.key & 1) == 0) continue;
        ALint state = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        // The voice can run out before the one-shot's clock does. Moving the clock to the end gets
        // it erased below; otherwise the next frame would start its tail again.
        if (state == AL_STOPPED) {
            for (OneShotPlay& p : one_shots)
                if (p.key == v.key) p.elapsed = p.clip->length;
            free_voice(v);
        }
    }
    // If the clock ends first, the voice may still be sounding; the next assign_voices frees it
    // because its key is no longer listed.
    std::erase_if(one_shots, [](const OneShotPlay& p) { return p.elapsed >= p.clip->length; });
}

// Each step uses what the one before it left: the ears feed the ranking, the ranking feeds the
// voices, and their peaks feed the gain.
void AudioBackend::Impl::update(engine::Runtime& rt, float unscaled_dt) {
    ++frame;
    const engine::Time& t = rt.time();
    FrameClock clock;
    clock.game_dt = t.delta_time;
    // A negative step would move the one-shot clocks and the frames owed backwards.
    clock.real_dt = std::max(unscaled_dt, 0.0f);
    clock.frozen = t.time_scale <= 0.0f;
    clock.listener_paused = engine::AudioListener::pause();

    const Vec3 ears = place_listener(clock.game_dt);
    gather_sounds(clock);
    const std::size_t heard = rank_sounds(ears);
    set_mix_gain(assign_voices(heard), clock.real_dt);
    // A loopback device produces sound just when asked, whereas a real device plays on its own.
    if (loopback) render_frames(clock.real_dt);
    advance_one_shots(clock);
    // The sounds list holds its clips until the next gather_sounds clears it, so a clip heard in
    // this frame gives its buffer back in a later one.
    collect_buffers();
}

void AudioBackend::Impl::render_frames(float unscaled_dt) {
    frames_due += static_cast<double>(unscaled_dt) * rate;
    // The small addition keeps a total that should be whole, but lies a hair below it in floating
    // point, from losing a frame.
    auto target = static_cast<std::uint64_t>(std::floor(frames_due + 1e-6));
    // Works in blocks of at most 4096 frames, which bounds the scratch buffers: 10000 frames
    // become 4096, 4096 and 1808.
    while (stats.frames_rendered < target) {
        auto n = static_cast<ALCsizei>(std::min<std::uint64_t>(target - stats.frames_rendered, 4096));
        mix.assign(static_cast<std::size_t>(n) * 2, 0.0f);
        render(device, mix.data(), n);
        pcm.resize(mix.size());
        for (std::size_t i = 0; i < mix.size(); ++i) {
            // Rounding a value that is not finite has no defined result, so it is written as
            // silence.
            float x = std::isfinite(mix[i]) ? mix[i] : 0.0f;
            long v = std::lround(x * 32767.0f);
            // Counts single samples, so a stereo frame at full scale on both sides adds two.
            if (v >= 32767 || v <= -32767) ++stats.clipped_samples;
            pcm[i] = static_cast<std::int16_t>(std::clamp(v, -32767L, 32767L));
        }
        bytes.resize(pcm.size() * 2);
        for (std::size_t i = 0; i < pcm.size(); ++i) {
            const auto u = static_cast<std::uint16_t>(pcm[i]);
            bytes[2 * i] = static_cast<unsigned char>(u);
            bytes[2 * i + 1] = static_cast<unsigned char>(u >> 8);
        }
        wav.write(bytes.data(), bytes.size());
        stats.frames_rendered += static_cast<std::uint64_t>(n);
    }
}

// Safe to repeat, as each part checks whether it is open; close, and through it every open call,
// relies on that. OpenAL goes down from the inside out: sources, buffers, context, device.
void AudioBackend::Impl::shut() {
    if (context) {
        for (Voice& v : voices) {
            alSourceStop(v.source);
            alSourcei(v.source, AL_BUFFER, 0);
            alDeleteSources(1, &v.source);
        }
        voices.clear();
        for (auto& [clip, b] : buffers)
            alDeleteBuffers(1, &b.buffer);
        buffers.clear();
        // A context must not be current when it is destroyed.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        context = nullptr;
    }
    if (device) {
        alcCloseDevice(device);
        device = nullptr;
    }
    if (wav.is_open()) {
        // Each frame takes 4 bytes, two channels of 16 bits. One second at 44100 Hz is 176400
        // bytes of data, and the RIFF size at offset 4 is 36 more, 176436.
        std::uint32_t data = static_cast<std::uint32_t>(stats.frames_rendered * 4);
        wav.seek(4);
        write_u32(wav, 36 + data);
        wav.seek(40);
        write_u32(wav, data);
        if (!wav.commit()) {
            wav_error = wav.error();
            engine::log("sound: cannot write " + wav_error);
        }
    }
    tracks.clear();
    one_shots.clear();
    loopback = false;
    // The other counters stay, so the frames rendered and samples clipped can still be read after
    // closing.
    stats.voices = 0;
}

AudioBackend::AudioBackend() : impl_(std::make_unique<Impl>()) {}
AudioBackend::~AudioBackend() {
    close();
}

bool AudioBackend::is_open() const {
    // start_context sets the context back to null when it fails, so a half-opened backend does not
    // count as open.
    return impl_->context != nullptr;
}

const AudioStats& AudioBackend::stats() const {
    return impl_->stats;
}

void AudioBackend::open_silent() {
    close();
    impl_->say_silent();
}

bool AudioBackend::open_device() {
    close();
    Impl& m = *impl_;
    // OpenAL Soft's own warnings stay off the terminal for the whole run, unless the player set a level.
    ::setenv("ALSOFT_LOGLEVEL", "0", 0);
    bool started = false;
    {
        // Lives just for this block: standard error is restored and the captured lines are logged
        // before any message about the result.
        QuietStderr quiet;
        m.device = alcOpenDevice(nullptr);
        if (m.device) {
            std::vector<ALCint> attrs = m.base_attrs();
            attrs.push_back(0);
            started = m.start_context(attrs);
        }
    }
    if (!m.device) {
        m.say_silent();
        return false;
    }
    // start_context leaves the device open when it fails, so it is closed here.
    if (!started) {
        alcCloseDevice(m.device);
        m.device = nullptr;
        m.say_silent();
        return false;
    }
    return true;
}

// Checks the extension, its functions and the format before the file is opened, so an unsuitable
// OpenAL leaves no file behind. Each later failure undoes the steps before it.
bool AudioBackend::open_loopback(const std::string& wav_file, int sample_rate) {
    close();
    Impl& m = *impl_;
    m.rate = sample_rate > 0 ? sample_rate : 44100;
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        engine::log("sound: this OpenAL cannot render into a file");
        return false;
    }
    auto open_loop = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    m.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open_loop || !supported || !m.render) {
        engine::log("sound: this OpenAL cannot render into a file");
        return false;
    }
    m.device = open_loop(nullptr);
    // Asks for the same stereo float layout that render_frames reads from the mix buffer.
    if (!m.device || !supported(m.device, m.rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        engine::log("sound: cannot render stereo at " + std::to_string(m.rate) + " Hz");
        if (m.device) alcCloseDevice(m.device);
        m.device = nullptr;
        return false;
    }
    m.wav_error.clear();
    if (!m.wav.open(wav_file)) {
        m.wav_error = m.wav.error();
        engine::log("sound: cannot write " + m.wav_error);
        alcCloseDevice(m.device);
        m.device = nullptr;
        return false;
    }
    std::vector<ALCint> attrs = m.base_attrs();
    // The context must be created with the format checked above, because the render call carries
    // no format of its own. The final 0 ends the list.
    attrs.insert(attrs.end(), {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT, ALC_FREQUENCY, m.rate, 0});
    if (!m.start_context(attrs)) {
        engine::log("sound: cannot start rendering into " + wav_file);
        m.wav.abandon();
        alcCloseDevice(m.device);
        m.device = nullptr;
        return false;
    }
    // RIFF header; the sizes are filled in when the file is finished.
    m.wav.write("RIFF");
    // The header bytes after this field when there is no data yet: 4 for WAVE, 24 for the format
    // chunk and 8 for the data chunk's head.
    write_u32(m.wav, 36);
    m.wav.write("WAVEfmt ");
    write_u32(m.wav, 16);
    write_u16(m.wav, 1); // PCM
    write_u16(m.wav, 2);
    write_u32(m.wav, static_cast<std::uint32_t>(m.rate));
    // Bytes per second, at 4 bytes a frame: 176400 for 44100 Hz. The next two fields are the frame
    // size in bytes and the bits per sample.
    write_u32(m.wav, static_cast<std::uint32_t>(m.rate) * 4);
    write_u16(m.wav, 4);
    write_u16(m.wav, 16);
    m.wav.write("data");
    write_u32(m.wav, 0);
    m.loopback = true;
    // Reset together with the frames rendered, since render_frames writes the difference between
    // the two.
    m.frames_due = 0.0;
    m.stats.frames_rendered = 0;
    m.stats.clipped_samples = 0;
    return true;
}

void AudioBackend::update(engine::Runtime& rt, float unscaled_dt) {
    // Without a context there is nothing for OpenAL calls to act on, so a silent run returns here
    // every frame.
    if (!impl_->context) return;
    rt.guarded("sound", [&] { impl_->update(rt, unscaled_dt); });
}

// Calling it with nothing open is fine. An earlier file error is still reported, because shut does
// not clear it.
bool AudioBackend::close() {
    impl_->shut();
    return impl_->wav_error.empty();
}

const std::string& AudioBackend::file_error() const {
    return impl_->wav_error;
}

} // namespace app::audio
