// The headless runner's frame stepping and commands. Nothing here reads the wall clock: time is frames
// times the fixed frame time, so the same script and seed print the same lines.
#include "app/runner/HeadlessRunner.h"

#include "app/runner/Dump.h"
#include "engine/core/Runtime.h"
#include "engine/platform/AppServices.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/Ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>
#include <vector>

namespace app {

// Steps the runtime one frame at a time and turns script lines into work on it. A line goes from
// run_script through run_line to execute, and the text that execute returns decides between
// "#done" and "#error". Frames run only through step, which counts them and records in stop_ why
// the run ended; once stop_ is set, no further frame runs. Work that has to happen inside a frame
// waits in this shared list, which an agent object in the persistent scene empties at its update.
// Whoever queues work also clears the list after the step, so a refused frame leaves nothing
// behind.
struct HeadlessRunner::Pending {
    std::vector<std::function<void()>> actions;
    engine::Ref<engine::GameObject> agent;
};

namespace {

// Lives in the persistent scene and runs the runner's presses as the first update of a frame, so a button
// that loads a scene does so mid-frame, as a tap would, and never while the runner walks the scene.
class RunnerAgent final : public engine::Behaviour {
  public:
    // The agent shares ownership of the list, so the list stays valid even if the agent outlives
    // the runner.
    explicit RunnerAgent(std::shared_ptr<HeadlessRunner::Pending> pending) : pending_(std::move(pending)) {}
    void update() override {
        // The list is moved out before anything runs, so an action that queues more work adds to
        // the next frame's list and not to the vector being looped over. The clear is there
        // because a moved-from vector has no guaranteed contents.
        auto actions = std::move(pending_->actions);
        pending_->actions.clear();
        for (auto& a : actions)
            runtime().guarded("headless command", a);
    }

  private:
    std::shared_ptr<HeadlessRunner::Pending> pending_;
};

constexpr const char* kAgentName = "HeadlessRunner";

// Frame time over frame length, snapped to a whole number when float rounding is all that separates them
// (1 s at 1/60 s is 60 frames, not 59.99999).
double frame_ratio(double seconds, float dt) {
    // With dt as the float nearest 1/60, 1 s gives about 59.999997, which is within 1e-5 * 60 =
    // 0.0006 of 60 and becomes 60. 0.025 s gives about 1.5, too far from a whole number, and stays
    // a fraction for the caller to round up or down.
    double x = seconds / static_cast<double>(dt);
    double whole = std::round(x);
    return std::fabs(x - whole) <= 1e-5 * std::max(1.0, whole) ? whole : x;
}

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// Interactable itself and through every enabled group above it, as a tap requires.
bool usable(const engine::Selectable& s) {
    // The walk starts at the control's own object, so a group beside the control counts as well as
    // those on its parents. A disabled group blocks nothing.
    if (!s.interactable) return false;
    for (const engine::Transform* t = &s.transform(); t; t = t->parent())
        for (engine::UiGroup* g : t->game_object().get_components<engine::UiGroup>())
            if (g->enabled() && !g->interactable) return false;
    return true;
}

} // namespace

// A time limit is rounded down to whole frames: 0.03 s at 1/60 s is 1.8, so one frame may run. A
// limit of 0 leaves frame_limit_ at its maximum, which means no limit in practice.
HeadlessRunner::HeadlessRunner(engine::Runtime& rt, GameHooks hooks, std::ostream& out, std::ostream& err,
                               RunnerOptions options)
    : rt_(rt), hooks_(std::move(hooks)), out_(out), err_(err), options_(options),
      pending_(std::make_shared<Pending>()) {
    // The comparison is negated so that NaN is replaced by the default as well as zero and
    // negative values.
    if (!(options_.dt > 0.0f)) options_.dt = 1.0f / 60.0f;
    // The command line refuses longer runs; a caller passing more gets the largest count instead of overflow.
    if (options_.max_seconds > 0.0)
        frame_limit_ = static_cast<std::uint64_t>(std::min(
            std::floor(frame_ratio(options_.max_seconds, options_.dt)), static_cast<double>(kMaxFrameCount)));
    // The sink captures this runner, so the destructor has to remove it by the id kept here.
    sink_id_ = engine::add_log_sink([this](const std::string& line) { on_log(line); });
    // Keyboard and gamepad focus on the panel on top, before any behaviour sees this frame's keys.
    rt_.add_frame_service([&rt = rt_] { engine::ui::navigator().frame(rt); });
    ensure_agent();
}

// The log sink goes first, so nothing logged while the agent is destroyed reaches a runner that is
// being torn down. The agent may already be gone, hence the null check. The frame service from the
// constructor captures the runtime itself, not this runner, so it holds no pointer into the dead
// object.
HeadlessRunner::~HeadlessRunner() {
    engine::remove_log_sink(sink_id_);
    if (engine::GameObject* agent = pending_->agent.get()) agent->scene().destroy(*agent);
}

namespace {

// "siren-city.log" → "siren-city.N.log": earlier logs keep their ending, so a log viewer still opens them.
std::filesystem::path earlier_log(const std::filesystem::path& file, int n) {
    std::filesystem::path p = file;
    p.replace_filename(file.stem().string() + "." + std::to_string(n) + file.extension().string());
    return p;
}

// Each run starts a fresh log; the last few runs' logs are kept beside it, the oldest dropped.
void rotate_logs(const std::filesystem::path& file) {
    // The error codes keep these calls from throwing. Missing earlier logs are normal in the first
    // few runs, so a failed remove or rename is simply passed over.
    std::error_code ec;
    // An absent or empty log takes no slot, so it does not push a useful older log out.
    if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) == 0) return;
    // The order frees each name before it is needed: with three logs kept, 3 is deleted, 2 becomes
    // 3, 1 becomes 2, and last the current file becomes 1. Counting upwards would overwrite 2 with
    // 1 before 2 had moved.
    std::filesystem::remove(earlier_log(file, HeadlessRunner::kEarlierLogs), ec);
    for (int n = HeadlessRunner::kEarlierLogs - 1; n >= 1; --n)
        std::filesystem::rename(earlier_log(file, n), earlier_log(file, n + 1), ec);
    std::filesystem::rename(file, earlier_log(file, 1), ec);
}

} // namespace

