#include "gui/app/save_settings.h"

#include "gui/config/saver.h"

#include <memory>

namespace merovane::app {

void register_settings_saves(ui::EffectRegistry& registry) {
    auto saver = std::make_shared<config::ConfigSaver>();
    registry.on<SaveSettings>(ui::Affinity::Background, [saver](const SaveSettings& save) {
        saver->prepare(save.request, save.config, save.path)();
        return base::Unit{};
    });
}

void perform_settings_save(const SaveSettings& save) {
    // The saver logs its own failures; a failed save must not stop the exit.
    (void)config::save_config(save.config, save.path);
}

} // namespace merovane::app
