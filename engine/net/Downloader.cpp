// The libcurl worker behind Downloader: a multi handle runs several transfers at once on one thread, local
// files are read directly, and finished results wait in a queue until the main loop polls.
#include "engine/net/Downloader.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace engine {

namespace detail {

// Everything but `cancelled` belongs to the main thread; the worker only reads that flag.
struct DownloadState {
    std::string url;
    // Set once per request, by a refusal, by cancel or by poll; poll drops a result whose state is
    // already done, so a cancelled request keeps its error.
    bool done = false;
    std::string error;
    long status = 0;
    std::vector<std::uint8_t> body;
    mutable std::optional<std::string> text; // built from body on first use
    std::optional<Picture> image;
    // Atomic because the main thread sets it in cancel while the worker reads it in drop_cancelled
    // without holding the mutex.
    std::atomic<bool> cancelled{false};
};

} // namespace detail

namespace {

// The accessors return references, so an empty handle needs objects that outlive the call to refer
// to.
const std::string empty_text;
const std::vector<std::uint8_t> empty_bytes;
const std::string no_request_error = "no request";
constexpr const char* cancelled_error = "cancelled";
constexpr const char* unsupported_error = "unsupported address";
constexpr const char* too_large_error = "response too large";

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// Compares whole path components, not characters: with root /data/ads, the path /data/ads/1.png is
// inside and /data/ads2/1.png is not. `path` must already be normalised, since only the root is
// normalised here.
bool inside_root(const std::filesystem::path& path, const std::filesystem::path& root) {
    const std::filesystem::path r = root.lexically_normal();
    auto p_it = path.begin();
    for (auto r_it = r.begin(); r_it != r.end(); ++r_it, ++p_it) {
        if (r_it->empty() && std::next(r_it) == r.end()) break; // trailing separator of the root
        // A path that runs out first is shorter than the root and so lies above it.
        if (p_it == path.end() || *p_it != *r_it) return false;
    }
    return true;
}

// Rounds up and returns at least 1, because curl reads a timeout of 0 as "not set": 0.0004 s
// becomes 1 ms and 20 s becomes 20000. Values too big for a long are capped before the cast, which
// would otherwise be undefined.
long to_millis(double seconds, double fallback) {
    if (!(seconds > 0.0)) seconds = fallback; // also catches NaN
    const double ms = std::ceil(seconds * 1000.0);
    return ms >= static_cast<double>(LONG_MAX) ? LONG_MAX : std::max(1L, static_cast<long>(ms));
}

// Global set-up has to come before other curl calls and must not run twice at once, hence the once
// flag shared by every worker.
void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

// ---- DownloadHandle ----

const std::string& DownloadHandle::url() const {
    return state_ ? state_->url : empty_text;
}
// An empty handle counts as done, so a loop or sequence waiting on it ends instead of hanging.
bool DownloadHandle::done() const {
    return !state_ || state_->done;
}
bool DownloadHandle::ok() const {
    return state_ && state_->done && state_->error.empty();
}
const std::string& DownloadHandle::error() const {
    if (!state_) return no_request_error;
    return state_->error;
}
long DownloadHandle::status() const {
    return state_ ? state_->status : 0;
}
const std::vector<std::uint8_t>& DownloadHandle::bytes() const {
    return state_ ? state_->body : empty_bytes;
}
const std::string& DownloadHandle::text() const {
    if (!state_) return empty_text;
    // The string is built once and cached in the shared state, so copies of the handle reuse it. A
    // call while the request is pending caches an empty string, which poll discards when the body
    // arrives.
    if (!state_->text) state_->text.emplace(state_->body.begin(), state_->body.end());
    return *state_->text;
}
const Picture* DownloadHandle::image() const {
    return state_ && state_->image ? &*state_->image : nullptr;
}
// The handle changes at once, but the worker only sees the flag on its next pass. Until its result
// comes back through poll, the request still counts as outstanding.
void DownloadHandle::cancel() {
    if (!state_ || state_->done) return;
    state_->cancelled.store(true);
    state_->done = true;
    state_->error = cancelled_error;
}

// ---- the worker ----

namespace detail {

struct Job {
    std::shared_ptr<DownloadState> state;
    std::string url;
    DownloadOptions options;
    // Also selects the path in run(): a job with a file is read directly, one without goes to
    // curl.
    std::optional<std::filesystem::path> file; // set for file addresses
};

struct Result {
    std::shared_ptr<DownloadState> state;
    std::string error;
    long status = 0;
    std::vector<std::uint8_t> body;
    std::optional<Picture> image;
};

// Curl keeps raw pointers to this object and to its error buffer, so it lives behind a unique_ptr
// and must stay at one address until release() has run.
struct Transfer {
    Job job;
    CURL* easy = nullptr;
    std::vector<std::uint8_t> body;
    bool too_large = false;
    char error_buffer[CURL_ERROR_SIZE] = {};
};

// Runs all transfers on one thread and keeps one promise the Downloader's counting rests on: each
// submitted job yields exactly one Result, whether it finishes, fails, is cancelled or is cut off
// by stop().
class DownloadWorker {
  public:
    // At least one slot is forced, since with none no queued job would ever start. The thread
    // starts last because run() uses multi_ and the other members straight away.
    explicit DownloadWorker(int max_parallel) : max_parallel_(std::max(1, max_parallel)) {
        init_curl_once();
        multi_ = curl_multi_init();
        thread_ = std::thread([this] { run(); });
    }

