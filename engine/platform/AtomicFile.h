// Files the game writes (screenshots, recordings, sound renders, caches): written under a temporary name in
// the target's folder, every write and the close checked, then renamed into place, so a full disk or a crash
// never leaves a half-written file under the real name and a failure is never reported as success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class AtomicFile {
  public:
    AtomicFile() = default;
    ~AtomicFile(); // an uncommitted file is removed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Opens a temporary file beside the target. False (with error()) when the folder is missing, is not a
    // folder or cannot be written, or when the target names a folder or a device.
    bool open(const std::filesystem::path& target);
    bool write(const void* data, std::size_t size);
    bool write(std::string_view text) { return write(text.data(), text.size()); }
    // Moves the write position (for headers patched at the end, as WAV sizes are).
    bool seek(long offset);
    // Flushes, syncs and closes the temporary file, then renames it over the target. After a failure of any
    // earlier write this fails too, and the target is left as it was.
    bool commit();
    // Drops the temporary file; the target is left as it was.
    void abandon();

    bool is_open() const { return file_ != nullptr; }
    bool failed() const { return !error_.empty(); }
    // The first failure, as "PATH: reason".
    const std::string& error() const { return error_; }
    const std::filesystem::path& target() const { return target_; }

  private:
    bool fail(const std::string& what);

    std::FILE* file_ = nullptr;
    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::string error_;
};

// Writes a whole file through AtomicFile. On failure returns false and, when error is given, says why.
bool write_file_atomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                           std::string* error = nullptr);

} // namespace engine
