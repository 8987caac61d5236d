// The sound of the game on OpenAL Soft: once a frame it mirrors the audio model (every live audio source
// and its one-shots, the listener on the main camera) into a fixed pool of OpenAL voices, giving them to
// the most audible sounds. It plays to the sound device, or renders the mix into a 16-bit stereo WAV file
// through the loopback device (for tests and recordings). Without a device it is silent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class Runtime;
}

namespace app::audio {

struct AudioStats {
    int sounds = 0;                    // playing sources and one-shots that asked to be heard this frame
    int voices_playing = 0;            // of them, the ones given a voice
    int voices = 0;                    // size of the voice pool
    float mix_gain = 1.0f;             // headroom scale that keeps the summed voices below full scale
    std::uint64_t frames_rendered = 0; // sample frames written to the file
    std::uint64_t clipped_samples = 0; // samples of the file that hit full scale
};

class AudioBackend {
  public:
    AudioBackend();
    ~AudioBackend();
    AudioBackend(const AudioBackend&) = delete;
    AudioBackend& operator=(const AudioBackend&) = delete;

    // The default sound device. False when there is none: one log line, and the game runs silent.
    bool open_device();
    // Renders the mix into a 16-bit stereo WAV file instead. False, with a log line, when it cannot.
    bool open_loopback(const std::string& wav_file, int sample_rate = 44100);
    // The file when one is named, else the device: what a player's window opens.
    bool open(const std::string& wav_file_or_empty) {
        return wav_file_or_empty.empty() ? open_device() : open_loopback(wav_file_or_empty);
    }
    // Silent on purpose (a headless run without a file): the one log line and nothing else.
    void open_silent();
    bool is_open() const;

    // Once a frame, after the runtime's frame: mirrors the sources and the listener; a loopback rendering
    // advances by unscaled_dt (paused stretches are written too).
    void update(engine::Runtime& rt, float unscaled_dt);
    // Stops every voice and finishes the file (written under a temporary name and renamed into place). False
    // when the file could not be written; file_error() says why. Also done by the destructor.
    bool close();
    // Why the render file could not be opened or written ("PATH: reason"), empty when it could.
    const std::string& file_error() const;

    const AudioStats& stats() const;
    static constexpr int kVoices = 32; // sounds heard at once; the nearest and loudest win

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace app::audio
