// Drives the runtime without a window: runs script commands line by line at a fixed frame time, prints the
// game's log lines, dumps and a "#done N" / "#error N MESSAGE" after each command on its output stream.
#pragma once

#include "app/runner/GameHooks.h"
#include "app/runner/ScriptParser.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iosfwd>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace engine {
class Runtime;
class Selectable;
} // namespace engine

namespace app {

struct RunnerOptions {
    float dt = 1.0f / 60.0f;  // frame time of every frame, in seconds
    double max_seconds = 0.0; // frame time the whole run may take; 0 for no limit
    bool echo_log = true;     // log lines go to `out` as well as to the log file; off, only to the file
};

class HeadlessRunner {
  public:
    // Starts printing every log line as "[T F] TEXT" on `out`; runner messages go to `err`.
    HeadlessRunner(engine::Runtime& rt, GameHooks hooks, std::ostream& out, std::ostream& err,
                   RunnerOptions options = {});
    ~HeadlessRunner();
    HeadlessRunner(const HeadlessRunner&) = delete;
    HeadlessRunner& operator=(const HeadlessRunner&) = delete;

    // The longest script line read; a longer one stops the script with an error naming the line.
    static constexpr std::size_t kMaxLineBytes = 64 * 1024;

    // Also writes every log line to this file (its folder is created), which starts empty: the previous
    // run's log becomes NAME.1.log and so on, kEarlierLogs of them kept. False, with a message, if it cannot.
    bool set_log_file(const std::filesystem::path& file);
    static constexpr int kEarlierLogs = 3;

    // Runs the script's lines as they arrive, stopping at the first failing one. Exit status: 0 when the
    // script ran to its end (or the game quit), 1 when a command failed or the time limit was reached.
    int run_script(std::istream& script);

    enum class LineResult {
        Skipped,   // blank or comment
        Done,      // "#done N" printed
        Failed,    // "#error N ..." printed
        TimeLimit, // "#error N time limit" printed
        Quit,      // the game asked to quit during the command; "#done N" printed
    };
    // Runs one script line numbered `line_number` and prints its outcome.
    LineResult run_line(std::string_view text, int line_number);

    // Loads the scene and runs frames until the time limit or the game quits. Exit status: 0, or 1 when
    // the scene does not exist.
    int run_scene(int build_index);
    // Runs one frame; false once the time limit is reached or the game asked to quit.
    bool advance() { return step(); }

    // Queues one frame's input (taps run as the frame's first update, as a player's would) and runs one frame
    // of `dt` seconds (the runner's frame time when 0). False as advance() is.
    bool step_input(const FrameInput& input, float dt = 0.0f);
    // Called after every frame the runner runs (the headless renderer draws there).
    void set_frame_hook(std::function<void()> hook) { frame_hook_ = std::move(hook); }
    // Writes the current frame as PNG to a path; returns an error text or "". Unset: no screenshots.
    void set_screenshot_hook(std::function<std::string(const std::string&)> hook) {
        screenshot_hook_ = std::move(hook);
    }

    // Frames run and frame time passed since the runner started.
    std::uint64_t frames() const { return frames_; }
    double elapsed_seconds() const { return static_cast<double>(frames_) * options_.dt; }
    engine::Runtime& runtime() const { return rt_; }
    const GameHooks& hooks() const { return hooks_; }
    const RunnerOptions& options() const { return options_; }

    // Called after every frame with its unscaled duration (the sound back end listens here).
    void set_after_frame(std::function<void(float)> f) { after_frame_ = std::move(f); }

    // Writes one line on the output stream and flushes it; safe from any thread.
    void print(std::string_view line);

    struct Pending; // work waiting for the next frame; defined in the source

  private:
    enum class Stop { None, TimeLimit, Quit };
    // An empty error means success.
    using Outcome = std::string;

    // Runs one frame; false (and stop_ set) when the time limit forbids it or the game asked to quit.
    bool step(float dt = 0.0f);
    Outcome execute(const Command& c);
    // Runs `action` inside the next frame (as the frame's first update) and returns what it reported.
    Outcome act_in_frame(std::function<Outcome()> action);
    Outcome locate_control(const std::string& name, engine::Selectable*& control) const;
    Outcome run_goto(const Command& c);
    // The frames `seconds` of frame time take, or an error naming the limit when they are too many.
    Outcome frames_within_limit(double seconds, std::uint64_t& frames) const;
    Outcome run_drive(const Command& c);
    Outcome run_aim(const Command& c);
    Outcome run_route(const Command& c);
    void on_log(const std::string& line);
    void ensure_agent();

    engine::Runtime& rt_;
    GameHooks hooks_;
    std::ostream& out_;
    std::ostream& err_;
    RunnerOptions options_;
    std::uint64_t frame_limit_ = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t frames_ = 0;
    Stop stop_ = Stop::None;
    int sink_id_ = 0;
    std::mutex out_mutex_;
    std::ofstream log_file_;
    std::string watch_text_; // the text `until` waits for
    bool watch_seen_ = false;
    std::shared_ptr<Pending> pending_;
    std::function<void()> frame_hook_;
    std::function<std::string(const std::string&)> screenshot_hook_;
    std::function<void(float)> after_frame_;
};

} // namespace app
