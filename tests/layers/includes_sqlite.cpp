// Must not build: SQLite belongs to engine/store alone.
#include <sqlite3.h>
