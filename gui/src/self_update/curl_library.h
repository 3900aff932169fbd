// libcurl, opened on the first request instead of being linked: its
// dependencies (TLS, Kerberos, LDAP, SSH and more, some twenty libraries)
// would otherwise be mapped and relocated before the first window shows,
// for an update check that runs later on a worker, if at all.
#pragma once

#include "base/result.h"

#include <curl/curl.h>
#include <string>

namespace merovane::self_update {

// The entry points the HTTPS client calls, resolved from the loaded library.
struct CurlLibrary {
    CURL* (*easy_init)() = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
};

// Opens libcurl and runs its global initialisation the first time it is
// called, from any thread; later calls return the same library or the same
// failure. The library stays loaded until the process ends.
[[nodiscard]] const base::Result<CurlLibrary, std::string>& curl_library();

} // namespace merovane::self_update
