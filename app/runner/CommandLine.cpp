// Parsing the command line strictly: an unknown flag or a bad number is an error, never a guess.
#include "app/runner/CommandLine.h"

#include "app/runner/ScriptParser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

namespace app {

namespace {

// Turns argv into a ParsedCommandLine in one pass from left to right that ends at the first error.
// Each flag's branch takes its value through a shared lambda, checks it with the strict parsers
// here and stores it in the CommandLine. Rules that join several flags, such as the frame limit or
// headless against window, wait until the pass is over, so the order of those flags does not
// matter. A failed parse can leave fields partly filled, so callers look at ok() first.
std::optional<double> to_double(std::string_view s) {
    double v = 0.0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character it cannot use, so "0.5s" yields 0.5 and only the end
    // test refuses it. It also reads "inf" and "nan"; NaN compares false with everything and would
    // slip through the callers' range checks.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Takes decimal digits only: for an unsigned type from_chars accepts no sign or leading space, and
// a number beyond 64 bits fails through its error code. The mission number and the traffic count
// are read with it too, so "-1" is refused there instead of wrapping to a huge value.
std::optional<std::uint64_t> to_seed(std::string_view s) {
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// One row per mode word. The count only tells the parser how many words to step over; reading and
// checking them needs a branch of its own, as Mission has.
struct DemoModeEntry {
    const char* word;
    DemoMode::Kind kind;
    int arguments; // words that follow the mode's own
};

// New modes go here; their arguments are taken from the words after the mode.
constexpr DemoModeEntry kDemoModes[] = {
    {"call", DemoMode::Kind::Call, 0},
    {"loop", DemoMode::Kind::Loop, 0},
    {"mission", DemoMode::Kind::Mission, 1},
};

// Joins the table's words for the error message, giving "call, loop, mission", so a new row shows
// up there by itself.
std::string demo_mode_words() {
    std::string s;
    for (const auto& m : kDemoModes)
        s += (s.empty() ? "" : ", ") + std::string(m.word);
    return s;
}

} // namespace

std::optional<std::string> parse_promo(std::string_view text, std::string& why) {
    if (text == "off") return std::string();
    std::string lower(text.substr(0, 8));
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The prefix length doubles as the index of the host's first character; 0 means neither scheme
    // matched.
    const std::size_t scheme = lower.starts_with("http://") ? 7 : lower.starts_with("https://") ? 8 : 0;
    // Refuses spaces, control characters and DEL. Without the unsigned cast, bytes above 0x7f
    // could be negative and be taken for control characters; as it is, they pass.
    const bool clean = std::none_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
    // The size test must come before text[scheme], which would otherwise read past the end when
    // nothing follows the scheme. A slash straight after the scheme means an empty host.
    if (scheme == 0 || text.size() == scheme || text[scheme] == '/' || !clean) {
        why = "needs an http:// or https:// address or off, got \"" + std::string(text) + "\"";
        return std::nullopt;
    }
    // The path is added only when the first slash after the scheme is also the last character. A
    // host without a slash, or a longer path that ends in one, is returned as given.
    std::string url(text);
    // A server address: its catalogue is at the usual path.
    if (url.back() == '/' && url.find('/', scheme) == url.size() - 1) url += "ad/1.json";
    return url;
}

// Written out by hand, not built from kDemoModes or the parser: a new flag or mode needs its words
// added here as well.
std::string usage() {
    return "usage: siren-city --headless [--script FILE | --script - | --demo [call|loop|mission N]] "
           "[--seed N]\n"
           "                  [--data-dir DIR] [--data-root DIR] [--dt SECONDS] [--max-seconds S] [--traffic "
           "N] [--ads off | "
           "--ads fill=F,delay=S,message=TEXT] [--audio-out FILE.wav]\n"
           "                  [--promo URL | --promo off]\n"
           "                  [--render [--size WxH]]\n"
           "       siren-city [--window WxH | --fullscreen] [--record FILE] [--seed N] [--data-dir DIR] "
           "[--data-root DIR] [--dt S] [--promo URL | --promo off]\n"
           "       --verbose (-v): the diagnostic log on the terminal too; it always goes to siren-city.log "
           "in "
           "the data folder\n";
}

// Splits at the first "x", so "1280x720x2" fails because its second half, "720x2", is not a whole
// number.
bool parse_size(std::string_view text, int& width, int& height) {
    auto x = text.find('x');
    if (x == std::string_view::npos) return false;
    auto whole = [](std::string_view s, int& v) {
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        return !s.empty() && ec == std::errc() && end == s.data() + s.size() && v >= 16 && v <= 16384;
    };
    int w = 0, h = 0;
    // Both halves must pass before either output is written, so a failure leaves the caller's
    // width and height as they were.
    if (!whole(text.substr(0, x), w) || !whole(text.substr(x + 1), h)) return false;
    width = w;
    height = h;
    return true;
}

ParsedCommandLine parse_command_line(int argc, const char* const* argv) {
    ParsedCommandLine out;
    CommandLine& cl = out.line;
    bool have_script = false;
    for (int i = 1; i < argc && out.ok(); ++i) {
        // A null entry is treated as an empty word and ends up as an unknown argument.
        std::string_view arg = argv[i] ? argv[i] : "";
        std::string_view flag = arg;
        std::optional<std::string_view> inline_value;
        // Only the first "=" splits, so "--ads=fill=0.5" gives the flag "--ads" and the value
        // "fill=0.5". Short flags are not split: "-v=1" is unknown.
        if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            flag = arg.substr(0, eq);
            inline_value = arg.substr(eq + 1);
        }
        // An inline value wins, even an empty one. Otherwise the next word is consumed even when
        // it starts with "-", which "--script -" relies on; "--seed --headless" therefore fails as
        // a bad number.
        auto value = [&]() -> std::optional<std::string_view> {
            if (inline_value) return inline_value;
            if (i + 1 < argc && argv[i + 1]) return std::string_view(argv[++i]);
            out.error = std::string(flag) + " needs a value";
            return std::nullopt;
        };
        auto no_value = [&] {
            if (inline_value) out.error = std::string(flag) + " takes no value";
            return !inline_value;
        };

        if (flag == "--headless") {
            if (no_value()) cl.headless = true;
        } else if (flag == "--help" || flag == "-h") {
            if (no_value()) cl.help = true;
        } else if (flag == "--verbose" || flag == "-v") {
            if (no_value()) cl.verbose = true;
        } else if (flag == "--demo") {
            // Catches --script before --demo; the opposite order is caught in the --script branch
            // through cl.mode.
            if (have_script) out.error = "--demo and --script exclude each other";
            cl.mode = CommandLine::Mode::Demo;
            // The mode word: inline (--demo=loop) or the next argument unless that is a flag.
            std::optional<std::string_view> word = inline_value;
            if (!word && i + 1 < argc && argv[i + 1] && argv[i + 1][0] != '-')
                word = std::string_view(argv[++i]);
            // With no word the kind already in cl.demo stands, Call by default. After an error the
            // continue ends the loop too, since its condition tests ok().
            if (!word || !out.ok()) continue;
            const DemoModeEntry* mode = nullptr;
            for (const auto& m : kDemoModes)
                if (*word == m.word) mode = &m;
            if (!mode) {
                out.error = "unknown demo mode \"" + std::string(*word) + "\" (" + demo_mode_words() + ")";
                break;
            }
            cl.demo.kind = mode->kind;
            if (mode->kind == DemoMode::Kind::Mission) {
                // Only peeks at the number; the index moves past it below. A missing word becomes
                // "", which to_seed refuses.
                std::string_view n = i + 1 < argc && argv[i + 1] ? std::string_view(argv[i + 1]) : "";
                auto k = to_seed(n);
                if (!k || *k < 1 || *k > 6) {
                    out.error =
                        "--demo mission needs a mission number from 1 to 6, got \"" + std::string(n) + "\"";
                    break;
                }
                cl.demo.mission = static_cast<int>(*k);
            }
            // For "--demo mission 3" in argv 1 to 3, i is 2 after the mode word, becomes 3 here,
            // and the loop's own ++i goes on to 4. Modes without arguments add 0.
            i += mode->arguments;
        } else if (flag == "--script") {
            auto v = value();
            if (!v) break;
            if (v->empty())
                out.error = "--script needs a file or -";
            else if (have_script)
                out.error = "--script given twice";
            else if (cl.mode == CommandLine::Mode::Demo)
                out.error = "--demo and --script exclude each other";
            cl.script = std::string(*v);
            cl.mode = CommandLine::Mode::Script;
            have_script = true;
        } else if (flag == "--seed") {
            auto v = value();
            if (!v) break;
            if (auto s = to_seed(*v))
                cl.seed = *s;
            else
                out.error = "--seed needs a whole number, got \"" + std::string(*v) + "\"";
        } else if (flag == "--data-dir") {
            auto v = value();
            if (!v) break;
            if (v->empty()) out.error = "--data-dir needs a folder";
            cl.data_dir = std::string(*v);
        } else if (flag == "--data-root") {
            auto v = value();
            if (!v) break;
            if (v->empty()) out.error = "--data-root needs a folder";
            cl.data_root = std::string(*v);
        } else if (flag == "--dt") {
            auto v = value();
            if (!v) break;
            auto d = to_double(*v);
            if (!d || *d <= 0.0 || *d > 1.0)
                out.error = "--dt needs seconds above 0 and at most 1, got \"" + std::string(*v) + "\"";
            else
                cl.dt = static_cast<float>(*d);
            // Kept apart because the value alone cannot tell a frame time that was given from the
            // 1/60 default.
            cl.explicit_dt = true;
        } else if (flag == "--max-seconds") {
            auto v = value();
            if (!v) break;
            auto d = to_double(*v);
            // Zero is refused although the field uses it for "no limit"; leaving the flag out is
            // the way to ask for that.
            if (!d || *d <= 0.0)
                out.error = "--max-seconds needs positive seconds, got \"" + std::string(*v) + "\"";
            else
                cl.max_seconds = *d;
        } else if (flag == "--window" || flag == "--size") {
            auto v = value();
            if (!v) break;
            // Both flags write the same width and height, so the later one wins; only --window
            // also asks for a window.
            if (!parse_size(*v, cl.width, cl.height))
                out.error = std::string(flag) + " needs WIDTHxHEIGHT, got \"" + std::string(*v) + "\"";
            if (flag == "--window") cl.window = true;
        } else if (flag == "--fullscreen") {
            if (no_value()) cl.fullscreen = true;
        } else if (flag == "--render") {
            if (no_value()) cl.render = true;
        } else if (flag == "--record") {
            auto v = value();
            if (!v) break;
            if (v->empty()) out.error = "--record needs a file";
            cl.record = std::string(*v);
        } else if (flag == "--ads") {
            auto v = value();
            if (!v) break;
            std::string why;
            if (auto ads = kit::ads::parse_settings(*v, why))
                cl.ads = *ads;
            else
                out.error = "--ads: " + why;
        } else if (flag == "--audio-out") {
            auto v = value();
            if (!v) break;
            if (v->empty()) out.error = "--audio-out needs a file";
            cl.audio_out = std::string(*v);
        } else if (flag == "--promo") {
            auto v = value();
            if (!v) break;
            std::string why;
            // Tests whether a value is present, not its text: "off" comes back as a present empty
            // string and is stored, which stays distinct from a --promo never given.
            if (auto catalogue = parse_promo(*v, why))
                cl.promo = *catalogue;
            else
                out.error = "--promo: " + why;
        } else if (flag == "--traffic") {
            auto v = value();
            if (!v) break;
            auto n = to_seed(*v);
            // The upper bound is checked on the 64-bit number, so the cast to int below keeps its
            // value. Zero is allowed.
            if (!n || *n > kMaxTraffic)
                out.error = "--traffic needs a whole number from 0 to " + std::to_string(kMaxTraffic) +
                            ", got \"" + std::string(*v) + "\"";
            else
                cl.traffic = static_cast<int>(*n);
        } else {
            out.error = "unknown argument \"" + std::string(arg) + "\"";
        }
    }
    // The runner counts frames in whole numbers up to a limit; a longer run cannot be asked for.
    if (out.ok() && cl.max_seconds / static_cast<double>(cl.dt) > static_cast<double>(kMaxFrameCount)) {
        // The longest run is the frame limit times the frame time, so halving --dt halves it. The
        // check sits after the loop because --dt may follow --max-seconds.
        char limit[64];
        std::snprintf(limit, sizeof limit, "%.6g", static_cast<double>(kMaxFrameCount) * cl.dt);
        out.error = "--max-seconds must be at most " + std::string(limit) + " s at a frame time of " +
                    std::to_string(cl.dt) + " s (" + std::to_string(kMaxFrameCount) + " frames)";
    }
    // Returning here keeps the first error from being replaced by one of the conflicts below.
    if (!out.ok()) return out;
    // --record alone counts as windowed, since it is the window that writes the recording.
    const bool windowed = cl.window || cl.fullscreen || !cl.record.empty();
    // One chain, so at most one conflict is reported. --script or --demo without --headless
    // passes, and cl.headless stays false.
    if (cl.headless && windowed)
        out.error = "--headless excludes --window, --fullscreen and --record";
    else if (cl.render && !cl.headless)
        out.error = "--render draws headless frames; give --headless too";
    else if (windowed && cl.mode != CommandLine::Mode::Play)
        out.error = "--script and --demo run headless; they exclude --window, --fullscreen and --record";
    return out;
}

} // namespace app
