// Store values now live with the runtime core.
#pragma once
#include "engine/core/StoreValue.h"