bool HeadlessRunner::set_log_file(const std::filesystem::path& file) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // The lock is held until the new file is open, so a log line from another thread never meets a
    // half-switched stream.
    std::lock_guard lock(out_mutex_);
    // The file may be the one already open, so it is closed before it is renamed. Closing a stream
    // that was not open sets its fail bit, which clear resets.
    log_file_.close();
    log_file_.clear();
    rotate_logs(file);
    log_file_.open(file, std::ios::trunc);
    if (!log_file_) {
        err_ << "siren-city: cannot write the log file " << file.string() << "\n" << std::flush;
        return false;
    }
    return true;
}

void HeadlessRunner::print(std::string_view line) {
    std::lock_guard lock(out_mutex_);
    out_ << line << '\n' << std::flush;
}

void HeadlessRunner::on_log(const std::string& line) {
    // One log call is one output line, whatever it holds.
    std::string text = line;
    // Readers of the output can rely on one entry per line, so "a\nb" is written as "a b".
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    char head[64];
    std::snprintf(head, sizeof head, "[%.3f %llu] ", rt_.time().time,
                  static_cast<unsigned long long>(rt_.time().frame_count));
    // This mutex guards the output stream, the log file and the two watch fields together, because
    // log lines can come from other threads.
    std::lock_guard lock(out_mutex_);
    if (options_.echo_log) out_ << head << text << '\n' << std::flush;
    if (log_file_.is_open()) log_file_ << head << text << '\n' << std::flush;
    // The search uses the line as logged, without the time stamp and with its line breaks, and it
    // works even when echo is off and no log file is open.
    if (!watch_text_.empty() && line.find(watch_text_) != std::string::npos) watch_seen_ = true;
}

void HeadlessRunner::ensure_agent() {
    // The reference turns null once the agent has been destroyed. A new agent then gets the same
    // list, so work already queued is kept.
    if (pending_->agent) return;
    engine::GameObject& g = rt_.persistent_scene().create(kAgentName);
    g.add_component<RunnerAgent>(pending_);
    pending_->agent = engine::Ref<engine::GameObject>(&g);
}

