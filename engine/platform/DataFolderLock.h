// One running game per data folder: an advisory lock on a file beside the store, held while the game runs,
// so a second game on the same folder cannot overwrite the first one's progress.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

class DataFolderLock {
  public:
    enum class State {
        held,    // this process holds the folder
        taken,   // another running game holds it
        none,    // no lock could be made (a folder we cannot write); the game runs without one
        blocked, // something other than a plain file stands in the lock's place; the game must not start
    };

    // Creates the folder when needed and tries to take its lock without waiting.
    explicit DataFolderLock(const std::filesystem::path& data_dir);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    State state() const { return state_; }
    // Why no lock was made, for states none and blocked.
    const std::string& why() const { return why_; }

    static constexpr const char* kFileName = "siren-city.lock";

  private:
    int fd_ = -1;
    State state_ = State::none;
    std::string why_;
};

} // namespace engine
