#include "gui/app/profile_file_tasks.h"

#include "base/async/blocking.h"

namespace merovane::app {

asio::awaitable<ProfileExportDone> export_profile_task(DeviceIdentity identity,
                                                       dsp_protocol::ProfileId slot,
                                                       base::Bytes image, std::string base_name,
                                                       ProfileFileServices services) {
    const dsp_protocol::Model model = identity.model();
    // The dialog blocks until the user answers, so all of it runs on the pool;
    // the call owns what it uses, since an abort drops only the wait. Named
    // first: g++ 12 destroys a capturing temporary inside co_await twice.
    auto call = [model, image = std::move(image), base_name = std::move(base_name),
                 services = std::move(services)] {
        return file_ops::export_profile(*services.dialogs, *services.files, model, image, base_name,
                                        services.key);
    };
    auto outcome = co_await base::spawn_blocking(std::move(call));
    co_return ProfileExportDone{std::move(identity), slot, std::move(outcome)};
}

asio::awaitable<ProfileImportDone> import_profile_task(DeviceIdentity identity,
                                                       dsp_protocol::ProfileId slot,
                                                       ProfileFileServices services) {
    const dsp_protocol::Model model = identity.model();
    auto call = [model, services = std::move(services)] {
        return file_ops::import_profile(*services.dialogs, *services.files, model, services.key);
    };
    auto outcome = co_await base::spawn_blocking(std::move(call));
    co_return ProfileImportDone{std::move(identity), slot, std::move(outcome)};
}

} // namespace merovane::app
