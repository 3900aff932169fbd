// Gallery page of the EQ filter parameter views: the controls of one row
// for every filter type, and the coefficient editors with typed, invalid
// and several sections. Each sample applies its own messages, so the
// samples can be tried out interactively.
#include "gallery.h"
#include "gui/app/fonts.h"
#include "gui/filter_editor/filter_type_view.h"

#include <memory>

// A namespace of its own, so that the using-directive below stays in this
// file when the sources are compiled together.
namespace eq_filter_pages {
namespace {

using namespace merovane::filter_editor;

gallery::Sample row_sample(std::string label, EqFilterParams params, EqFilterType type) {
    auto state = std::make_shared<EqFilterParams>(std::move(params));
    gallery::Sample s;
    s.label = std::move(label);
    s.width = 300;
    s.view = [state, type] { return filter_type_view(*state, type).node(); };
    s.on_message = [state](const std::any& m) {
        if (const auto* message = std::any_cast<FilterTypeMessage>(&m))
            (void)update_filter_type(*state, *message);
    };
    return s;
}

std::vector<gallery::Sample> eq_samples(gallery::PageEnv&) {
    // The icon font draws the Undo and Apply glyphs.
    static const int registered = merovane::app::register_fonts();
    (void)registered;

    std::vector<gallery::Sample> out;
    for (EqFilterType type : eq_filter_types_listed)
        out.push_back(row_sample(std::string(eq_filter_type_text(type)), {}, type));

    EqFilterParams typed;
    edit_coefficient(typed.all_pass.first_order_a1, "0.52");
    out.push_back(row_sample("All Pass, typed", typed, EqFilterType::AllPass));

    EqFilterParams second;
    second.all_pass.order = FilterOrder::Second;
    edit_coefficient(second.all_pass.second_order_a1, "1e");
    out.push_back(row_sample("All Pass 2nd, invalid", second, EqFilterType::AllPass));

    EqFilterParams sections;
    (void)update_custom(sections.custom, custom::AddSection{});
    (void)update_custom(sections.custom, custom::AddSection{});
    (void)update_custom(sections.custom, custom::EditCoefficient{1, 3, "-1.2"});
    (void)update_custom(sections.custom, custom::SelectSection{1});
    out.push_back(row_sample("Custom, 3 sections typed", sections, EqFilterType::Custom));

    EqFilterParams full = sections;
    (void)update_custom(full.custom, custom::AddSection{});
    (void)update_custom(full.custom, custom::EditCoefficient{3, 0, "1e"});
    out.push_back(row_sample("Custom, 4 sections invalid", full, EqFilterType::Custom));

    // The narrowest card the editor gives a row.
    for (EqFilterType type : {EqFilterType::LinkwitzTransform, EqFilterType::HighShelf}) {
        gallery::Sample narrow =
            row_sample(std::string(eq_filter_type_text(type)) + ", narrow", {}, type);
        narrow.width = 220;
        out.push_back(std::move(narrow));
    }
    gallery::Sample narrow_custom = row_sample("Custom, narrow", full, EqFilterType::Custom);
    narrow_custom.width = 220;
    out.push_back(std::move(narrow_custom));
    return out;
}

const gallery::Registration eq_page{{"EQ filter parameters", 40, eq_samples}};

} // namespace
} // namespace eq_filter_pages
