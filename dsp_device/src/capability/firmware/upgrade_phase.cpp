/*
 * Renders an upgrade phase as one line of text by visiting the variant with one overload per
 * phase; a phase that no overload accepts would fail to compile.
 */
#include "dsp_device/capability/firmware/upgrade_phase.h"

#include <fmt/format.h>

namespace dsp_device::capability::firmware {

namespace {
struct DebugText {
    std::string operator()(const phase::Announced&) const { return "Announced"; }
    std::string operator()(const phase::Preparing& p) const {
        return fmt::format("Preparing {{ half: {} }}", dsp_protocol::to_string(p.half));
    }
    std::string operator()(const phase::Streaming& p) const {
        // Doubled braces print as single ones, so 512 of 1024 bytes gives "Streaming { sent: 512,
        // total: 1024 }".
        return fmt::format("Streaming {{ sent: {}, total: {} }}", p.sent, p.total);
    }
    std::string operator()(const phase::Committing& p) const {
        return fmt::format("Committing {{ half: {} }}", dsp_protocol::to_string(p.half));
    }
    std::string operator()(const phase::Committed&) const { return "Committed"; }
    std::string operator()(const phase::Failed& p) const {
        return fmt::format("Failed {{ reason: {} }}", p.reason);
    }
};
} // namespace

std::string debug_text(const UpgradePhase& phase) {
    return std::visit(DebugText{}, phase);
}

} // namespace dsp_device::capability::firmware
