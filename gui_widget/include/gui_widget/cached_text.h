// A measured single-line text kept in a widget's state: measured again only
// when its text or font changes, and hit-tested by character.
#pragma once

#include "ui/services.h"

#include <optional>
#include <string>
#include <vector>

namespace gui_widget {

// Line heights of the widgets: a factor of the text size or fixed pixels.
struct LineHeightSpec {
    enum class Kind : std::uint8_t { Relative, Absolute };
    Kind kind = Kind::Relative;
    double value = 1.3;
    static LineHeightSpec relative(double f) { return {Kind::Relative, f}; }
    static LineHeightSpec absolute(double px) { return {Kind::Absolute, px}; }
    [[nodiscard]] double pixels(double text_size) const {
        return kind == Kind::Relative ? value * text_size : value;
    }
    friend bool operator==(const LineHeightSpec&, const LineHeightSpec&) = default;
};

class CachedText {
public:
    // Measures `text` again when it or the font or line height differs from
    // the last call; returns whether anything changed.
    bool refresh(const std::string& text, const ui::FontSpec& font, LineHeightSpec line_height,
                 const ui::TextMeasurer& measurer);

    [[nodiscard]] const std::string& text() const { return text_; }
    [[nodiscard]] const ui::FontSpec& font() const { return font_; }
    [[nodiscard]] double width() const { return width_; }
    [[nodiscard]] double height() const { return height_; }

    // The byte offset of the character under x (at a character boundary),
    // text().size() when x lies at or beyond the end, none when x < 0.
    [[nodiscard]] std::optional<std::size_t> hit_test(double x,
                                                      const ui::TextMeasurer& measurer) const;

private:
    std::string text_;
    ui::FontSpec font_;
    LineHeightSpec line_height_;
    bool measured_ = false;
    double width_ = 0;
    double height_ = 0;
};

// Breaks `text` into lines no wider than `max_width`: at spaces, and inside
// a word that does not fit on a line of its own (after a "/" or "\\" where
// one fits, else between characters).
[[nodiscard]] std::vector<std::string> wrap_text(const std::string& text, const ui::FontSpec& font,
                                                 double max_width,
                                                 const ui::TextMeasurer& measurer);

// The byte length of the UTF-8 sequence that starts with `lead`.
[[nodiscard]] std::size_t utf8_length(unsigned char lead);

} // namespace gui_widget