    ~DownloadWorker() {
        // The thread must be joined before the multi handle it uses is freed.
        stop();
        if (multi_) curl_multi_cleanup(multi_);
    }

    // Ends the thread; whatever it still held is published as "cancelled".
    void stop() {
        {
            std::lock_guard lock(mutex_);
            // Makes a second call harmless: ~Downloader stops the worker and the destructor here
            // does so again.
            if (stop_ && !thread_.joinable()) return;
            stop_ = true;
        }
        wake();
        // Joined outside the lock, because the worker needs the mutex to see stop_ and to publish
        // what is left.
        if (thread_.joinable()) thread_.join();
    }

    // After stop() nothing runs the queue any more, so a late request is cancelled on the spot.
    void submit(Job job) {
        {
            std::lock_guard lock(mutex_);
            if (stop_) {
                results_.push_back(Result{job.state, cancelled_error});
                return;
            }
            incoming_.push_back(std::move(job));
        }
        wake();
    }

    std::vector<Result> take_results() {
        std::lock_guard lock(mutex_);
        // Swaps the whole list out, so the lock is held briefly and the caller works through the
        // results without blocking the worker.
        return std::exchange(results_, {});
    }

    // Counts results not yet taken, not those produced in total. Returns false when the time runs
    // out first; a count of 0 returns true at once, and a negative timeout checks without waiting.
    bool wait_for_results(std::size_t count, double timeout_seconds) {
        std::unique_lock lock(mutex_);
        const auto timeout = std::chrono::duration<double>(std::max(0.0, timeout_seconds));
        return results_cv_.wait_for(lock, timeout, [&] { return results_.size() >= count; });
    }

