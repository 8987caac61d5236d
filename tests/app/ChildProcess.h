// Runs the built siren-city program with pipes on its standard streams, for the end-to-end tests.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Spawns a program with its three standard streams on pipes, feeds it input and collects what it
// prints. The constructor starts the child; read_until and finish then work through pump, which
// appends whatever has arrived to the public strings out and err and closes each stream at its
// end. Both outputs are drained together, so a child can't block on a full error pipe while the
// test waits for its normal output. The exit status is taken in finish, and a Child dropped before
// that is killed and reaped by the destructor.
extern char** environ;

namespace testproc {

// The program beside this test program's build folder: <build>/tests/test_app -> <build>/app/siren-city.
inline std::filesystem::path game_executable() {
    std::error_code ec;
    // A failed read gives an empty path, which turns the result into the relative path
    // app/siren-city.
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return self.parent_path().parent_path() / "app" / "siren-city";
}

class Child {
  public:
    explicit Child(const std::vector<std::string>& args, std::filesystem::path program = game_executable()) {
        int in[2], out[2], err[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // dup2 leaves close-on-exec off on the copy, so descriptors 0, 1 and 2 survive the exec.
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_adddup2(&fa, err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            posix_spawn_file_actions_addclose(&fa, fd);
        std::string exe = program.string();
        std::vector<std::string> all{exe};
        all.insert(all.end(), args.begin(), args.end());
        // These pointers lead into the strings of all, so all must be complete before the loop and
        // stay unchanged until the spawn.
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, exe.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        close(in[0]);
        // If the parent kept this write end or the one of err, the pipe would never report its end
        // and pump would go on returning true.
        close(out[1]);
        close(err[1]);
        in_ = in[1];
        out_ = out[0];
        err_ = err[0];
        // Writing to a child that has exited now fails with an error, which ends the loop in
        // write, instead of killing the test program.
        std::signal(SIGPIPE, SIG_IGN);
    }
    ~Child() {
        close_input();
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
        if (err_ >= 0) close(err_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    void write(const std::string& text) {
        std::size_t done = 0;
        while (in_ >= 0 && done < text.size()) {
            ssize_t n = ::write(in_, text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
    }
    void close_input() {
        if (in_ >= 0) close(in_);
        in_ = -1;
    }
    // Reads until the output holds `text` or the streams close; false when it never came. The deadline only
    // keeps a broken build from hanging the test run.
    bool read_until(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(60)) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (out.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // Only out is searched, though pump collects err too. The 100 ms cap on each poll lets
            // the deadline be checked while the child is silent.
            if (!pump(100)) return out.find(text) != std::string::npos;
        }
        return true;
    }
    // Closes the input, reads everything and returns the exit status (-1 when it did not exit normally).
    int finish(std::chrono::seconds limit = std::chrono::seconds(240)) {
        close_input();
        auto deadline = std::chrono::steady_clock::now() + limit;
        // On a timeout status_ is still -1, which makes the destructor kill the child.
        while (pump(100))
            if (std::chrono::steady_clock::now() > deadline) return -1;
        int status = 0;
        if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_)
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
    }

    std::string out, err;

  private:
    // One poll of both output pipes; false once both are closed.
    bool pump(int timeout_ms) {
        pollfd fds[2];
        int n = 0;
        if (out_ >= 0) fds[n++] = {out_, POLLIN, 0};
        if (err_ >= 0) fds[n++] = {err_, POLLIN, 0};
        if (n == 0) return false;
        // A signal during the poll counts as still open, so the caller simply polls again.
        if (poll(fds, n, timeout_ms) < 0) return errno == EINTR;
        for (int i = 0; i < n; ++i) {
            // The end of a pipe can arrive as POLLHUP without POLLIN; the read below then returns
            // 0 and the stream is closed.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            ssize_t got = read(fds[i].fd, buf, sizeof buf);
            bool is_out = fds[i].fd == out_;
            if (got > 0) {
                (is_out ? out : err).append(buf, static_cast<std::size_t>(got));
            } else {
                close(fds[i].fd);
                (is_out ? out_ : err_) = -1;
            }
        }
        return out_ >= 0 || err_ >= 0;
    }

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    int status_ = -1;
};

} // namespace testproc
