// The profile image parse errors: one value per refusal, nested as the image
// is decoded (header, channel headers, filter areas, one channel's records).
//
// None carries a message of its own. `to_string` gives the structural print
// form used wherever an error is logged or shown: a variant without data is
// its name, a wrapping variant is its name with the inner text in
// parentheses, a variant with fields is "Name { field: value, ... }", e.g.
// ParseOutputChannelHeader(ParseGain { raw: 301 }).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

namespace dsp_protocol {

// --- Leaf variants, shared by the error types that name them alike. ---

struct NonAsciiChar {
    // One byte of 0x80 or above, not a whole character: for a name holding a UTF-8 "é" (0xC3
    // 0xA9), FixedName::first_non_ascii returns 0xC3.
    std::uint8_t byte;
    // Every type nested in an error needs its own equality, because std::variant compares the
    // alternative's index first and then the held values. Drop one and comparing a
    // ProfileParseError, as DumpSlotState::Invalid does, no longer compiles.
    friend bool operator==(const NonAsciiChar&, const NonAsciiChar&) = default;
};
// Used by the input header, output header and equaliser filter errors alike, so the value alone
// does not tell which gain was refused; the wrappers around it do.
struct ParseGain {
    // Signed, because channel gains run from -1200 to 300 in steps of 0.1 dB: 301 would be 30.1
    // dB. There is no default value, here or in the other leaves, so create them with braces; a
    // plain local declaration leaves the field indeterminate.
    std::int16_t raw;
    friend bool operator==(const ParseGain&, const ParseGain&) = default;
};
struct ParseDelay {
    std::uint16_t raw;
    friend bool operator==(const ParseDelay&, const ParseDelay&) = default;
};
struct ParseChannelSource {
    std::uint8_t raw;
    friend bool operator==(const ParseChannelSource&, const ParseChannelSource&) = default;
};
struct ParseAnalogueOutputMode {
    std::uint8_t raw;
    friend bool operator==(const ParseAnalogueOutputMode&,
                           const ParseAnalogueOutputMode&) = default;
};
struct ParseProfileVersion {
    std::uint8_t raw;
    friend bool operator==(const ParseProfileVersion&, const ParseProfileVersion&) = default;
};
struct ParseAudioOutput {
    std::uint8_t raw;
    friend bool operator==(const ParseAudioOutput&, const ParseAudioOutput&) = default;
};
struct ParseSamplingRate {
    // A code, not a rate in hertz: one byte ends at 255 and could not hold 96000.
    std::uint8_t raw;
    friend bool operator==(const ParseSamplingRate&, const ParseSamplingRate&) = default;
};
struct ParseDacFilterShape {
    std::uint8_t raw;
    friend bool operator==(const ParseDacFilterShape&, const ParseDacFilterShape&) = default;
};
// A separate alternative of ProfileMetaError beside ParseDacFilterShape. It carries no value, so
// two of them are always equal.
struct InvalidDacFilterShape {
    friend bool operator==(const InvalidDacFilterShape&, const InvalidDacFilterShape&) = default;
};
// Occurs at two depths: directly in EqFilterError, and in CrossoverParamsError beneath
// ParseCrossoverParams. ParseSlope does the same, so code that looks for either must check both
// places.
struct ParseFrequency {
    std::uint32_t raw;
    friend bool operator==(const ParseFrequency&, const ParseFrequency&) = default;
};
struct ParseQFactor {
    std::uint16_t raw;
    friend bool operator==(const ParseQFactor&, const ParseQFactor&) = default;
};
struct ParseSlope {
    std::uint8_t raw;
    friend bool operator==(const ParseSlope&, const ParseSlope&) = default;
};
struct ParseCrossoverShape {
    std::uint8_t raw;
    friend bool operator==(const ParseCrossoverShape&, const ParseCrossoverShape&) = default;
};
struct ParseShape {
    std::uint8_t raw;
    friend bool operator==(const ParseShape&, const ParseShape&) = default;
};
// Has the same payload as ParseSlope but must stay a type of its own: CrossoverParamsError lists
// both, and std::get or std::holds_alternative by type needs each alternative to be unique.
struct ParseLrSlope {
    std::uint8_t raw;
    friend bool operator==(const ParseLrSlope&, const ParseLrSlope&) = default;
};
struct ParseBesselNormalisation {
    std::uint8_t raw;
    friend bool operator==(const ParseBesselNormalisation&,
                           const ParseBesselNormalisation&) = default;
};
struct ParseChebyRippleError {
    std::uint32_t raw;
    friend bool operator==(const ParseChebyRippleError&, const ParseChebyRippleError&) = default;
};
struct ParseChebyAttenuationError {
    std::uint32_t raw;
    friend bool operator==(const ParseChebyAttenuationError&,
                           const ParseChebyAttenuationError&) = default;
};
struct InvalidFilterType {
    std::uint8_t raw;
    friend bool operator==(const InvalidFilterType&, const InvalidFilterType&) = default;
};
struct InvalidBufferLen {
    friend bool operator==(const InvalidBufferLen&, const InvalidBufferLen&) = default;
};
struct NonFiniteCoefficient {
    friend bool operator==(const NonFiniteCoefficient&, const NonFiniteCoefficient&) = default;
};
struct CrossoverPresent {
    friend bool operator==(const CrossoverPresent&, const CrossoverPresent&) = default;
};
struct BiquadBandLimitExceeded {
    // The limit is not carried, unlike in SectionAreaExceeded. It depends on the side, which the
    // enclosing ParseInputChannels or ParseOutputChannels tells: 60 bands for inputs, 288 for
    // outputs.
    std::size_t requested;
    friend bool operator==(const BiquadBandLimitExceeded&,
                           const BiquadBandLimitExceeded&) = default;
};
struct FirCoefficientCountLimitExceeded {
    // As with the band limit, only the enclosing wrapper tells which side's tap limit was
    // exceeded.
    std::size_t requested;
    friend bool operator==(const FirCoefficientCountLimitExceeded&,
                           const FirCoefficientCountLimitExceeded&) = default;
};
struct IncorrectBufferSize {
    std::size_t expected;
    std::size_t found;
    friend bool operator==(const IncorrectBufferSize&, const IncorrectBufferSize&) = default;
};
// A 32-bit float that is infinite or NaN where a finite one is required.
struct ParseFiniteFloatError {
    // The refused float is not kept. A stored NaN would make an error unequal to its own copy
    // under the defaulted comparison.
    friend bool operator==(const ParseFiniteFloatError&, const ParseFiniteFloatError&) = default;
};

// --- Error types, innermost first. ---

using NameError = std::variant<NonAsciiChar>;
using FilterTypeError = std::variant<InvalidFilterType>;

// Reached by two paths: through ParseSecondOrderSection for a section's value, or directly as an
// alternative of EqFilterError.
struct ParseFinitef32 {
    ParseFiniteFloatError inner;
    friend bool operator==(const ParseFinitef32&, const ParseFinitef32&) = default;
};
// The bands of a channel claim more stored sections than the rest of the
// side's section area holds (`requested` counts from the area's start).
struct SectionAreaExceeded {
    // Compare this with the whole capacity, not with the room left: if earlier channels took 40 of
    // 64 sections and this one claims 30, it is 70.
    std::size_t requested;
    std::size_t capacity;
    friend bool operator==(const SectionAreaExceeded&, const SectionAreaExceeded&) = default;
};
using SectionError = std::variant<ParseFinitef32, SectionAreaExceeded>;

using CrossoverParamsError =
    std::variant<ParseShape, ParseFrequency, ParseSlope, ParseLrSlope, ParseBesselNormalisation,
                 ParseChebyRippleError, ParseChebyAttenuationError>;

struct ParseBandHeader {
    FilterTypeError inner;
    friend bool operator==(const ParseBandHeader&, const ParseBandHeader&) = default;
};
struct ParseSecondOrderSection {
    SectionError inner;
    friend bool operator==(const ParseSecondOrderSection&,
                           const ParseSecondOrderSection&) = default;
};
// Keeps the nested errors apart from the direct ones: ParseCrossoverParams(ParseSlope { raw: 9 })
// and ParseSlope { raw: 9 } are different values of EqFilterError.
struct ParseCrossoverParams {
    CrossoverParamsError inner;
    friend bool operator==(const ParseCrossoverParams&, const ParseCrossoverParams&) = default;
};
using EqFilterError =
    std::variant<ParseBandHeader, ParseSecondOrderSection, ParseFrequency, ParseGain, ParseQFactor,
                 ParseFinitef32, ParseSlope, ParseCrossoverShape, ParseCrossoverParams>;

using FirFilterError = std::variant<InvalidBufferLen, NonFiniteCoefficient>;

struct ParseEqFilters {
    EqFilterError inner;
    friend bool operator==(const ParseEqFilters&, const ParseEqFilters&) = default;
};
struct ParseFirFilter {
    FirFilterError inner;
    friend bool operator==(const ParseFirFilter&, const ParseFirFilter&) = default;
};
// CrossoverPresent only for input channels, which have no crossovers.
using ChannelFiltersError = std::variant<ParseEqFilters, ParseFirFilter, CrossoverPresent>;

// Wraps the same inner type as ParseOutputChannel. The two names are also what makes
// InputChannelError and OutputChannelError different types; with one shared wrapper both aliases
// would name the same variant, and their to_string overloads would declare a single function.
struct ParseInputChannel {
    ChannelFiltersError inner;
    friend bool operator==(const ParseInputChannel&, const ParseInputChannel&) = default;
};
struct ParseOutputChannel {
    ChannelFiltersError inner;
    friend bool operator==(const ParseOutputChannel&, const ParseOutputChannel&) = default;
};
using InputChannelError =
    std::variant<BiquadBandLimitExceeded, FirCoefficientCountLimitExceeded, ParseInputChannel>;
using OutputChannelError =
    std::variant<BiquadBandLimitExceeded, FirCoefficientCountLimitExceeded, ParseOutputChannel>;

struct ParseProfileName {
    NameError inner;
    friend bool operator==(const ParseProfileName&, const ParseProfileName&) = default;
};
using ProfileMetaError = std::variant<ParseProfileVersion, ParseAudioOutput, ParseSamplingRate,
                                      ParseDacFilterShape, ParseProfileName, InvalidDacFilterShape>;

using InputChannelHeaderError = std::variant<ParseGain>;

// Shares NameError with ParseProfileName; the wrapper tells a 12-byte channel name from the
// 14-byte profile name.
struct ParseChannelName {
    NameError inner;
    friend bool operator==(const ParseChannelName&, const ParseChannelName&) = default;
};
// The output channel header's errors.
using ChannelHeaderError = std::variant<ParseGain, ParseDelay, ParseChannelSource,
                                        ParseAnalogueOutputMode, ParseChannelName>;

// First in ProfileParseError, as ParseProfileVersion is in ProfileMetaError, so a
// default-constructed ProfileParseError reads as a refused version 0 and not as "no error".
// Reordering the alternatives changes that value and each index().
struct ParseProfileMeta {
    ProfileMetaError inner;
    friend bool operator==(const ParseProfileMeta&, const ParseProfileMeta&) = default;
};
struct ParseInputChannelHeader {
    InputChannelHeaderError inner;
    friend bool operator==(const ParseInputChannelHeader&,
                           const ParseInputChannelHeader&) = default;
};
struct ParseOutputChannelHeader {
    ChannelHeaderError inner;
    friend bool operator==(const ParseOutputChannelHeader&,
                           const ParseOutputChannelHeader&) = default;
};
// Holds errors from the channel's filters and limits, while ParseInputChannelHeader holds those
// from its header record. Neither carries the channel's number.
struct ParseInputChannels {
    InputChannelError inner;
    friend bool operator==(const ParseInputChannels&, const ParseInputChannels&) = default;
};
struct ParseOutputChannels {
    OutputChannelError inner;
    friend bool operator==(const ParseOutputChannels&, const ParseOutputChannels&) = default;
};
using ProfileParseError =
    std::variant<ParseProfileMeta, ParseInputChannelHeader, ParseOutputChannelHeader,
                 ParseInputChannels, ParseOutputChannels, IncorrectBufferSize>;

// Structural print forms, for every error type above.
[[nodiscard]] std::string to_string(const NameError& error);
// Pass the named error type, not a bare leaf that several variants list: a ParseGain converts
// equally well to EqFilterError, InputChannelHeaderError and ChannelHeaderError, so the call would
// be ambiguous.
[[nodiscard]] std::string to_string(const FilterTypeError& error);
// The one overload that takes a plain struct instead of a variant.
[[nodiscard]] std::string to_string(const ParseFiniteFloatError& error);
[[nodiscard]] std::string to_string(const SectionError& error);
[[nodiscard]] std::string to_string(const CrossoverParamsError& error);
[[nodiscard]] std::string to_string(const EqFilterError& error);
[[nodiscard]] std::string to_string(const FirFilterError& error);
[[nodiscard]] std::string to_string(const ChannelFiltersError& error);
[[nodiscard]] std::string to_string(const InputChannelError& error);
[[nodiscard]] std::string to_string(const OutputChannelError& error);
[[nodiscard]] std::string to_string(const ProfileMetaError& error);
[[nodiscard]] std::string to_string(const InputChannelHeaderError& error);
[[nodiscard]] std::string to_string(const ChannelHeaderError& error);
// The outermost form, with one pair of parentheses for each wrapper: a crossover found on an input
// gives ParseInputChannels(ParseInputChannel(CrossoverPresent)).
[[nodiscard]] std::string to_string(const ProfileParseError& error);

} // namespace dsp_protocol
