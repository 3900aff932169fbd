/*
 * Keeps shaped text as an ascending row of boundary x positions, built by the shaper at a constant
 * advance, so that a position can be turned into an x and an x back into the nearest position.
 */
#include "gui_widget/paragraph.h"

#include <algorithm>
#include <cmath>

namespace gui_widget {

Paragraph::Paragraph(std::string text, TextFormat format, std::vector<double> boundaries,
                     double height)
    : text_(std::move(text)), format_(std::move(format)), boundaries_(std::move(boundaries)),
      height_(height) {
    if (boundaries_.empty())
        boundaries_.push_back(0.0);
}

std::optional<double> Paragraph::x_of(std::size_t position) const {
    if (position >= boundaries_.size())
        return std::nullopt;
    return boundaries_[position];
}

// The search needs ascending boundaries. With 0, 8, 16 an x of 13 gives 2, while 12 is a tie and
// goes left to 1; an x outside the row snaps to the nearer end.
std::optional<std::size_t> Paragraph::hit(double x) const {
    if (clusters() == 0 || std::isnan(x))
        return std::nullopt;
    const auto it = std::lower_bound(boundaries_.begin(), boundaries_.end(), x);
    if (it == boundaries_.begin())
        return 0;
    if (it == boundaries_.end())
        return clusters();
    const auto after = static_cast<std::size_t>(it - boundaries_.begin());
    // The nearer of the two boundaries around x.
    return (*it - x) < (x - *(it - 1)) ? after : after - 1;
}

Paragraph MonospaceShaper::shape(const Value& text, const TextFormat& format) const {
    std::vector<double> b(text.len() + 1);
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = advance_ * static_cast<double>(i);
    return Paragraph(text.to_string(), format, std::move(b), format.line_height);
}

} // namespace gui_widget
