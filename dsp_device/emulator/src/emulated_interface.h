// The emulated unit seen through the host seam: a claimed interface and its
// bulk endpoints.
#pragma once

#include "dsp_device/emulator/bus.h"
#include "dsp_device/emulator/unit.h"
#include "dsp_device/usb/usb_interface.h"

namespace dsp_device::emulator {

// One opened bulk endpoint. It shares ownership of the unit, so it stays usable as an object after
// the interface that opened it is gone.
class EmulatedBulkEndpoint final : public usb::BulkEndpoint {
public:
    EmulatedBulkEndpoint(std::shared_ptr<Unit> unit, std::uint8_t address,
                         std::shared_ptr<const LatencyCell> latency)
        : unit_(std::move(unit)), address_(address), latency_(std::move(latency)) {}
    // Pairs with the open_endpoint call that open_bulk_endpoint makes before it constructs this
    // object.
    ~EmulatedBulkEndpoint() override { unit_->close_endpoint(address_); }
    // A copy would close the same address a second time when destroyed.
    EmulatedBulkEndpoint(const EmulatedBulkEndpoint&) = delete;
    EmulatedBulkEndpoint& operator=(const EmulatedBulkEndpoint&) = delete;

    std::uint8_t address() const override { return address_; }
    std::uint16_t max_packet_size() const override { return unit_->bulk_max_packet(); }
    std::shared_ptr<usb::Transfer> submit_in(std::size_t length,
                                             usb::TransferCompletion done) override {
        // The completion is wrapped before the unit sees it, so the latency cell decides how the
        // result reaches the host, while the unit handles the submit itself straight away.
        return unit_->submit_bulk_in(address_, length, latency_->delayed(std::move(done)));
    }
    std::shared_ptr<usb::Transfer> submit_out(base::Bytes data,
                                              usb::TransferCompletion done) override {
        return unit_->submit_bulk_out(address_, std::move(data),
                                      latency_->delayed(std::move(done)));
    }

private:
    std::shared_ptr<Unit> unit_;
    std::uint8_t address_;
    std::shared_ptr<const LatencyCell> latency_;
};

// Stands for a claim already taken: Bus::open_interface claims the unit first, and the destructor
// gives the claim back.
class EmulatedInterface final : public usb::UsbInterface {
public:
    EmulatedInterface(std::shared_ptr<Unit> unit, std::uint8_t number,
                      std::shared_ptr<const LatencyCell> latency)
        : unit_(std::move(unit)), number_(number), latency_(std::move(latency)) {}
    ~EmulatedInterface() override { unit_->release(); }
    EmulatedInterface(const EmulatedInterface&) = delete;
    EmulatedInterface& operator=(const EmulatedInterface&) = delete;

    // The number is only reported; no call to the unit carries it.
    std::uint8_t number() const override { return number_; }
    std::optional<usb::UsbSpeed> speed() const override { return unit_->identity().speed; }
    std::shared_ptr<usb::Transfer> submit_control(const usb::ControlSetup& setup,
                                                  base::Bytes out_data,
                                                  usb::TransferCompletion done) override {
        return unit_->submit_control(setup, std::move(out_data),
                                     latency_->delayed(std::move(done)));
    }
    base::Result<std::unique_ptr<usb::BulkEndpoint>, usb::HostError>
    open_bulk_endpoint(std::uint8_t address) override {
        // A refusal by the unit returns here, before an endpoint object exists whose destructor
        // would close an address that was never opened.
        BASE_TRY(unit_->open_endpoint(address));
        return std::unique_ptr<usb::BulkEndpoint>(
            std::make_unique<EmulatedBulkEndpoint>(unit_, address, latency_));
    }

private:
    std::shared_ptr<Unit> unit_;
    std::uint8_t number_;
    // Handed on from the bus and then to each endpoint, so they all work with one cell instead of
    // their own copies.
    std::shared_ptr<const LatencyCell> latency_;
};

} // namespace dsp_device::emulator
