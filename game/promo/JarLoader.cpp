// The installed-apps bridge. On this desktop the lister is a class of the runtime's platform layer, found at
// once: there is no virtual machine to attach to.
#include "game/promo/JarLoader.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/PackageLister.h"

namespace game {

// Gives static access to the platform's package lister: the installed-package query, the display
// density and toasts. Each of those operations first calls GetInstance, which creates a carrier
// object when ScriptReady is false and fills the two static pointers when either is null, so
// callers need no set-up step. The work is then handed to JavaClass, with optional logging around
// it. A component that wakes while ScriptReady is already true destroys its own game object.
void JarLoader::awake() {
    if (ScriptReady) {
        scene().destroy(game_object());
        DebugLog("Destroyed duplicate JarLoader!");
        return;
    }
    ScriptReady = true;
}

void JarLoader::DebugLog(const std::string& Message) {
    if (LoggingEnabled) engine::log(Message);
}

void JarLoader::GetInstance() {
    DebugLog("Running GetInstance..");
    if (!ScriptReady) {
        engine::GameObject& carrier = engine::Runtime::current().scene().create("JarLoaderObj");
        carrier.add_component<JarLoader>();
        ScriptReady = true;
        DebugLog("JarLoader was created");
    }
    if (!ActivityContext || !JavaClass) {
        ActivityContext = &engine::host_activity();
        JavaClass = &engine::package_lister();
    }
}

std::string JarLoader::GetPackageList(const std::string& searchString) {
    GetInstance();
    DebugLog("Getting package list..");
    std::string output;
    if (JavaClass && ActivityContext) {
        DebugLog("About to get package list, here we go!");
        output = JavaClass->GetPackageList(*ActivityContext, searchString);
    } else {
        DebugLog("The Java class or ActivityContext wasn't ready when getting package list!");
    }
    DebugLog("Getting package list..");
    DebugLog(output.empty() ? std::string("Output was null or empty!") : "Output: " + output);
    return output;
}

int JarLoader::GetDensity() {
    GetInstance();
    DebugLog("Getting display density..");
    if (JavaClass && ActivityContext) return JavaClass->GetDensity(*ActivityContext);
    DebugLog("Failed to get display density!");
    // Fallback when either pointer is null: the host's own dpi rounded to the nearest whole
    // number, halves away from zero, so 95.5 gives 96.
    return static_cast<int>(std::lround(engine::host_activity().screen_dpi()));
}

void JarLoader::DisplayToastMessage(const std::string& inString) {
    GetInstance();
    if (JavaClass) {
        JavaClass->DisplayToast(*ActivityContext, inString, 5);
        DebugLog("Toast has been popped!");
    } else {
        DebugLog("The Java class wasn't ready when displaying a toast!");
    }
}

void JarLoader::CancelToastMessage() {
    GetInstance();
    if (JavaClass) {
        JavaClass->ForceEndToast();
        DebugLog("Toast has been cancelled!");
    } else {
        DebugLog("The Java class wasn't ready when cancelling a toast!");
    }
}

// Clears just the statics. A carrier already in the scene is left there, and the next operation
// creates another and looks the two pointers up again.
void JarLoader::reset_for_tests() {
    ScriptReady = false;
    ActivityContext = nullptr;
    JavaClass = nullptr;
}

} // namespace game