  private:
    // Each pass takes in new jobs, drops cancelled ones, fills free slots, lets curl move data,
    // publishes what finished and then sleeps. `queue` and `active` are local to this thread and
    // need no lock; only incoming_ is shared.
    void run() {
        std::deque<Job> queue;
        std::vector<std::unique_ptr<Transfer>> active;
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (stop_) break;
                while (!incoming_.empty()) {
                    queue.push_back(std::move(incoming_.front()));
                    incoming_.pop_front();
                }
            }
            // Done before slots are filled, so cancelled transfers free their places in this same
            // pass and cancelled jobs are not started.
            drop_cancelled(queue, active);
            while (!queue.empty() && static_cast<int>(active.size()) < max_parallel_) {
                Job job = std::move(queue.front());
                queue.pop_front();
                if (job.file) {
                    // A file is read to the end here and takes no transfer slot, so several can
                    // complete in one pass.
                    publish(read_file(std::move(job)));
                } else if (auto t = start_transfer(std::move(job))) {
                    active.push_back(std::move(t));
                }
            }
            if (!multi_) { // no curl: start_transfer failed every job; sleep until more come
                std::unique_lock lock(mutex_);
                wake_cv_.wait(lock, [&] { return stop_ || !incoming_.empty(); });
                continue;
            }
            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            int finished = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                auto it = std::find_if(active.begin(), active.end(),
                                       [&](const auto& t) { return t->easy == msg->easy_handle; });
                if (it == active.end()) continue;
                // Copied out now, because the message is no longer valid once release() removes
                // the handle.
                const CURLcode code = msg->data.result;
                std::unique_ptr<Transfer> t = std::move(*it);
                active.erase(it);
                // Must come before release(), as it still asks the easy handle for the response
                // status.
                publish(finish_transfer(*t, code));
                release(*t);
                ++finished;
            }
            if (finished > 0 && !queue.empty()) continue; // start the next ones without waiting
            // Short waits while transfers run so a cancel is noticed quickly; get() and stop wake it early.
            curl_multi_poll(multi_, nullptr, 0, active.empty() ? 1000 : 50, nullptr);
        }
        // Reached only through stop(). Everything still held is published as cancelled so that the
        // final poll can complete the handles.
        for (auto& t : active) {
            publish(Result{t->job.state, cancelled_error});
            release(*t);
        }
        std::deque<Job> rest;
        {
            std::lock_guard lock(mutex_);
            // Picks up jobs submitted after the last pass. No more can arrive, since submit()
            // refuses once stop_ is set. They are moved out first because publish() takes the same
            // mutex.
            rest.swap(incoming_);
        }
        for (auto& job : queue)
            publish(Result{job.state, cancelled_error});
        for (auto& job : rest)
            publish(Result{job.state, cancelled_error});
    }

    void drop_cancelled(std::deque<Job>& queue, std::vector<std::unique_ptr<Transfer>>& active) {
        for (auto it = queue.begin(); it != queue.end();) {
            if (it->state->cancelled.load()) {
                // A result is published even though the handle is already done, because poll
                // lowers the outstanding count only for results it receives.
                publish(Result{it->state, cancelled_error});
                it = queue.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = active.begin(); it != active.end();) {
            if ((*it)->job.state->cancelled.load()) {
                publish(Result{(*it)->job.state, cancelled_error});
                release(**it);
                it = active.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Curl calls this for each decoded piece of the body, during curl_multi_perform on the worker.
    // A body of exactly max_bytes passes: with a cap of 100 and 90 held, 10 more bytes fit and 11
    // end the transfer.
    static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t n = size * count;
        if (t->body.size() + n > t->job.options.max_bytes) {
            t->too_large = true;
            return 0; // aborts the transfer with a write error
        }
        t->body.insert(t->body.end(), data, data + n);
        return n;
    }

    // Returns null when the transfer could not start; its failure is then already published, so
    // the caller must not publish again.
    std::unique_ptr<Transfer> start_transfer(Job job) {
        auto t = std::make_unique<Transfer>();
        t->job = std::move(job);
        CURL* easy = multi_ ? curl_easy_init() : nullptr;
        if (!easy) {
            publish(Result{t->job.state, "cannot start download"});
            return nullptr;
        }
        t->easy = easy;
        const DownloadOptions& o = t->job.options;
        curl_easy_setopt(easy, CURLOPT_URL, t->job.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        // Keeps curl from using signals for timeouts, which is unsuitable off the main thread.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (o.low_speed_bytes > 0 && o.low_speed_seconds > 0.0) {
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, o.low_speed_bytes);
            // Curl takes whole seconds here, so 0.5 is rounded up to 1; cutting it to 0 would turn
            // the check off.
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                             std::max(1L, static_cast<long>(std::ceil(o.low_speed_seconds))));
        }
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                         to_millis(o.timeout_seconds, DownloadOptions{}.timeout_seconds));
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                         to_millis(o.connect_timeout_seconds, DownloadOptions{}.connect_timeout_seconds));
        // Curl's size type is signed 64-bit, so a larger cap is clamped rather than turning
        // negative. This limit can refuse a response by its announced length before the body
        // arrives; on_body counts the bytes actually decoded.
        const auto cap = std::min<std::uint64_t>(o.max_bytes, static_cast<std::uint64_t>(INT64_MAX));
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(cap));
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "SirenCity/1.0");
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &DownloadWorker::on_body);
        // Stays valid when the unique_ptr is moved into `active`, since the Transfer itself does
        // not move.
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->error_buffer);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
        if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
            publish(Result{t->job.state, "cannot start download"});
            // The handle never joined the multi handle, so it is freed directly instead of through
            // release().
            curl_easy_cleanup(easy);
            return nullptr;
        }
        return t;
    }

    Result finish_transfer(Transfer& t, CURLcode code) {
        Result r{t.job.state};
        // Checked first because an abort by on_body reaches here as a plain write error and would
        // otherwise be reported as such.
        if (t.too_large || code == CURLE_FILESIZE_EXCEEDED) {
            r.error = too_large_error;
            return r;
        }
        if (code != CURLE_OK) {
            // The buffer holds curl's detailed message when there is one; the general text for the
            // code fills in when it is empty.
            r.error = t.error_buffer[0] ? t.error_buffer : curl_easy_strerror(code);
            return r;
        }
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
        // No early return here, so the body of an error page still reaches the handle.
        if (r.status >= 400) r.error = "HTTP " + std::to_string(r.status);
        r.body = std::move(t.body);
        decode_if_asked(r, t.job.options);
        return r;
    }

    Result read_file(Job job) {
        Result r{job.state};
        std::error_code ec;
        const auto size = std::filesystem::file_size(*job.file, ec);
        if (ec || !std::filesystem::is_regular_file(*job.file, ec)) {
            r.error = "cannot read file";
            return r;
        }
        // Checked before the buffer is sized, so an oversized file costs no memory.
        if (size > job.options.max_bytes) {
            r.error = too_large_error;
            return r;
        }
        std::ifstream in(*job.file, std::ios::binary);
        r.body.resize(static_cast<std::size_t>(size));
        // Asks for exactly the size measured above; a file that has shrunk since then fails, and
        // the partial body is cleared. An empty file succeeds with an empty body.
        if (!in || !in.read(reinterpret_cast<char*>(r.body.data()), static_cast<std::streamsize>(size))) {
            r.body.clear();
            r.error = "cannot read file";
            return r;
        }
        decode_if_asked(r, job.options);
        return r;
    }

    // An HTTP error page may still carry a picture; it is decoded but the request stays failed.
    static void decode_if_asked(Result& r, const DownloadOptions& o) {
        if (!o.decode_image) return;
        std::string why;
        r.image = decode_image(r.body, o.max_image_width, o.max_image_height, &why);
        // An earlier error such as "HTTP 404" is kept, as it says more than the failed decode. The
        // body stays available either way.
        if (!r.image && r.error.empty()) r.error = "cannot decode image: " + why;
    }

    // The handle must leave the multi handle before it is cleaned up. Afterwards curl holds no
    // pointer to the Transfer, which may then be destroyed.
    void release(Transfer& t) {
        if (!t.easy) return;
        curl_multi_remove_handle(multi_, t.easy);
        curl_easy_cleanup(t.easy);
        t.easy = nullptr;
    }

    // The worker sleeps in curl_multi_poll, or on wake_cv_ when there is no multi handle, so both
    // are signalled. A curl wakeup sent while no poll is running makes the next one return at
    // once, so a job arriving just before the sleep is not left waiting.
    void wake() {
        if (multi_) curl_multi_wakeup(multi_);
        wake_cv_.notify_all();
    }

    // Takes the mutex itself, so callers must not hold it.
    void publish(Result r) {
        {
            std::lock_guard lock(mutex_);
            results_.push_back(std::move(r));
        }
        results_cv_.notify_all();
    }

    const int max_parallel_;
    CURLM* multi_ = nullptr;
    std::thread thread_;
    // Guards stop_, incoming_ and results_.
    std::mutex mutex_;
    std::condition_variable results_cv_;
    std::condition_variable wake_cv_; // only used when curl could not be set up
    bool stop_ = false;
    std::deque<Job> incoming_;
    std::vector<Result> results_;
};

} // namespace detail