bool HeadlessRunner::step(float dt) {
    // A stop is final: later calls return here without running a frame or changing the reason.
    if (stop_ != Stop::None) return false;
    // The limit is tested before the frame, so with a limit of 60 the 60th call still succeeds and
    // only a 61st sets TimeLimit. A script that uses its time exactly does not fail.
    if (frames_ >= frame_limit_) {
        stop_ = Stop::TimeLimit;
        return false;
    }
    rt_.frame(dt > 0.0f ? dt : options_.dt);
    ++frames_;
    if (frame_hook_) rt_.guarded("frame hook", frame_hook_);
    if (after_frame_) after_frame_(rt_.time().unscaled_delta_time);
    // Quit is tested after both hooks, so the frame in which the game quits is still drawn and
    // heard. The result is false although that frame ran.
    if (engine::app_services().quit_requested()) {
        stop_ = Stop::Quit;
        return false;
    }
    return true;
}

bool HeadlessRunner::step_input(const FrameInput& input, float dt) {
    queue_frame_input(rt_.input(), input);
    if (input.taps.empty()) return step(dt);
    ensure_agent();
    // The taps are copied into the action, which therefore does not depend on the caller's frame.
    std::vector<engine::Vec2> taps = input.taps;
    pending_->actions.push_back([taps] {
        for (engine::Vec2 p : taps)
            engine::ui::tap(p);
    });
    const bool ran = step(dt);
    // If the time limit refused the frame, the agent never took the taps, and they must not fire
    // later.
    pending_->actions.clear();
    return ran;
}

HeadlessRunner::Outcome HeadlessRunner::act_in_frame(std::function<Outcome()> action) {
    ensure_agent();
    // This text is what the caller gets if the frame is refused or the action never delivers a
    // result. The result is shared between this call and the queued action.
    auto result = std::make_shared<Outcome>("the command did not run");
    pending_->actions.push_back([result, action = std::move(action)] { *result = action(); });
    step();
    pending_->actions.clear(); // a frame refused by the time limit must not run it later
    return *result;
}

HeadlessRunner::Outcome HeadlessRunner::locate_control(const std::string& name,
                                                       engine::Selectable*& control) const {
    control = engine::ui::find_control(name);
    if (control) return usable(*control) ? Outcome() : quoted(name) + " is not interactable";
    // From here on the lookup only finds the reason for the failure: no such object, an inactive
    // one, or an active one without a usable kind of control.
    engine::GameObject* any = rt_.find_any(name);
    if (!any) return "no object named " + quoted(name);
    if (!any->active_in_hierarchy()) return quoted(name) + " is not active";
    return quoted(name) + " has no live button, toggle or slider";
}

namespace {

enum class LineRead { line, end, too_long };

// One script line, read no further than the cap: a file without line ends (/dev/zero) must not grow the
// runner without bound.
LineRead read_capped_line(std::istream& in, std::string& line) {
    line.clear();
    // Reading straight from the buffer leaves the stream's own state flags untouched. A stream
    // without a buffer counts as ended.
    std::streambuf* buf = in.rdbuf();
    if (!buf) return LineRead::end;
    for (;;) {
        const int c = buf->sbumpc();
        // A last line without a line end is still delivered; the next call then finds nothing and
        // reports the end.
        if (c == std::char_traits<char>::eof()) return line.empty() ? LineRead::end : LineRead::line;
        if (c == '\n') return LineRead::line;
        // The test comes after the line-end check and before the append, so exactly 65536 bytes
        // followed by a line end are accepted, and one byte more is too long.
        if (line.size() >= HeadlessRunner::kMaxLineBytes) return LineRead::too_long;
        line.push_back(static_cast<char>(c));
    }
}

} // namespace

int HeadlessRunner::run_script(std::istream& script) {
    std::string line;
    int number = 0;
    for (;;) {
        const LineRead read = read_capped_line(script, line);
        if (read == LineRead::end) break;
        // Blank and comment lines are counted too, so the numbers in the output match the lines of
        // the script.
        ++number;
        if (read == LineRead::too_long) {
            print("#error " + std::to_string(number) + " line longer than 64 KiB");
            return 1;
        }
        switch (run_line(line, number)) {
        case LineResult::Skipped:
        case LineResult::Done:
            break;
        case LineResult::Failed:
            return 1;
        case LineResult::TimeLimit:
            err_ << "siren-city: time limit of " << options_.max_seconds << " s reached at line " << number
                 << "\n"
                 << std::flush;
            return 1;
        case LineResult::Quit:
            err_ << "siren-city: the game quit at line " << number << "\n" << std::flush;
            return 0;
        }
    }
    return 0;
}

