// A measured single-line text, as the editable fields keep it in their
// state: the x of every cluster boundary, for drawing the caret and the
// selection and for hit-testing the pointer. Shaping is behind
// ParagraphShaper so that the cores stay Qt-free.
#pragma once

#include "gui_widget/text_input/value.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace gui_widget {

// The font of a paragraph: family (empty = the default font), size and line
// height in logical pixels.
struct TextFormat {
    std::string family;
    double size = 15.0;
    double line_height = 19.5;
    friend bool operator==(const TextFormat&, const TextFormat&) = default;
};

class Paragraph {
public:
    Paragraph() = default;
    // `boundaries` holds the x of each cluster boundary: one more entry than
    // there are clusters, the first 0, never decreasing.
    Paragraph(std::string text, TextFormat format, std::vector<double> boundaries, double height);

    // The string it was built from.
    [[nodiscard]] const std::string& text() const { return text_; }
    [[nodiscard]] const TextFormat& format() const { return format_; }
    [[nodiscard]] std::size_t clusters() const { return boundaries_.size() - 1; }
    [[nodiscard]] double width() const { return boundaries_.back(); }
    [[nodiscard]] double height() const { return height_; }
    // The x of the boundary before cluster `position`; none beyond the end.
    [[nodiscard]] std::optional<double> x_of(std::size_t position) const;
    // The boundary nearest to `x` (positions left of 0 give 0, right of the
    // end the end); none for an empty paragraph.
    [[nodiscard]] std::optional<std::size_t> hit(double x) const;

private:
    std::string text_;
    TextFormat format_;
    std::vector<double> boundaries_{0.0};
    double height_ = 0;
};

// Shapes texts into paragraphs. Implementations must be used on the GUI
// thread.
class ParagraphShaper {
public:
    virtual ~ParagraphShaper() = default;
    [[nodiscard]] virtual Paragraph shape(const Value& text, const TextFormat& format) const = 0;
};

// Every cluster `advance` pixels wide: for tests of the cores.
class MonospaceShaper final : public ParagraphShaper {
public:
    explicit MonospaceShaper(double advance = 8.0) : advance_(advance) {}
    [[nodiscard]] Paragraph shape(const Value& text, const TextFormat& format) const override;

private:
    double advance_;
};

} // namespace gui_widget
