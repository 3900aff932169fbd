/*
 * Stands in for the test bed where umockdev is not available: create() fails with a message naming
 * the packages to install, and the other members do nothing and return neutral values so that
 * callers still link.
 */
#include "dsp_device/usb_testbed/testbed.h"

namespace dsp_device::usb_testbed {

// This build found no umockdev: every test on the test bed skips, saying so.
struct Testbed::Impl {};

base::Result<std::unique_ptr<Testbed>, std::string> Testbed::create() {
    return base::Err(std::string("umockdev was not found when this build was configured: "
                                 "install the Debian packages umockdev and libumockdev-dev "
                                 "(scripts/install-deps.sh) and configure again"));
}

Testbed::Testbed(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
Testbed::~Testbed() = default;
// 0 is USB's default address, which no configured device keeps, so it cannot be mistaken for a
// plugged unit's.
std::uint8_t Testbed::plug(const std::shared_ptr<emulator::Unit>&, PlugOptions) {
    return 0;
}
void Testbed::unplug(const std::shared_ptr<emulator::Unit>&) {}
std::optional<std::uint8_t> Testbed::address_of(const std::shared_ptr<emulator::Unit>&) const {
    return std::nullopt;
}
// Nothing can be plugged here, so nothing is claimed and there is no release to wait for.
bool Testbed::wait_until_released(const std::shared_ptr<emulator::Unit>&,
                                  std::chrono::milliseconds) const {
    return true;
}
void Testbed::set_uevent_listener(std::function<void()>) {}

} // namespace dsp_device::usb_testbed
