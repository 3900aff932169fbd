/*
 * Turns a SerialiseError into one line of English. to_string visits the variant with Text, which
 * has an overload per error type, so a new alternative without one does not compile. Channels,
 * filters and taps are stored counting from zero and shown counting from one.
 */
#include "dsp_protocol/profile/serialise_profile.h"

#include <fmt/format.h>

namespace dsp_protocol {
namespace {

std::string side_text(dsp::ChannelSide side) {
    return std::string(dsp::to_string(side));
}

// For use in the middle of a sentence; side_text is used where the side opens the message.
std::string side_lower(dsp::ChannelSide side) {
    return side == dsp::ChannelSide::Input ? "input" : "output";
}

std::string filter_text(const dsp::FilterSource& source) {
    // Index 0 reads as "filter 1". Whatever is not an EQ source must be a crossover, since
    // std::get below throws on another alternative.
    if (const auto* eq = std::get_if<dsp::EqFilterSource>(&source))
        return fmt::format("filter {}", eq->index + 1);
    return fmt::format("{} crossover", dsp::to_string(std::get<dsp::CrossoverSource>(source).pass));
}

struct Text {
    std::string operator()(const OutputCountMismatch& e) const {
        return fmt::format("a {} profile has {} outputs, not {}", to_string(e.model), e.expected,
                           e.found);
    }
    std::string operator()(const InvalidProfileHeader& e) const {
        return fmt::format("the profile header cannot be stored: {}", to_string(e.error));
    }
    std::string operator()(const InvalidChannelHeader& e) const {
        return fmt::format("{} {} cannot be stored: {}", side_text(e.side), e.channel + 1,
                           to_string(e.error));
    }
    std::string operator()(const LinkPartnerOutOfRange& e) const {
        // The partner is shown as the raw stored index, while the channel counts from one: channel
        // 1 with partner 9 reads "Output 2 is linked with output index 9". The range in the text
        // must stay in step with image::output_header_slots, which check_output_header tests.
        return fmt::format("Output {} is linked with output index {}, outside 0 to 7",
                           e.channel + 1, e.partner);
    }
    std::string operator()(const NonFiniteTap& e) const {
        return fmt::format("{} {} FIR tap {} is not a finite number", side_text(e.side),
                           e.channel + 1, e.tap + 1);
    }
    std::string operator()(const InvalidFilter& e) const {
        return fmt::format("{} {} {} cannot be stored: {}", side_text(e.side), e.channel + 1,
                           filter_text(e.filter), to_string(e.error));
    }
    std::string operator()(const FilterDesignFailed& e) const {
        return fmt::format("{} {} {} cannot be stored: {}", side_text(e.side), e.channel + 1,
                           filter_text(e.filter), dsp::describe(e.error));
    }
    std::string operator()(const TooManyFilterSections& e) const {
        // The maximum comes with the error because it depends on the format version.
        return fmt::format("{} {} {} has {} sections; this profile format holds at most {}",
                           side_text(e.side), e.channel + 1, filter_text(e.filter), e.count, e.max);
    }
    std::string operator()(const ChannelBandCountOverflow& e) const {
        // The 255 is the largest value of the one-byte band count that check_side tests against.
        return fmt::format("{} {} has {} filter bands; a channel holds at most 255",
                           side_text(e.side), e.channel + 1, e.count);
    }
    std::string operator()(const AreaCapacityExceeded& e) const {
        // Capacity is shared by all channels of a side, so no single channel is named.
        return fmt::format("the {} channels need {} {}; the profile holds at most {}",
                           side_lower(e.side), e.requested, to_string(e.area), e.capacity);
    }
};

} // namespace

std::string to_string(const SerialiseError& error) {
    return std::visit(Text{}, error);
}

} // namespace dsp_protocol
