#include "gui/config/saver.h"

#include "base/log.h"
#include "gui/config/writer.h"
#include "gui/file_ops/atomic_file.h"

#include <mutex>

namespace merovane::config {

base::Result<void, std::string> save_config(const Config& config,
                                            const std::filesystem::path& path) {
    const std::string text = config_to_toml(config);
    auto bytes = base::ByteSpan(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    auto written = file_ops::write_file_atomically(path, bytes);
    if (!written) {
        base::warn("merovane::config", "Failed to save config file to disk",
                   base::field("config_path", path.string()),
                   base::field("error", written.error().text));
        return base::Err(written.error().text);
    }
    // Saves of this or an earlier run that were killed midway left their
    // temporary files beside the settings; this save is past its own.
    (void)file_ops::remove_stale_temporary_files(path, file_ops::OwnTemporaryFiles::InUse);
    return {};
}

struct ConfigSaver::State {
    std::mutex mutex;
    std::uint64_t last_written = 0;
    std::uint64_t skipped = 0;
};

ConfigSaver::ConfigSaver() : state_(std::make_shared<State>()) {}

std::function<void()> ConfigSaver::prepare(std::uint64_t request, Config config,
                                           std::filesystem::path path) {
    return [state = state_, number = request, config = std::move(config), path = std::move(path)] {
        // Held across the write so that two saves never write at once.
        std::lock_guard lock(state->mutex);
        if (number < state->last_written) {
            ++state->skipped;
            return;
        }
        state->last_written = number;
        (void)save_config(config, path);
    };
}

std::uint64_t ConfigSaver::skipped() const {
    std::lock_guard lock(state_->mutex);
    return state_->skipped;
}

} // namespace merovane::config