HeadlessRunner::LineResult HeadlessRunner::run_line(std::string_view text, int line_number) {
    ParsedLine parsed = parse_line(text);
    const std::string n = std::to_string(line_number);
    if (!parsed.ok()) {
        print("#error " + n + " " + parsed.error);
        return LineResult::Failed;
    }
    // Skipped lines come before the quit check, so comments after the command that quit the game
    // are not errors.
    if (!parsed.command) return LineResult::Skipped;
    if (stop_ == Stop::Quit) {
        print("#error " + n + " the game has quit");
        return LineResult::Failed;
    }
    Outcome error;
    rt_.guarded("headless command", [&] { error = execute(*parsed.command); });
    // The time limit is tested before the command's own error, because a refused frame also leaves
    // texts such as "the command did not run" that would hide the real cause.
    if (stop_ == Stop::TimeLimit) {
        print("#error " + n + " time limit");
        return LineResult::TimeLimit;
    }
    // An error from a command during which the game quit is dropped: the line counts as done and
    // the caller learns of the quit from the result.
    if (!error.empty() && stop_ != Stop::Quit) {
        print("#error " + n + " " + error);
        return LineResult::Failed;
    }
    print("#done " + n);
    return stop_ == Stop::Quit ? LineResult::Quit : LineResult::Done;
}

int HeadlessRunner::run_scene(int build_index) {
    if (!rt_.has_scene(build_index)) {
        err_ << "siren-city: no scene " << build_index << " to run\n" << std::flush;
        return 1;
    }
    rt_.load_scene(build_index);
    // Without a time limit this loop ends only when the game quits.
    while (step()) {
    }
    return 0;
}

HeadlessRunner::Outcome HeadlessRunner::frames_within_limit(double seconds, std::uint64_t& frames) const {
    // Waits are rounded up so that at least the requested time passes: 0.02 s at 1/60 s is 1.2, so
    // two frames. Zero or less needs no frame.
    const double ratio = seconds > 0.0 ? std::ceil(frame_ratio(seconds, options_.dt)) : 0.0;
    // This must come before the cast below, since converting a double outside the integer's range
    // is undefined. Infinity is refused here too. On an error `frames` is left as it was.
    if (!(ratio <= static_cast<double>(kMaxFrameCount))) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "%g s is beyond the runner's limit of %llu frames (%.6g s at %g s a frame)", seconds,
                      static_cast<unsigned long long>(kMaxFrameCount),
                      static_cast<double>(kMaxFrameCount) * options_.dt, static_cast<double>(options_.dt));
        return text;
    }
    frames = static_cast<std::uint64_t>(ratio);
    return {};
}