// ---- Downloader ----

Downloader::Downloader(DownloaderConfig config)
    : worker_(std::make_unique<detail::DownloadWorker>(config.max_parallel)) {}

Downloader::~Downloader() {
    worker_->stop(); // joins; everything still queued or running comes back as "cancelled"
    // Delivers those last results, so handles that outlive the downloader still end up done.
    poll();
}

DownloadHandle Downloader::get(std::string url, DownloadOptions options) {
    auto state = std::make_shared<detail::DownloadState>();
    state->url = url;
    if (options.max_bytes == 0) options.max_bytes = DownloadOptions{}.max_bytes;
    // The address is read from the state's copy: the job's own is moved in below.
    const std::string& address = state->url;
    // A refused address is finished on the spot and never counted as outstanding, since no result
    // will come back for it.
    const bool web = starts_with_nocase(address, "http://") || starts_with_nocase(address, "https://");
    if (!web) {
        state->done = true;
        state->error = unsupported_error;
        return DownloadHandle(std::move(state));
    }
    ++outstanding_;
    worker_->submit(detail::Job{state, std::move(url), options, std::nullopt});
    return DownloadHandle(std::move(state));
}

DownloadHandle Downloader::read_file(const std::filesystem::path& path, DownloadOptions options) {
    auto state = std::make_shared<detail::DownloadState>();
    state->url = path.string();
    if (options.max_bytes == 0) options.max_bytes = DownloadOptions{}.max_bytes;
    const std::filesystem::path normal = path.lexically_normal();
    const bool climbs =
        std::any_of(normal.begin(), normal.end(), [](const auto& part) { return part == ".."; });
    // Normalising first resolves inner climbs, so /a/x/../b is judged, and later read, as /a/b.
    // Relative paths are refused.
    bool accepted = normal.is_absolute() && !climbs;
    if (accepted && !file_roots_.empty())
        accepted = std::any_of(file_roots_.begin(), file_roots_.end(),
                               [&](const auto& root) { return inside_root(normal, root); });
    if (!accepted) {
        state->done = true;
        state->error = unsupported_error;
        return DownloadHandle(std::move(state));
    }
    ++outstanding_;
    worker_->submit(detail::Job{state, state->url, options, normal});
    return DownloadHandle(std::move(state));
}

