// The temporary name carries the process id and a counter, so two writers of one target never share it.
#include "engine/platform/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {
std::atomic<unsigned> g_counter{0};

std::string reason(int err) {
    return std::strerror(err);
}
} // namespace

AtomicFile::~AtomicFile() {
    abandon();
}

// Keeps only the first failure, since later ones usually follow from it. The stored text is also
// what failed() tests, so one failure stops further writes, seeks and the rename until open()
// clears it. Returning false lets callers write return fail(...).
bool AtomicFile::fail(const std::string& what) {
    if (error_.empty()) error_ = target_.string() + ": " + what;
    return false;
}

bool AtomicFile::open(const std::filesystem::path& target) {
    abandon();
    error_.clear();
    target_ = target;
    if (target.empty()) return fail("no file name");
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return fail(S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file");
    std::filesystem::path dir = target.parent_path();
    // A bare name such as "a.png" has no parent path, so the current folder is used.
    if (dir.empty()) dir = ".";
    if (::stat(dir.c_str(), &st) != 0)
        return fail("cannot write into " + dir.string() + ": " + reason(errno));
    if (!S_ISDIR(st.st_mode)) return fail(dir.string() + " is not a folder");
    // Built by appending: GCC 12 at -O3 warns falsely about a chain of string additions here.
    std::string name = ".";
    name.append(target.filename().string());
    name.append(".tmp-");
    name.append(std::to_string(::getpid()));
    name.push_back('-');
    name.append(std::to_string(g_counter++));
    // Staying in the target's folder keeps both names on one filesystem in the usual case, which
    // rename needs. Process 42 with counter 0 turns shots/a.png into shots/.a.png.tmp-42-0.
    temp_ = dir / name;
    const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Forgetting the name keeps abandon() from unlinking a file this object did not create.
        temp_.clear();
        return fail("cannot create a file in " + dir.string() + ": " + reason(errno));
    }
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        // Saved first, because close and unlink may overwrite errno.
        const int e = errno;
        ::close(fd);
        ::unlink(temp_.c_str());
        temp_.clear();
        return fail(reason(e));
    }
    return true;
}

bool AtomicFile::write(const void* data, std::size_t size) {
    if (!file_) return fail("not open");
    if (failed()) return false;
    // Data may still sit in the stdio buffer after this succeeds, so a full disk can first show up
    // at the flush in commit().
    if (size > 0 && std::fwrite(data, 1, size, file_) != size) return fail("write failed: " + reason(errno));
    return true;
}

bool AtomicFile::seek(long offset) {
    if (!file_) return fail("not open");
    if (failed()) return false;
    if (std::fseek(file_, offset, SEEK_SET) != 0) return fail("seek failed: " + reason(errno));
    return true;
}

bool AtomicFile::commit() {
    if (!file_) return fail("not open");
    if (failed()) {
        abandon();
        return false;
    }
    bool ok = true;
    // Flushing hands the buffer to the kernel and fsync hands it to the disk. Both come before the
    // rename, so the real name never points at data that was not yet synced.
    if (std::fflush(file_) != 0) ok = fail("write failed: " + reason(errno));
    if (ok && ::fsync(::fileno(file_)) != 0) ok = fail("sync failed: " + reason(errno));
    // Closed even after a failure, since fclose releases the stream whatever it returns.
    if (std::fclose(file_) != 0 && ok) ok = fail("close failed: " + reason(errno));
    file_ = nullptr;
    if (ok && ::rename(temp_.c_str(), target_.c_str()) != 0) ok = fail("rename failed: " + reason(errno));
    if (!ok) ::unlink(temp_.c_str());
    temp_.clear();
    return ok;
}

// Can be repeated: after a commit or an earlier call both members are empty and nothing happens.
// It leaves error_ alone, so a failed commit() can still be explained.
void AtomicFile::abandon() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool write_file_atomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                           std::string* error) {
    AtomicFile f;
    const bool ok = f.open(target) && f.write(bytes.data(), bytes.size()) && f.commit();
    if (!ok && error) *error = f.error();
    return ok;
}

} // namespace engine