HeadlessRunner::Outcome HeadlessRunner::execute(const Command& c) {
    using K = Command::Kind;
    switch (c.kind) {
    case K::Scene:
        if (!rt_.has_scene(c.count)) return "no scene " + std::to_string(c.count);
        rt_.load_scene(c.count);
        step();
        return {};
    case K::Frames:
        // The count is tested before step, so no extra frame is asked for at the end; an extra
        // call could hit the time limit after the command had finished its work. The loops below
        // keep the same order.
        for (int i = 0; i < c.count && step(); ++i) {
        }
        return {};
    case K::Wait: {
        std::uint64_t n = 0;
        if (Outcome e = frames_within_limit(c.seconds, n); !e.empty()) return "wait of " + e;
        for (std::uint64_t i = 0; i < n && step(); ++i) {
        }
        return {};
    }
    case K::Until: {
        std::uint64_t n = 0;
        if (Outcome e = frames_within_limit(c.seconds, n); !e.empty()) return "until's limit of " + e;
        {
            // The watch starts before the first frame and clears the old flag, so only lines
            // logged from now on count.
            std::lock_guard lock(out_mutex_);
            watch_text_ = c.name;
            watch_seen_ = false;
        }
        bool seen = false;
        for (std::uint64_t i = 0; i < n && !seen && step(); ++i) {
            std::lock_guard lock(out_mutex_);
            seen = watch_seen_;
        }
        std::lock_guard lock(out_mutex_);
        watch_text_.clear();
        // A stop returns no error here because run_line reads stop_ and reports it itself.
        if (seen || stop_ != Stop::None) return {};
        char secs[32];
        std::snprintf(secs, sizeof secs, "%g", c.seconds);
        return "no log line containing " + quoted(c.name) + " within " + secs + " s";
    }
    case K::Press:
    case K::Toggle:
    case K::Slider: {
        engine::Selectable* found = nullptr;
        if (Outcome e = locate_control(c.name, found); !e.empty()) return e;
        // The kind is checked before anything is queued, which is what makes the static casts
        // inside the action valid.
        if (c.kind == K::Toggle && !dynamic_cast<engine::Toggle*>(found))
            return quoted(c.name) + " is not a toggle";
        if (c.kind == K::Slider && !dynamic_cast<engine::Slider*>(found))
            return quoted(c.name) + " is not a slider";
        // The action runs in the agent's update, and the control may be destroyed before then. A
        // reference that can turn null is kept instead of the bare pointer.
        engine::Ref<engine::Selectable> control(found);
        return act_in_frame([control, c]() -> Outcome {
            engine::Selectable* s = control.get();
            if (!s || !s->is_live()) return quoted(c.name) + " went away before it was pressed";
            if (c.kind == K::Toggle)
                static_cast<engine::Toggle*>(s)->set_is_on(c.on);
            else if (c.kind == K::Slider)
                static_cast<engine::Slider*>(s)->set_value(c.value);
            else
                s->press();
            return {};
        });
    }
    case K::Key:
        rt_.input().queue_key_tap(c.key);
        step();
        return {};
    case K::Touch: {
        engine::Touch t;
        t.finger_id = c.count;
        t.position = c.point;
        t.phase = c.phase;
        rt_.input().queue_touch(t);
        step();
        return {};
    }
    case K::Drive:
        return run_drive(c);
    case K::Goto:
        return run_goto(c);
    case K::Spray: {
        if (!hooks_.spray) return "spraying is not available in this build";
        auto spray = hooks_.spray;
        const bool on = c.on;
        return act_in_frame([spray, on] { return spray(on); });
    }
    case K::Aim:
        return run_aim(c);
    case K::Cruise: {
        if (!hooks_.cruise) return "cruising is not available in this build";
        auto cruise = hooks_.cruise;
        const bool on = c.on;
        return act_in_frame([cruise, on] { return cruise(on); });
    }
    case K::Route:
        return run_route(c);
    case K::Input:
        // The result is ignored because run_line learns of a stop from stop_.
        step_input(c.input);
        return {};
    case K::Screenshot:
        if (!screenshot_hook_) return "screenshot needs --render (and --headless)";
        return screenshot_hook_(c.name);
    case K::DumpStore:
        print(json_line(dump_store(rt_.store())));
        return {};
    case K::DumpObject: {
        engine::GameObject* g = rt_.find(c.name);
        if (!g) g = rt_.find_any(c.name);
        if (!g) return "no object named " + quoted(c.name);
        print(json_line(dump_object(*g)));
        return {};
    }
    case K::DumpPanels:
        print(json_line(dump_panels()));
        return {};
    case K::DumpStats: {
        // Without a traffic hook the figures keep their defaults and the dump is still printed.
        TrafficFigures traffic;
        if (hooks_.traffic_load) {
            GameHooks::TrafficLoad load = hooks_.traffic_load();
            traffic = {load.vehicles, load.failed_spawns};
        }
        print(json_line(dump_stats(rt_, traffic)));
        return {};
    }
    case K::DumpPromo:
        print(json_line(dump_promo()));
        return {};
    }
    return "unhandled command";
}

HeadlessRunner::Outcome HeadlessRunner::run_aim(const Command& c) {
    if (!hooks_.aim) return "aiming is not available in this build";
    engine::Ref<engine::GameObject> target;
    // Switching aim off needs no target, so the name is not looked up.
    if (c.on) {
        engine::GameObject* g = rt_.find(c.name);
        if (!g) g = rt_.find_any(c.name);
        if (!g) return "no object named " + quoted(c.name);
        target = g;
    }
    auto aim = hooks_.aim;
    const bool on = c.on;
    const std::string name = c.name;
    return act_in_frame([aim, target, on, name]() -> Outcome {
        if (!on) return aim(nullptr);
        engine::GameObject* g = target.get();
        // The null check is more than a guard: passing null to the hook means stop aiming, so a
        // vanished target would otherwise count as success.
        if (!g) return quoted(name) + " went away before it was aimed at";
        return aim(g);
    });
}