int Downloader::poll() {
    if (!worker_) return 0;
    std::vector<detail::Result> results = worker_->take_results();
    int delivered = 0;
    for (auto& r : results) {
        // Lowered before the check for a done state, so cancelled requests leave the count too,
        // though they are not part of the returned number.
        --outstanding_;
        detail::DownloadState& s = *r.state;
        if (s.done) continue; // cancelled on the main thread already
        s.done = true;
        s.error = std::move(r.error);
        s.status = r.status;
        s.body = std::move(r.body);
        s.text.reset();
        s.image = std::move(r.image);
        ++delivered;
    }
    return delivered;
}

bool Downloader::wait_all(double timeout_seconds) {
    // Works because results not yet taken are still part of outstanding_: the two numbers meet
    // exactly when no job is left on the worker.
    const bool all = worker_ && worker_->wait_for_results(outstanding_, timeout_seconds);
    poll();
    return all;
}

int Downloader::wait_some(double timeout_seconds) {
    // With nothing outstanding no result could arrive and the wait would use up the whole timeout.
    // The return value can be 0 even in time, if the result belonged to a cancelled request.
    if (worker_ && outstanding_ > 0) worker_->wait_for_results(1, timeout_seconds);
    return poll();
}

void Downloader::set_file_roots(std::vector<std::filesystem::path> roots) {
    for (auto& root : roots) {
        std::error_code ec;
        // read_file compares absolute paths, so a relative root would match none. It is resolved
        // against the current directory now, and later directory changes do not shift it.
        auto absolute = std::filesystem::absolute(root, ec);
        if (!ec) root = absolute;
    }
    file_roots_ = std::move(roots);
}

Downloader& downloader() {
    // Created on first use, which also starts its worker thread; its destructor joins that thread
    // at program exit.
    static Downloader instance;
    return instance;
}

} // namespace engine
