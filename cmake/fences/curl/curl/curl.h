// Fence: libcurl belongs to engine/net alone. Code above it reaches this file first and stops here; the
// library's own tests define SIREN_ALLOW_CURL to get the real header.
#pragma once
#ifndef SIREN_ALLOW_CURL
#error "libcurl belongs to engine/net: use its public interface"
#else
#include_next <curl/curl.h>
#endif
