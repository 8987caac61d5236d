// The diagnostic log: one line per call, fanned out to sinks (stderr, a file, the headless runner, tests).
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

void log(std::string_view line);

// Calls f and turns anything it throws into a log line naming `what`: game code never stops the frame.
template <class F> void guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        log(std::string("fault in ") + what + ": " + e.what());
    } catch (...) {
        log(std::string("fault in ") + what);
    }
}

using LogSink = std::function<void(const std::string&)>;
// Adds a sink and returns its id. Sinks are called in the order they were added.
int add_log_sink(LogSink sink);
void remove_log_sink(int id);

// Collects every log line while it exists; tests read them back.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    int count(std::string_view text) const; // lines equal to text
    int count_containing(std::string_view text) const;
    void clear() { lines_.clear(); }

  private:
    std::vector<std::string> lines_;
    int id_;
};

} // namespace engine
