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
// so a sequence sees a result in the frame it lands. With a pace of 0 polling never waits, so a slow
// download never holds a frame (the window). A headless run, whose frames take far less real time than
// the game time they stand for, passes its frame time: while a request is out, each frame waits up to
// that long for a result, so game time keeps pace with the network instead of racing past it.
inline void take_up_downloads(Runtime& rt, Downloader& d = downloader(), double pace_seconds = 0.0) {
    rt.add_frame_service([&d, pace_seconds] {
        if (pace_seconds > 0.0 && d.pending() > 0)
            d.wait_some(pace_seconds);
        else
            d.poll();
    });
}

} // namespace engine
