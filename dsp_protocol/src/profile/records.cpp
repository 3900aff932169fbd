/*
 * Converts sections to and from their five stored words. Both forms negate a1 and a2, so each
 * decoder negates them back.
 */
#include "records.h"

#include "base/panic.h"

namespace dsp_protocol::records {

StoredWords input_words(const dsp::SectionF32& s) {
    return {s.b0(), s.b1(), s.b2(), -s.a1(), -s.a2()};
}

StoredWords output_words(const dsp::SectionF32& s) {
    return {s.b0(), s.b1(), -s.a1(), s.b2(), -s.a2()};
}

namespace {
dsp::SectionF32 make_section(float b0, float b1, float b2, float a1, float a2) {
    auto section = dsp::SectionF32::make(b0, b1, b2, a1, a2);
    if (!section)
        base::panic("stored section words are checked finite before they are decoded");
    return *section;
}
} // namespace

dsp::SectionF32 section_from_input_words(const StoredWords& w) {
    return make_section(w[0], w[1], w[2], -w[3], -w[4]);
}

// Undoes output_words: word 2 is the negated a1 and word 3 is b2, the reverse of the input form.
dsp::SectionF32 section_from_output_words(const StoredWords& w) {
    return make_section(w[0], w[1], w[3], -w[2], -w[4]);
}

} // namespace dsp_protocol::records
