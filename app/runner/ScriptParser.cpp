// Script lines to commands. Every mistake becomes a message that says what the line should have held.
#include "app/runner/ScriptParser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace app {

namespace {

// Counting the carriage return as blank keeps a script with Windows line endings from leaving one
// stuck to the last token of each line.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// std::from_chars refuses a leading plus, so "+5" has to lose it first. A lone "+" stays whole and
// then fails as a number.
std::string_view without_plus(std::string_view s) {
    if (s.size() > 1 && s[0] == '+') s.remove_prefix(1);
    return s;
}

std::optional<float> to_float(std::string_view s) {
    s = without_plus(s);
    float v = 0.0f;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The number must fill the whole token, so "12abc" is refused although from_chars reads 12
    // from it. from_chars also accepts "inf" and "nan"; the isfinite test keeps them out, so later
    // range checks never meet a NaN.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Reading "3.5" stops at the dot and gives nothing, with no rounding. A value beyond int gives
// nothing too; Args::whole then asks out_of_range which of the two messages fits.
std::optional<int> to_int(std::string_view s) {
    s = without_plus(s);
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<bool> to_on_off(std::string_view s) {
    std::string l = lower(std::string(s));
    if (l == "on") return true;
    if (l == "off") return false;
    return std::nullopt;
}

// Checks the argument count of a command and names its usage when it is wrong.
struct Args {
    // Both members are references into parse_line's locals, so an Args must not outlive that call.
    // The error string is the one ParsedLine::ok() tests: writing to it is what makes the line
    // fail.
    const std::vector<std::string>& t;
    std::string& error;
    bool count(std::size_t min, std::size_t max, std::string_view usage) {
        // The command word is not an argument, hence the minus one. With no tokens at all this
        // would wrap to a huge number; parse_line returns before that can happen.
        std::size_t n = t.size() - 1;
        if (n < min)
            error = "missing argument: " + std::string(usage);
        else if (n > max)
            error = "too many arguments: " + std::string(usage);
        return error.empty();
    }
    // The index is not checked here, so call count() first, or test the size for an optional
    // argument. An empty result means the error has been set.
    std::optional<float> number(std::size_t i, std::string_view what) {
        auto v = to_float(t[i]);
        if (!v && out_of_range(t[i]))
            error = std::string(what) + " " + t[i] + " is beyond what the runner can count";
        else if (!v)
            error = "bad number for " + std::string(what) + ": \"" + t[i] + "\"";
        return v;
    }
    // "3000000000" and "3e9" both get the message about the limit, while "3.5" is called a bad
    // whole number, since as a double it is small.
    std::optional<int> whole(std::size_t i, std::string_view what) {
        auto v = to_int(t[i]);
        if (!v && out_of_range(t[i]))
            error =
                std::string(what) + " " + t[i] + " is beyond the limit of " + std::to_string(kMaxFrameCount);
        else if (!v)
            error = "bad whole number for " + std::string(what) + ": \"" + t[i] + "\"";
        return v;
    }
    // A well-formed number too large for its type.
    static bool out_of_range(std::string_view s) {
        s = without_plus(s);
        double d = 0.0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
        // from_chars moves its end pointer past a well-formed number even when the value does not
        // fit, so this test can come before the one on the error code. Trailing characters mean
        // the token is malformed, not too large.
        if (end != s.data() + s.size()) return false;
        // "1e999" overflows even a double and is caught by the error code; "1e39" fits a double
        // but not a float and is caught by the comparison. A literal "inf" is neither, so it is
        // reported as a bad number.
        return ec == std::errc::result_out_of_range || (std::isfinite(d) && std::fabs(d) > 2147483647.0);
    }
    std::optional<bool> on_off(std::size_t i) {
        auto v = to_on_off(t[i]);
        if (!v) error = "expected on or off, got \"" + t[i] + "\"";
        return v;
    }
    // Both bounds are allowed values: a brake of exactly 1 passes.
    bool in_range(float v, float lo, float hi, std::string_view what) {
        if (v < lo || v > hi)
            error =
                std::string(what) + " must be in " + to_text(lo) + ".." + to_text(hi) + ", got " + to_text(v);
        return error.empty();
    }
    // to_chars gives the shortest text that reads back as the same float, so 1.5 appears as "1.5"
    // and not "1.500000" in messages.
    static std::string to_text(float v) {
        char buf[32];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
        return ec == std::errc() ? std::string(buf, end) : std::string("?");
    }
};

} // namespace

// Quotes switch blanks and '#' to plain text but do not end a token: a"b c"d is the single token
// "ab cd".
std::vector<std::string> tokenize_line(std::string_view line, std::string& error) {
    std::vector<std::string> tokens;
    std::string cur;
    // in_token is kept apart from whether cur is empty, so that a pair of quotes with nothing
    // between them still yields an empty token instead of vanishing.
    bool in_token = false, in_quote = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (in_quote) {
            // Only an escaped quote or backslash is special, and only inside quotes. Any other
            // backslash is kept as typed.
            if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                cur += line[++i];
            } else if (c == '"') {
                in_quote = false;
            } else {
                cur += c;
            }
            continue;
        }
        // This also cuts a token short: press Car1#left gives "press" and "Car1".
        if (c == '#') break;
        if (is_blank(c)) {
            if (in_token) tokens.push_back(std::move(cur));
            // A moved-from string has an unspecified value, so it is emptied before the next token
            // is built in it.
            cur.clear();
            in_token = false;
            continue;
        }
        in_token = true;
        if (c == '"')
            in_quote = true;
        else
            cur += c;
    }
    if (in_quote) {
        // A quote cannot run on to the next line. The tokens read so far are dropped, so half a
        // line is never run.
        error = "unterminated quote";
        return {};
    }
    // The last token is ended by the end of the line or a comment, with no blank to push it.
    if (in_token) tokens.push_back(std::move(cur));
    return tokens;
}

