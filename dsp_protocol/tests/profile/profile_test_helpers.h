// Small helpers the profile tests share: special floats, checked sections and
// the parser's error text.
#pragma once

#include "base/bytes.h"
#include "dsp/section.h"
#include "dsp_protocol/profile/parse_profile.h"

#include <limits>
#include <string>

namespace dsp_protocol::test {

inline constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
inline constexpr float inf_f = std::numeric_limits<float>::infinity();

// A section the tests know to be finite.
inline dsp::SectionF32 section(float b0, float b1, float b2, float a1, float a2) {
    return dsp::SectionF32::make(b0, b1, b2, a1, a2).value();
}

// "parsed", or the print form of the parser's error.
inline std::string parse_error_text(const base::Bytes& bytes, Model model = Model::Kestavo8) {
    auto parsed = parse_profile(bytes, model);
    if (parsed)
        return "parsed";
    return to_string(parsed.error());
}

} // namespace dsp_protocol::test
