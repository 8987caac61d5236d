// Fence: OpenAL belongs to app/audio alone. Code above the sound back end reaches this file first and stops
// here; the back end itself does not see the fence.
#pragma once
#error "OpenAL belongs to app/audio: use the sound back end's interface"
