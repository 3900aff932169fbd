// One binder per element kind, indexed by the kind.
#include "base/panic.h"
#include "binders/binder.h"

#include <array>

namespace ui::detail {

namespace {

// Sized by Strip's value, so a kind set in make_table must not lie above it. One that did would
// index past the array, which a constexpr initialiser rejects at compile time.
constexpr std::size_t kind_count = static_cast<std::size_t>(Kind::Strip) + 1;

constexpr std::array<const Binder*, kind_count> make_table() {
    // Value-initialised to null, so a kind that gets no entry below is caught by binder_of.
    std::array<const Binder*, kind_count> t{};
    auto set = [&t](Kind k, const Binder* b) { t[static_cast<std::size_t>(k)] = b; };
    set(Kind::Column, &column_binder);
    set(Kind::Row, &row_binder);
    set(Kind::Container, &container_binder);
    set(Kind::Scrollable, &scrollable_binder);
    set(Kind::Stack, &stack_binder);
    set(Kind::Text, &text_binder);
    set(Kind::Button, &button_binder);
    set(Kind::Slider, &slider_binder);
    set(Kind::Checkbox, &checkbox_binder);
    set(Kind::Toggler, &toggler_binder);
    set(Kind::TextInput, &text_input_binder);
    set(Kind::Image, &image_binder);
    set(Kind::Svg, &svg_binder);
    set(Kind::Canvas, &canvas_binder);
    set(Kind::Space, &space_binder);
    set(Kind::Custom, &custom_binder);
    set(Kind::Overlay, &overlay_binder);
    set(Kind::ProgressBar, &progress_bar_binder);
    set(Kind::MouseArea, &mouse_area_binder);
    set(Kind::Opaque, &opaque_binder);
    set(Kind::Strip, &strip_binder);
    // Map elements have no widget: the reconciler folds them into the chain.
    return t;
}

// Holds only addresses of the binders, fixed at compile time, so the table itself is ready before
// any dynamic initialisation runs.
constexpr std::array<const Binder*, kind_count> table = make_table();

} // namespace

const Binder& binder_of(Kind kind) {
    const auto i = static_cast<std::size_t>(kind);
    // The range test comes first, so the null test never reads past the table. Map, which has no
    // entry, ends in the panic.
    if (i >= table.size() || !table[i])
        base::panic("ui::detail::binder_of: no binder for a " + std::string(kind_name(kind)) +
                    " element");
    return *table[i];
}

} // namespace ui::detail
