// Any text as an EQ filter file: a result or an error, and every imported
// value within the ranges a profile holds.
#include "gui/filter_import/filter_file.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

void check_filter(const dsp::EqFilter& filter) {
    namespace eq = dsp::eq;
    auto frequency = [](std::uint32_t f) { check(f >= 100 && f <= 400000); };
    auto gain = [](std::int16_t g) { check(g >= -1200 && g <= 300); };
    auto q = [](std::uint16_t v) { check(v >= 100 && v <= 50000); };
    if (auto* p = std::get_if<eq::Peak>(&filter)) {
        frequency(p->frequency);
        gain(p->gain);
        q(p->q);
    } else if (auto* s = std::get_if<eq::Shelf>(&filter)) {
        frequency(s->frequency);
        gain(s->gain);
        check(s->order <= 7);
    } else if (auto* c = std::get_if<eq::Custom>(&filter)) {
        check(!c->sections.empty() && c->sections.size() <= 4);
    } else if (auto* lt = std::get_if<eq::LinkwitzTransform>(&filter)) {
        frequency(lt->f0);
        frequency(lt->fp);
        q(lt->q0);
        q(lt->qp);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const bool skip_disabled = (data[0] & 1) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    auto result = merovane::filter_import::parse_filter_file(text, skip_disabled);
    if (!result)
        return 0;
    for (const auto& filter : result.value().eq_filters)
        check_filter(filter);
    for (const auto* side : {&result.value().high_pass, &result.value().low_pass})
        if (*side)
            check((*side)->frequency >= 100 && (*side)->frequency <= 400000 && (*side)->slope <= 7);
    return 0;
}
