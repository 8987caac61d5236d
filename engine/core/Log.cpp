// Sinks live in one list; the runtime is single-threaded but the download worker may log, so a mutex guards
// it.
#include "engine/core/Log.h"

#include <algorithm>
#include <mutex>

namespace engine {
namespace {
// Fans each log line out to the registered sinks, in the order they were added. Sinks are found by
// id, and ids only count up, so removing one leaves the others valid. LogCapture is a sink tied to
// an object's lifetime that stores lines for later searching.
struct Sinks {
    // Recursive, so a sink that logs from the same thread can lock again instead of deadlocking.
    std::recursive_mutex mutex;
    std::vector<std::pair<int, LogSink>> list;
    int next_id = 1;
};
Sinks& sinks() {
    static Sinks s;
    return s;
}
} // namespace

void log(std::string_view line) {
    Sinks& s = sinks();
    std::lock_guard lock(s.mutex);
    std::string text(line);
    for (auto& [id, sink] : s.list)
        sink(text);
}

int add_log_sink(LogSink sink) {
    Sinks& s = sinks();
    std::lock_guard lock(s.mutex);
    int id = s.next_id++;
    s.list.emplace_back(id, std::move(sink));
    return id;
}

void remove_log_sink(int id) {
    Sinks& s = sinks();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.list, [id](auto& e) { return e.first == id; });
}

// The sink holds this, so the destructor must remove it before lines_ is destroyed.
LogCapture::LogCapture() : id_(add_log_sink([this](const std::string& l) { lines_.push_back(l); })) {}
LogCapture::~LogCapture() {
    remove_log_sink(id_);
}

bool LogCapture::contains(std::string_view text) const {
    return count_containing(text) > 0;
}

int LogCapture::count(std::string_view text) const {
    return static_cast<int>(std::count(lines_.begin(), lines_.end(), text));
}

int LogCapture::count_containing(std::string_view text) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

} // namespace engine
