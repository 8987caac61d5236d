// Must not build: libcurl belongs to engine/net alone.
#include <curl/curl.h>
