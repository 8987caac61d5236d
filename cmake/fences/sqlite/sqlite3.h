// Fence: SQLite belongs to engine/store alone. Code above it reaches this file first and stops here; the
// library's own tests define SIREN_ALLOW_SQLITE to get the real header.
#pragma once
#ifndef SIREN_ALLOW_SQLITE
#error "SQLite belongs to engine/store: use its public interface"
#else
#include_next <sqlite3.h>
#endif
