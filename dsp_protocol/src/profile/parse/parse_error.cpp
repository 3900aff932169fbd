#include "dsp_protocol/profile/parse_error.h"

#include <fmt/format.h>
#include <string_view>

namespace dsp_protocol {
namespace {

// Each variant prints as its name, "Name(inner)" or "Name { field: value }".
std::string named(std::string_view name) {
    return std::string(name);
}

template <class V>
std::string with_raw(std::string_view name, V raw) {
    return fmt::format("{} {{ raw: {} }}", name, raw);
}

std::string wrapping(std::string_view name, const std::string& inner) {
    return fmt::format("{}({})", name, inner);
}

std::string text(const NonAsciiChar& e) {
    return wrapping("NonAsciiChar", fmt::format("{}", e.byte));
}
std::string text(const ParseGain& e) {
    return with_raw("ParseGain", e.raw);
}
std::string text(const ParseDelay& e) {
    return with_raw("ParseDelay", e.raw);
}
std::string text(const ParseChannelSource& e) {
    return with_raw("ParseChannelSource", e.raw);
}
std::string text(const ParseAnalogueOutputMode& e) {
    return with_raw("ParseAnalogueOutputMode", e.raw);
}
std::string text(const ParseProfileVersion& e) {
    return with_raw("ParseProfileVersion", e.raw);
}
std::string text(const ParseAudioOutput& e) {
    return with_raw("ParseAudioOutput", e.raw);
}
std::string text(const ParseSamplingRate& e) {
    return with_raw("ParseSamplingRate", e.raw);
}
std::string text(const ParseDacFilterShape& e) {
    return with_raw("ParseDacFilterShape", e.raw);
}
std::string text(const InvalidDacFilterShape&) {
    return named("InvalidDacFilterShape");
}
std::string text(const ParseFrequency& e) {
    return with_raw("ParseFrequency", e.raw);
}
std::string text(const ParseQFactor& e) {
    return with_raw("ParseQFactor", e.raw);
}
std::string text(const ParseSlope& e) {
    return with_raw("ParseSlope", e.raw);
}
std::string text(const ParseCrossoverShape& e) {
    return with_raw("ParseCrossoverShape", e.raw);
}
std::string text(const ParseShape& e) {
    return with_raw("ParseShape", e.raw);
}
std::string text(const ParseLrSlope& e) {
    return with_raw("ParseLrSlope", e.raw);
}
std::string text(const ParseBesselNormalisation& e) {
    return with_raw("ParseBesselNormalisation", e.raw);
}
std::string text(const ParseChebyRippleError& e) {
    return with_raw("ParseChebyRippleError", e.raw);
}
std::string text(const ParseChebyAttenuationError& e) {
    return with_raw("ParseChebyAttenuationError", e.raw);
}
std::string text(const InvalidFilterType& e) {
    return with_raw("InvalidFilterType", e.raw);
}
std::string text(const InvalidBufferLen&) {
    return named("InvalidBufferLen");
}
std::string text(const NonFiniteCoefficient&) {
    return named("NonFiniteCoefficient");
}
std::string text(const CrossoverPresent&) {
    return named("CrossoverPresent");
}
std::string text(const BiquadBandLimitExceeded& e) {
    return fmt::format("BiquadBandLimitExceeded {{ requested: {} }}", e.requested);
}
std::string text(const FirCoefficientCountLimitExceeded& e) {
    return fmt::format("FirCoefficientCountLimitExceeded {{ requested: {} }}", e.requested);
}
std::string text(const IncorrectBufferSize& e) {
    return fmt::format("IncorrectBufferSize {{ expected: {}, found: {} }}", e.expected, e.found);
}
std::string text(const SectionAreaExceeded& e) {
    return fmt::format("SectionAreaExceeded {{ requested: {}, capacity: {} }}", e.requested,
                       e.capacity);
}
std::string text(const ParseFiniteFloatError&) {
    return named("ParseFiniteFloatError");
}

// The wrapping variants, declared before the variant visitor that reaches them.
std::string text(const ParseFinitef32& e);
std::string text(const ParseBandHeader& e);
std::string text(const ParseSecondOrderSection& e);
std::string text(const ParseCrossoverParams& e);
std::string text(const ParseEqFilters& e);
std::string text(const ParseFirFilter& e);
std::string text(const ParseInputChannel& e);
std::string text(const ParseOutputChannel& e);
std::string text(const ParseProfileName& e);
std::string text(const ParseChannelName& e);
std::string text(const ParseProfileMeta& e);
std::string text(const ParseInputChannelHeader& e);
std::string text(const ParseOutputChannelHeader& e);
std::string text(const ParseInputChannels& e);
std::string text(const ParseOutputChannels& e);

template <class... Ts>
std::string text(const std::variant<Ts...>& error) {
    return std::visit([](const auto& e) { return text(e); }, error);
}

std::string text(const ParseFinitef32& e) {
    return wrapping("ParseFinitef32", text(e.inner));
}
std::string text(const ParseBandHeader& e) {
    return wrapping("ParseBandHeader", text(e.inner));
}
std::string text(const ParseSecondOrderSection& e) {
    return wrapping("ParseSecondOrderSection", text(e.inner));
}
std::string text(const ParseCrossoverParams& e) {
    return wrapping("ParseCrossoverParams", text(e.inner));
}
std::string text(const ParseEqFilters& e) {
    return wrapping("ParseEqFilters", text(e.inner));
}
std::string text(const ParseFirFilter& e) {
    return wrapping("ParseFirFilter", text(e.inner));
}
std::string text(const ParseInputChannel& e) {
    return wrapping("ParseInputChannel", text(e.inner));
}
std::string text(const ParseOutputChannel& e) {
    return wrapping("ParseOutputChannel", text(e.inner));
}
std::string text(const ParseProfileName& e) {
    return wrapping("ParseProfileName", text(e.inner));
}
std::string text(const ParseChannelName& e) {
    return wrapping("ParseChannelName", text(e.inner));
}
std::string text(const ParseProfileMeta& e) {
    return wrapping("ParseProfileMeta", text(e.inner));
}
std::string text(const ParseInputChannelHeader& e) {
    return wrapping("ParseInputChannelHeader", text(e.inner));
}
std::string text(const ParseOutputChannelHeader& e) {
    return wrapping("ParseOutputChannelHeader", text(e.inner));
}
std::string text(const ParseInputChannels& e) {
    return wrapping("ParseInputChannels", text(e.inner));
}
std::string text(const ParseOutputChannels& e) {
    return wrapping("ParseOutputChannels", text(e.inner));
}

} // namespace

std::string to_string(const NameError& error) {
    return text(error);
}
std::string to_string(const FilterTypeError& error) {
    return text(error);
}
std::string to_string(const ParseFiniteFloatError& error) {
    return text(error);
}
std::string to_string(const SectionError& error) {
    return text(error);
}
std::string to_string(const CrossoverParamsError& error) {
    return text(error);
}
std::string to_string(const EqFilterError& error) {
    return text(error);
}
std::string to_string(const FirFilterError& error) {
    return text(error);
}
std::string to_string(const ChannelFiltersError& error) {
    return text(error);
}
std::string to_string(const InputChannelError& error) {
    return text(error);
}
std::string to_string(const OutputChannelError& error) {
    return text(error);
}
std::string to_string(const ProfileMetaError& error) {
    return text(error);
}
std::string to_string(const InputChannelHeaderError& error) {
    return text(error);
}
std::string to_string(const ChannelHeaderError& error) {
    return text(error);
}
std::string to_string(const ProfileParseError& error) {
    return text(error);
}

} // namespace dsp_protocol
