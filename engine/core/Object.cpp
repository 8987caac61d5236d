// What happens when an empty weak handle is dereferenced.
#include "engine/core/Object.h"

#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <string>

namespace engine {

namespace {
#ifdef NDEBUG
// Decides how the use of an empty Ref ends: with an exception or by stopping the process. The
// default depends on NDEBUG, and set_empty_ref_policy can change it at run time. The policy is
// atomic, so threads may read and set it concurrently.
std::atomic<EmptyRefPolicy> g_policy{EmptyRefPolicy::Throw};
#else
std::atomic<EmptyRefPolicy> g_policy{EmptyRefPolicy::Abort};
#endif

std::string readable(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    // The demangled name is allocated with malloc, so it must be freed here; freeing null after a
    // failure does nothing.
    std::free(name);
    return out;
}
} // namespace

void set_empty_ref_policy(EmptyRefPolicy policy) {
    g_policy = policy;
}

EmptyRefPolicy empty_ref_policy() {
    return g_policy;
}

void empty_ref_dereferenced(const std::type_info& type) {
    const std::string message = "empty Ref<" + readable(type) + "> dereferenced";
    if (g_policy == EmptyRefPolicy::Abort) {
        log(message);
        std::fprintf(stderr, "%s\n", message.c_str());
        std::abort();
    }
    throw EmptyRefError(message);
}

} // namespace engine
