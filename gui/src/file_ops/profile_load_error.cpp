/*
 * Renders a profile load error as short text, with the offending value in brackets where there is
 * one, so a format byte of 2 gives "UnsupportedSchemaVersion(2)".
 */
#include "gui/file_ops/profile_load_error.h"

#include <fmt/format.h>

namespace merovane::file_ops {

std::string to_string(const ProfileLoadError& error) {
    // std::visit needs a match for each alternative, so adding an error kind without an overload
    // here stops the build.
    struct Printer {
        std::string operator()(const Decode&) const { return "Decode"; }
        std::string operator()(const UnsupportedSchemaVersion& e) const {
            return fmt::format("UnsupportedSchemaVersion({})", e.version);
        }
        std::string operator()(const UnsupportedFirmwareVersion&) const {
            return "UnsupportedFirmwareVersion";
        }
        std::string operator()(const InvalidChannelCount& e) const {
            return fmt::format("InvalidChannelCount({})", e.count);
        }
        std::string operator()(const IncorrectModel&) const { return "IncorrectModel"; }
        std::string operator()(const Parse& e) const {
            return fmt::format("Parse({})", dsp_protocol::to_string(e.error));
        }
    };
    return std::visit(Printer{}, error);
}

} // namespace merovane::file_ops
