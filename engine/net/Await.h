// Lets a sequence wait for a download: `co_await engine::wait_download(h);` resumes once h.done().
#pragma once

#include "engine/core/Sequence.h"
#include "engine/net/Downloader.h"

namespace engine {

// The handle is copied into the wait, so the request stays alive while the sequence sleeps. A download that
// is already finished (or refused) still resumes in the next sequence phase, like any other condition.
inline WaitAwaiter wait_download(DownloadHandle handle) {
    return wait_until([handle = std::move(handle)] { return handle.done(); });
}

} // namespace engine
