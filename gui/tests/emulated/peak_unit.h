// A Kestavo-8 whose output 1 holds one peak filter, and the filter card's
// gain field as the filter-editor window shows it: what the end-to-end
// tests of an EQ edit start from.
#pragma once

#include "dsp_protocol/profile/parse_profile.h"
#include "dsp_protocol/profile/serialise_profile.h"
#include "gui/testing/emulated_app.h"
#include "gui_widget/spin_box_widget.h"

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace merovane::testing {

// Output 1 of slot 1 holds one peak filter: 100 Hz, -3.0 dB, Q 1.41.
inline EmulatedUnit unit_with_a_peak(const std::string& serial) {
    using dsp_protocol::Model;
    EmulatedUnit unit = emulated_kestavo8(serial);
    auto profile = *dsp_protocol::parse_profile(unit.firmware->slots[0], Model::Kestavo8);
    profile.outputs[0].eq_filters = {dsp::eq::Peak{true, 1000, -30, 1410}};
    unit.firmware->slots[0] =
        *dsp_protocol::serialise_profile(profile, dsp_protocol::FormatVersion::V2, Model::Kestavo8);
    return unit;
}

// The visible spin boxes of a window, top to bottom, left to right.
inline std::vector<QRect> spin_boxes(QWidget& window) {
    std::vector<QRect> out;
    for (QWidget* w : window.findChildren<QWidget*>())
        if (w->isVisible() && dynamic_cast<ui::CoreWidget<gui_widget::SpinBoxCore>*>(w))
            out.emplace_back(w->mapTo(&window, QPoint(0, 0)), w->size());
    std::sort(out.begin(), out.end(), [](const QRect& a, const QRect& b) {
        return std::pair(a.top(), a.left()) < std::pair(b.top(), b.left());
    });
    return out;
}

// The centre of the card's gain, the second visible spin box from the top
// (below its frequency); none when the card's fields do not show.
inline std::optional<QPoint> gain_field(QWidget& window) {
    const auto boxes = spin_boxes(window);
    if (boxes.size() < 3)
        return std::nullopt;
    return boxes[1].center();
}

} // namespace merovane::testing
