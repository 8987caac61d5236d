// Reading back a rendered 16-bit stereo WAV and measuring it: loudness per channel, the strength of one
// frequency, and where the weight of a band of the spectrum lies.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace wavprobe {

// The defaults mean "nothing read": rate 0 makes ok() false, so check ok() before measuring.
struct Wav {
    int rate = 0;
    int channels = 0;
    std::vector<float> left, right; // -1..1
    std::vector<std::int16_t> raw;  // interleaved
    bool ok() const { return rate > 0 && channels == 2; }
    double seconds() const { return rate ? static_cast<double>(left.size()) / rate : 0.0; }
    // Turns seconds into an index for the from and to arguments below, held to the end of the
    // sound: 0.5 s at 44100 Hz is 22050. A time must not be negative, as it is cast to an unsigned
    // type.
    std::size_t at(double t) const { return std::min(left.size(), static_cast<std::size_t>(t * rate)); }
};

inline Wav read(const std::string& file) {
    Wav w;
    std::ifstream f(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // A file that can't be opened gives no bytes and stops here too. Past this check the fixed
    // header offsets below lie inside the buffer.
    if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4))
        return w;
    auto u16 = [&](std::size_t o) {
        // Going through unsigned char keeps bytes from 0x80 up from turning negative: 0x44 0xAC
        // gives 0xAC44, 44100.
        return static_cast<int>(static_cast<unsigned char>(bytes[o]) |
                                (static_cast<unsigned char>(bytes[o + 1]) << 8));
    };
    auto u32 = [&](std::size_t o) {
        return static_cast<std::uint32_t>(u16(o)) | (static_cast<std::uint32_t>(u16(o + 2)) << 16);
    };
    // Only plain PCM (format 1) with 16 bits a sample is taken.
    if (u16(20) != 1 || u16(34) != 16) return w;
    w.channels = u16(22);
    w.rate = static_cast<int>(u32(24));
    // Expects the samples right after a 44-byte header. The smaller of the stated and the actual
    // size is used, so a cut-off file isn't read past its end; halving turns bytes into samples.
    std::size_t n = std::min<std::size_t>(u32(40), bytes.size() - 44) / 2;
    w.raw.resize(n);
    std::memcpy(w.raw.data(), bytes.data() + 44, n * 2);
    for (std::size_t i = 0; i + 1 < n; i += 2) {
        w.left.push_back(w.raw[i] / 32768.0f);
        w.right.push_back(w.raw[i + 1] / 32768.0f);
    }
    return w;
}

inline double rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
    double sum = 0.0;
    to = std::min(to, s.size());
    if (to <= from) return 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

// Sound in opposite phase on the two sides cancels out here.
inline std::vector<float> mono(const Wav& w) {
    std::vector<float> m(w.left.size());
    for (std::size_t i = 0; i < m.size(); ++i)
        m[i] = 0.5f * (w.left[i] + w.right[i]);
    return m;
}

// Amplitude of one frequency (Goertzel) over a stretch, Hann-windowed.
inline double tone(const std::vector<float>& s, int rate, double hz, std::size_t from, std::size_t to) {
    to = std::min(to, s.size());
    if (to <= from) return 0.0;
    const double pi = 3.14159265358979323846;
    double k = 2.0 * std::cos(2.0 * pi * hz / rate), s1 = 0.0, s2 = 0.0;
    std::size_t n = to - from;
    for (std::size_t i = 0; i < n; ++i) {
        double win = 0.5 - 0.5 * std::cos(2.0 * pi * static_cast<double>(i) / static_cast<double>(n - 1));
        double v = s[from + i] * win + k * s1 - s2;
        s2 = s1;
        s1 = v;
    }
    // Rounding can push the power just below zero, hence the max. The window and the division by n
    // scale the result: a steady sine of amplitude 1 reads about 0.25, so compare readings with
    // each other.
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / static_cast<double>(n);
}

// The band's spectral centre of mass (Hz), probed every `step` Hz.
inline double centroid(const std::vector<float>& s, int rate, double lo, double hi, double step,
                       std::size_t from, std::size_t to) {
    double num = 0.0, den = 0.0;
    for (double f = lo; f <= hi; f += step) {
        double a = tone(s, rate, f, from, to);
        // Weighted by power, not amplitude: readings of 1 at 100 Hz and 2 at 300 Hz give (100 +
        // 1200) / 5 = 260 Hz.
        num += f * a * a;
        den += a * a;
    }
    return den > 0.0 ? num / den : 0.0;
}

} // namespace wavprobe
