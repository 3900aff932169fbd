/*
 * Keeps each model's USB ids, output count and display text in one table. The accessors look a
 * model up through row, and model_from_usb_ids searches the same table the other way.
 */
#include "dsp_protocol/types/model.h"

#include "base/panic.h"

#include <array>

namespace dsp_protocol {
namespace {

struct ModelRow {
    Model model;
    std::uint16_t vendor_id;
    std::uint16_t product_id;
    std::size_t outputs;
    std::string_view text;
};

constexpr std::array<ModelRow, 2> model_rows{{
    {Model::Kestavo8, velmora_usb_vendor_id, 0xD598, 8, "Kestavo-8"},
    {Model::Kestavo4, velmora_usb_vendor_id, 0xD594, 4, "Kestavo-4"},
}};

// Returns a reference into the static table, so it stays valid. A model without a row panics, so a
// new enumerator needs one.
const ModelRow& row(Model model) {
    for (const auto& r : model_rows)
        if (r.model == model)
            return r;
    base::panic("a Model value outside its enumerators");
}

} // namespace

std::string_view to_string(Model model) {
    return row(model).text;
}
std::uint16_t usb_vendor_id(Model model) {
    return row(model).vendor_id;
}
std::uint16_t usb_product_id(Model model) {
    return row(model).product_id;
}
std::size_t output_channel_count(Model model) {
    return row(model).outputs;
}

// Both ids must match; an unknown pair is an ordinary result, not a panic.
std::optional<Model> model_from_usb_ids(std::uint16_t vendor_id, std::uint16_t product_id) {
    for (const auto& r : model_rows)
        if (r.vendor_id == vendor_id && r.product_id == product_id)
            return r.model;
    return std::nullopt;
}

} // namespace dsp_protocol
