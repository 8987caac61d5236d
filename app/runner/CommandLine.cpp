// Parsing the command line strictly: an unknown flag or a bad number is an error, never a guess.
#include "app/runner/CommandLine.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace app {

namespace {

std::optional<double> to_double(std::string_view s) {
    double v = 0.0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<std::uint64_t> to_seed(std::string_view s) {
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

} // namespace

std::string usage() {
    return "usage: siren-city --headless [--script FILE | --script - | --demo [mission N]] [--seed N]\n"
           "                  [--data-dir DIR] [--dt SECONDS] [--max-seconds S]\n";
}

ParsedCommandLine parse_command_line(int argc, const char* const* argv) {
    ParsedCommandLine out;
    CommandLine& cl = out.line;
    bool have_script = false;
    for (int i = 1; i < argc && out.ok(); ++i) {
        std::string_view arg = argv[i] ? argv[i] : "";
        std::string_view flag = arg;
        std::optional<std::string_view> inline_value;
        if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            flag = arg.substr(0, eq);
            inline_value = arg.substr(eq + 1);
        }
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
        } else if (flag == "--demo") {
            if (!no_value()) break;
            if (have_script) out.error = "--demo and --script exclude each other";
            cl.mode = CommandLine::Mode::Demo;
            if (i + 1 < argc && argv[i + 1] && std::string_view(argv[i + 1]) == "mission") {
                ++i;
                std::string_view n = i + 1 < argc && argv[i + 1] ? std::string_view(argv[i + 1]) : "";
                auto k = to_seed(n);
                if (!k || *k < 1 || *k > 6) {
                    out.error =
                        "--demo mission needs a mission number from 1 to 6, got \"" + std::string(n) + "\"";
                    break;
                }
                ++i;
                cl.demo_mission = static_cast<int>(*k);
            }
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
        } else if (flag == "--dt") {
            auto v = value();
            if (!v) break;
            auto d = to_double(*v);
            if (!d || *d <= 0.0 || *d > 1.0)
                out.error = "--dt needs seconds above 0 and at most 1, got \"" + std::string(*v) + "\"";
            else
                cl.dt = static_cast<float>(*d);
        } else if (flag == "--max-seconds") {
            auto v = value();
            if (!v) break;
            auto d = to_double(*v);
            if (!d || *d <= 0.0)
                out.error = "--max-seconds needs positive seconds, got \"" + std::string(*v) + "\"";
            else
                cl.max_seconds = *d;
        } else {
            out.error = "unknown argument \"" + std::string(arg) + "\"";
        }
    }
    return out;
}

} // namespace app