// Fills a local command branch by branch and hands it over in done() only if no error was set.
// Early returns leave the command empty, so a caller never sees a half-filled one.
ParsedLine parse_line(std::string_view line) {
    ParsedLine out;
    std::vector<std::string> t = tokenize_line(line, out.error);
    // A blank or comment line returns here with neither command nor error, and its result still
    // counts as ok.
    if (!out.ok() || t.empty()) return out;

    Command c;
    Args a{t, out.error};
    // Only the command word is lowered; names in the later tokens keep their case.
    const std::string word = lower(t[0]);
    auto done = [&]() -> ParsedLine& {
        if (out.ok()) out.command = c;
        return out;
    };

    if (word == "scene") {
        c.kind = Command::Kind::Scene;
        if (!a.count(1, 1, "scene N")) return out;
        if (auto n = a.whole(1, "the scene")) c.count = *n;
        // Testing ok() first keeps the message from whole() when the number could not be read.
        if (out.ok() && c.count < 0) out.error = "scene index must not be negative";
    } else if (word == "frames") {
        c.kind = Command::Kind::Frames;
        if (!a.count(1, 1, "frames N")) return out;
        if (auto n = a.whole(1, "the frame count")) c.count = *n;
        if (out.ok() && c.count < 0) out.error = "frame count must not be negative";
    } else if (word == "wait") {
        c.kind = Command::Kind::Wait;
        if (!a.count(1, 1, "wait SECONDS")) return out;
        if (auto s = a.number(1, "the seconds")) c.seconds = *s;
        if (out.ok() && c.seconds < 0.0f) out.error = "seconds must not be negative";
    } else if (word == "until") {
        c.kind = Command::Kind::Until;
        if (!a.count(1, 2, "until TEXT [SECONDS]")) return out;
        c.name = t[1];
        if (c.name.empty()) out.error = "until needs a text to wait for";
        // The default goes in first and a third token replaces it. Zero is refused here, though
        // wait accepts it.
        c.seconds = kDefaultUntilSeconds;
        if (out.ok() && t.size() > 2)
            if (auto s = a.number(2, "the seconds")) c.seconds = *s;
        if (out.ok() && c.seconds <= 0.0f) out.error = "seconds must be positive";
    } else if (word == "press") {
        c.kind = Command::Kind::Press;
        if (!a.count(1, 1, "press NAME")) return out;
        c.name = t[1];
    } else if (word == "toggle") {
        c.kind = Command::Kind::Toggle;
        if (!a.count(2, 2, "toggle NAME on|off")) return out;
        c.name = t[1];
        if (auto on = a.on_off(2)) c.on = *on;
    } else if (word == "slider") {
        c.kind = Command::Kind::Slider;
        if (!a.count(2, 2, "slider NAME VALUE")) return out;
        c.name = t[1];
        if (auto v = a.number(2, "the value")) c.value = *v;
    } else if (word == "key") {
        c.kind = Command::Kind::Key;
        if (!a.count(1, 1, "key NAME")) return out;
        auto k = engine::key_from_name(t[1]);
        if (!k || *k == engine::Key::Unknown)
            out.error = "unknown key \"" + t[1] + "\"";
        else
            c.key = *k;
    } else if (word == "touch") {
        c.kind = Command::Kind::Touch;
        if (!a.count(4, 4, "touch ID PHASE X Y")) return out;
        if (auto id = a.whole(1, "the touch id")) c.count = *id;
        // Leaves at once, since a bad phase further down would overwrite the message about the id.
        if (!out.ok()) return out;
        auto phase = engine::touch_phase_from_name(lower(t[2]));
        if (!phase) {
            out.error = "unknown touch phase \"" + t[2] + "\" (began, moved, stationary, ended, canceled)";
            return out;
        }
        c.phase = *phase;
        if (!a.in_range(static_cast<float>(c.count), 0.0f, 99.0f, "the touch id")) return out;
        auto x = a.number(3, "x");
        if (!x || !a.in_range(*x, -100000.0f, 100000.0f, "x")) return out;
        auto y = a.number(4, "y");
        if (!y || !a.in_range(*y, -100000.0f, 100000.0f, "y")) return out;
        c.point = {*x, *y};
    } else if (word == "drive") {
        c.kind = Command::Kind::Drive;
        if (!a.count(3, 3, "drive THROTTLE STEER BRAKE")) return out;
        auto th = a.number(1, "the throttle");
        // The order matters: a failed read stops the test before the empty optional is
        // dereferenced, and its message stays.
        if (!th || !a.in_range(*th, -1.0f, 1.0f, "throttle")) return out;
        auto st = a.number(2, "the steering");
        if (!st || !a.in_range(*st, -1.0f, 1.0f, "steer")) return out;
        auto br = a.number(3, "the brake");
        if (!br || !a.in_range(*br, 0.0f, 1.0f, "brake")) return out;
        c.throttle = *th;
        c.steer = *st;
        c.brake = *br;
    } else if (word == "goto") {
        c.kind = Command::Kind::Goto;
        if (!a.count(1, 2, "goto NAME [DISTANCE]")) return out;
        c.name = t[1];
        c.value = kDefaultGotoDistance;
        if (t.size() > 2)
            if (auto d = a.number(2, "the distance")) c.value = *d;
        if (out.ok() && c.value < 0.0f) out.error = "distance must not be negative";
    } else if (word == "spray") {
        c.kind = Command::Kind::Spray;
        if (!a.count(1, 1, "spray on|off")) return out;
        if (auto on = a.on_off(1)) c.on = *on;
    } else if (word == "aim") {
        c.kind = Command::Kind::Aim;
        if (!a.count(1, 1, "aim NAME | aim off")) return out;
        c.name = t[1];
        // The name is stored even for "off", so the flag is what tells the two forms apart. An
        // object called "off", in any case, cannot be aimed at.
        c.on = lower(t[1]) != "off";
    } else if (word == "cruise") {
        c.kind = Command::Kind::Cruise;
        if (!a.count(1, 1, "cruise on|off")) return out;
        if (auto on = a.on_off(1)) c.on = *on;
    } else if (word == "route") {
        c.kind = Command::Kind::Route;
        if (!a.count(1, 2, "route NAME [SECONDS]")) return out;
        c.name = t[1];
        c.seconds = kDefaultRouteSeconds;
        if (t.size() > 2)
            if (auto s = a.number(2, "the seconds")) c.seconds = *s;
        if (out.ok() && c.seconds <= 0.0f) out.error = "seconds must be positive";
    } else if (word == "input") {
        c.kind = Command::Kind::Input;
        // Takes any number of items from token 1 on, so there is no count check; a failure reaches
        // done() through the shared error.
        parse_frame_input(t, 1, c.input, out.error);
    } else if (word == "screenshot") {
        c.kind = Command::Kind::Screenshot;
        if (!a.count(1, 1, "screenshot PATH")) return out;
        c.name = t[1];
        if (c.name.empty()) out.error = "screenshot needs a file";
    } else if (word == "dump") {
        // The allowed count depends on the second word, so each branch tests the size itself.
        // These sizes include both words: a plain dump has 2 tokens, dump object NAME has 3.
        if (t.size() < 2) {
            out.error =
                "missing argument: dump store | dump object NAME | dump panels | dump stats | dump promo";
            return out;
        }
        const std::string what = lower(t[1]);
        if (what == "store") {
            c.kind = Command::Kind::DumpStore;
            if (t.size() > 2) out.error = "too many arguments: dump store";
        } else if (what == "panels") {
            c.kind = Command::Kind::DumpPanels;
            if (t.size() > 2) out.error = "too many arguments: dump panels";
        } else if (what == "stats") {
            c.kind = Command::Kind::DumpStats;
            if (t.size() > 2) out.error = "too many arguments: dump stats";
        } else if (what == "promo") {
            c.kind = Command::Kind::DumpPromo;
            if (t.size() > 2) out.error = "too many arguments: dump promo";
        } else if (what == "object") {
            c.kind = Command::Kind::DumpObject;
            if (t.size() < 3)
                out.error = "missing argument: dump object NAME";
            else if (t.size() > 3)
                out.error = "too many arguments: dump object NAME";
            else
                c.name = t[2];
        } else {
            out.error = "unknown dump \"" + t[1] + "\" (store, object NAME, panels, stats, promo)";
        }
    } else {
        out.error = "unknown command \"" + t[0] + "\"";
    }
    // A kind set beside an error, as in "dump store extra", is discarded here.
    return done();
}

} // namespace app
