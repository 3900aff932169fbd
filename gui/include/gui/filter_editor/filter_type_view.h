// The parameter area of one EQ row (or of the new filter): the controls of
// the selected type, whose messages are that type's FilterTypeMessage.
#pragma once

#include "gui/filter_editor/filter_type_message.h"
#include "ui/element.h"

namespace merovane::filter_editor {

inline constexpr const char* order_label = "Order:";

[[nodiscard]] ui::Element<FilterTypeMessage> filter_type_view(const EqFilterParams& params,
                                                              EqFilterType type);
// The same controls, from the selected type's parameters alone.
[[nodiscard]] ui::Element<FilterTypeMessage> filter_type_view(const FilterTypeParams& params);

// The All Pass controls alone: frequency, order pick list and the
// coefficient fields of the shown order.
[[nodiscard]] ui::Element<AllPassMessage> all_pass_params_view(const AllPassParams& params);

} // namespace merovane::filter_editor
