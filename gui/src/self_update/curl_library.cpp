/*
 * Loads libcurl at run time and looks up the functions the client needs. open_curl does the work
 * and returns either the filled table or a readable reason, and curl_library keeps that result for
 * the whole process. The table is handed out only after every function was found and the global
 * initialisation succeeded.
 */
#include "curl_library.h"

#include <dlfcn.h>
#include <fmt/format.h>

namespace merovane::self_update {

namespace {

// The soname the build compiled against: the same major version's ABI.
constexpr const char* curl_soname = "libcurl.so.4";

// F is deduced from the pointer being filled, so the cast follows the type declared for it.
template <typename F>
bool resolve(void* handle, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(handle, name));
    return out != nullptr;
}

base::Result<CurlLibrary, std::string> open_curl() {
    // RTLD_NOW binds the library's symbols during this call, so an unresolved one fails here and
    // not in the middle of a request. RTLD_LOCAL keeps its symbols from serving libraries loaded
    // later.
    void* handle = dlopen(curl_soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror can return null, which must not reach the formatter as a string.
        const char* why = dlerror();
        return base::Err(
            fmt::format("{} could not be loaded: {}", curl_soname, why ? why : "unknown error"));
    }
    CURLcode (*global_init)(long) = nullptr;
    CurlLibrary lib;
    const char* missing = nullptr;
    if (!resolve(handle, "curl_global_init", global_init))
        missing = "curl_global_init";
    else if (!resolve(handle, "curl_easy_init", lib.easy_init))
        missing = "curl_easy_init";
    else if (!resolve(handle, "curl_easy_cleanup", lib.easy_cleanup))
        missing = "curl_easy_cleanup";
    else if (!resolve(handle, "curl_easy_setopt", lib.easy_setopt))
        missing = "curl_easy_setopt";
    else if (!resolve(handle, "curl_easy_perform", lib.easy_perform))
        missing = "curl_easy_perform";
    else if (!resolve(handle, "curl_easy_strerror", lib.easy_strerror))
        missing = "curl_easy_strerror";
    if (missing) {
        // No curl function has run yet, so the library can still be unloaded.
        dlclose(handle);
        return base::Err(fmt::format("{} has no {}", curl_soname, missing));
    }
    if (CURLcode code = global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK)
        return base::Err(
            fmt::format("{} could not be initialised: {}", curl_soname, lib.easy_strerror(code)));
    // Never closed: curl's global state lives until the process ends.
    return lib;
}

} // namespace

const base::Result<CurlLibrary, std::string>& curl_library() {
    // C++ runs this initialiser once and makes other threads wait for it. A failure is stored too,
    // so loading is not tried again.
    static const base::Result<CurlLibrary, std::string> library = open_curl();
    return library;
}

} // namespace merovane::self_update
