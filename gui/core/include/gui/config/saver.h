// Writing the settings file, one save at a time, newest wins.
#pragma once

#include "base/result.h"
#include "gui/config/config.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace merovane::config {

// Writes the record's text to `path` atomically (temporary file, flush,
// rename), so the file always holds the complete text of one save. A failure
// is logged as "Failed to save config file to disk" (target merovane::config)
// and returned for tests; callers drop it.
base::Result<void, std::string> save_config(const Config& config,
                                            const std::filesystem::path& path);

// Orders settings saves that run on background threads: each save carries
// the number it was given when it was requested (increasing in request
// order), saves never write at the same time, and a save that finds a newer
// one already written does nothing, so an older record never replaces a newer
// one. Thread-safe; jobs may outlive the saver.
class ConfigSaver {
public:
    ConfigSaver();

    // Takes a copy of the record and returns the job that writes it, to be run
    // on the pool for blocking work. `request` is the save's number.
    [[nodiscard]] std::function<void()> prepare(std::uint64_t request, Config config,
                                                std::filesystem::path path);

    // How many prepared saves were skipped because a newer one had landed.
    [[nodiscard]] std::uint64_t skipped() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace merovane::config
