// Lets a sequence wait for a download: `co_await engine::wait_download(h);` resumes once h.done(). The
// results reach the handles through the runtime's frame service that take_up_downloads adds.
#pragma once

#include "engine/core/Runtime.h"
#include "engine/core/Sequence.h"
#include "engine/net/Downloader.h"

namespace engine {

// The handle is copied into the wait, so the request stays alive while the sequence sleeps. A download that
// is already finished (or refused) still resumes in the next sequence phase, like any other condition.
inline WaitAwaiter wait_download(DownloadHandle handle) {
    return wait_until([handle = std::move(handle)] { return handle.done(); });
}

// Hands the downloader's finished results over at the start of every frame of `rt`, before any hook runs,
// so a sequence sees a result in the frame it lands. Polling never waits: a slow download never holds a
// frame.
inline void take_up_downloads(Runtime& rt, Downloader& d = downloader()) {
    rt.add_frame_service([&d] { d.poll(); });
}

} // namespace engine