HeadlessRunner::Outcome HeadlessRunner::run_route(const Command& c) {
    if (!hooks_.route || !hooks_.route_arrived) return "driving by road is not available in this build";
    engine::GameObject* g = rt_.find(c.name);
    if (!g) g = rt_.find_any(c.name);
    if (!g) return "no object named " + quoted(c.name);
    std::uint64_t limit = 0;
    // The limit is checked before the drive starts, so a refused command leaves the vehicle as it
    // was.
    if (Outcome e = frames_within_limit(c.seconds, limit); !e.empty()) return "route's limit of " + e;
    engine::Ref<engine::GameObject> target(g);
    auto route = hooks_.route;
    const std::string name = c.name;
    if (Outcome e = act_in_frame([route, target, name]() -> Outcome {
            engine::GameObject* t = target.get();
            return t ? route(*t) : quoted(name) + " went away";
        });
        !e.empty())
        return e;
    // A panel or an advert that freezes the game stops the drive: the script closes it and routes again.
    constexpr int kFrozenFrames = 30;
    // Only an unbroken run of 30 frames with time stopped counts, half a second at 1/60 s. One
    // moving frame resets the count, so short pauses pass.
    int frozen = 0;
    for (std::uint64_t i = 0; i < limit && !hooks_.route_arrived(); ++i) {
        if (!step()) return {};
        frozen = rt_.time().time_scale > 0.0f ? 0 : frozen + 1;
        if (frozen >= kFrozenFrames)
            return "the game froze on the way to " + quoted(c.name) + " (a panel or an advert is up)";
    }
    // Arrival is asked once more because it may have happened in the very last frame allowed.
    if (hooks_.route_arrived()) return {};
    char secs[32];
    std::snprintf(secs, sizeof secs, "%g", c.seconds);
    return "did not reach " + quoted(c.name) + " by road within " + secs + " s";
}

HeadlessRunner::Outcome HeadlessRunner::run_drive(const Command& c) {
    if (!hooks_.current_vehicle || !hooks_.drive) return "driving is not available in this build";
    // Fixed inputs take over from lane driving.
    if (hooks_.cruise) hooks_.cruise(false);
    if (hooks_.on_foot && hooks_.on_foot()) return "the player is on foot";
    engine::GameObject* vehicle = hooks_.current_vehicle();
    if (!vehicle) return "no current vehicle";
    // This command runs no frame. The inputs are handed over between frames and act in the frames
    // that later commands run.
    if (!hooks_.drive(*vehicle, c.throttle, c.steer, c.brake))
        return quoted(vehicle->name()) + " cannot be driven";
    return {};
}

HeadlessRunner::Outcome HeadlessRunner::run_goto(const Command& c) {
    if (!hooks_.place) return "placing is not available in this build";
    engine::GameObject* target = rt_.find(c.name);
    if (!target) target = rt_.find_any(c.name);
    if (!target) return "no object named " + quoted(c.name);
    const bool on_foot = hooks_.on_foot && hooks_.on_foot();
    engine::GameObject* body = nullptr;
    if (on_foot) {
        body = hooks_.walker ? hooks_.walker() : nullptr;
        if (!body) return "no walker";
    } else {
        body = hooks_.current_vehicle ? hooks_.current_vehicle() : nullptr;
        if (!body) return "no current vehicle";
    }
    // The spot is measured from the target, so the body cannot serve as its own reference.
    if (body == target) return "cannot go to " + quoted(c.name) + " itself";

    // The spot in front of the target along its own forward; where the scene has roads, the road point at
    // that distance nearest to it (never inside a building), at the body's resting height, facing the target.
    // Without roads the body keeps its height.
    const engine::Vec3 centre = target->transform().position();
    const engine::Vec3 ahead = engine::ground_direction(target->transform().forward());
    // With the target at (10, 2, 5), ahead (0, 0, 1) and a distance of 8, this gives (10, 2, 13);
    // the height 2 is then replaced by the body's own. The result is also the preferred point
    // handed to the road lookup, and it stands if that finds nothing.
    engine::Vec3 position = centre + ahead * c.value;
    position.y = body->transform().position().y;
    if (hooks_.road_point)
        if (auto p = hooks_.road_point(*body, centre, c.value, position)) position = *p;
    engine::Vec3 look = centre - position;
    look.y = 0.0f;
    // At a distance of 0 the body stands on the target's centre and there is no direction to look
    // in. It then faces against the target's forward, as it would from any spot in front.
    const float yaw = glm::length(look) > 1e-4f ? engine::yaw_of(look) : engine::yaw_of(-ahead);
    // Lane driving is switched off before the move, so it does not go on steering the body from
    // its new place.
    if (hooks_.cruise) hooks_.cruise(false);
    hooks_.place(*body, position, yaw);
    return {};
}

} // namespace app
