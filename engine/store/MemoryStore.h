// The in-memory store now lives with the runtime core, which uses it as its default store.
#pragma once
#include "engine/core/MemoryStore.h"
