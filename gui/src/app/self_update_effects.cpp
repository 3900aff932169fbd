/*
 * Connects the three self-update actions to handlers that run in the background, each passing on
 * what its self_update call returns.
 */
#include "gui/app/self_update_effects.h"

#include <memory>

namespace merovane::app {

void register_self_update_effects(ui::EffectRegistry& registry,
                                  self_update::UpdateService service) {
    // One immutable service is shared by the check and download handlers; staging needs only the
    // path and version from its action.
    auto shared = std::make_shared<const self_update::UpdateService>(std::move(service));
    registry.on<CheckForUpdates>(ui::Affinity::Background, [shared](const CheckForUpdates&) {
        return self_update::check_for_updates(*shared);
    });
    registry.on<DownloadUpdate>(ui::Affinity::Background, [shared](const DownloadUpdate& d) {
        return self_update::download_update(d.offered, *shared);
    });
    registry.on<StageUpdate>(ui::Affinity::Background, [](const StageUpdate& s) {
        return self_update::stage_update(s.path, s.version);
    });
}

} // namespace merovane::app
