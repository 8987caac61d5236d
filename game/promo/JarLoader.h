// The bridge to the host's package lister: which of the maker's apps are installed, the display density and
// short notifications. Every operation is static; the first use prepares the bridge.
#pragma once

#include "engine/core/Behaviour.h"

#include <string>

namespace engine {
class HostActivity;
class PackageLister;
} // namespace engine

namespace game {

class JarLoader : public engine::Behaviour {
  public:
    static inline bool LoggingEnabled = false;
    static inline bool ScriptReady = false;
    static inline engine::HostActivity* ActivityContext = nullptr;
    static inline engine::PackageLister* JavaClass = nullptr;

    void awake() override;

    static std::string GetPackageList(const std::string& searchString);
    static int GetDensity();
    static void DisplayToastMessage(const std::string& inString);
    static void CancelToastMessage();

    // Forgets the bridge, as a new process would start (tests).
    static void reset_for_tests();

  private:
    static void GetInstance();
    static void DebugLog(const std::string& Message);
};

} // namespace game
