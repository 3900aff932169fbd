// Why a profile could not be taken from the unit or from a file.
#pragma once

#include "dsp_protocol/profile/parse_error.h"

#include <cstdint>
#include <string>
#include <variant>

namespace merovane::file_ops {

struct Decode {
    friend bool operator==(const Decode&, const Decode&) = default;
};
struct UnsupportedSchemaVersion {
    std::uint8_t version;
    friend bool operator==(const UnsupportedSchemaVersion&,
                           const UnsupportedSchemaVersion&) = default;
};
struct UnsupportedFirmwareVersion {
    friend bool operator==(const UnsupportedFirmwareVersion&,
                           const UnsupportedFirmwareVersion&) = default;
};
struct InvalidChannelCount {
    std::uint8_t count;
    friend bool operator==(const InvalidChannelCount&, const InvalidChannelCount&) = default;
};
struct IncorrectModel {
    friend bool operator==(const IncorrectModel&, const IncorrectModel&) = default;
};
struct Parse {
    dsp_protocol::ProfileParseError error;
    friend bool operator==(const Parse&, const Parse&) = default;
};

using ProfileLoadError = std::variant<Decode, UnsupportedSchemaVersion, UnsupportedFirmwareVersion,
                                      InvalidChannelCount, IncorrectModel, Parse>;

// The structured print form: "Decode", "UnsupportedSchemaVersion(2)",
// "InvalidChannelCount(5)", "Parse(IncorrectBufferSize { ... })" and so on.
[[nodiscard]] std::string to_string(const ProfileLoadError& error);

} // namespace merovane::file_ops
