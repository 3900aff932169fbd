// The type-erased element tree: what a view builds and the reconciler reads.
// Applications use Element<Msg> (element.h); this is its representation.
#pragma once

#include "ui/custom_widget.h"
#include "ui/input.h"
#include "ui/metrics.h"
#include "ui/style.h"
#include "ui/widget_styles.h"

#include <QImage>
#include <QSizeF>
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

class QPainter;
class QWidget;

namespace ui {

// Where an overlay is laid over the window content.
enum class OverlayPlacement : std::uint8_t {
    Below,        // under the anchor, aligned to its left edge (or as the alignment says)
    Above,        // over the anchor
    Right,        // beside the anchor, on its right
    Centered,     // centred in the window, on a backdrop that blocks input
    BottomCenter, // at the bottom of the window (toasts)
    Left,         // beside the anchor, on its left
    FollowCursor, // below and right of the pointer (tooltips)
    Covering,     // over the anchor's whole rectangle, centred on a backdrop that blocks
                  // input there only
};

// Whether the layer is a dialog on its own backdrop.
[[nodiscard]] constexpr bool on_backdrop(OverlayPlacement p) {
    return p == OverlayPlacement::Centered || p == OverlayPlacement::Covering;
}

// The faces of a text's family that a run of it may be drawn in.
// A sideways-only scroll area inside one that scrolls up and down: where the
// vertical wheel over it goes.
enum class VerticalWheel : std::uint8_t {
    // To the area around it: the page scrolls on over content wider than it
    // (a hex dump's rows), never held up by each row it passes.
    ToEnclosing,
    // Sideways while it can move that way, then to the area around it (the
    // profile tabs, which a user reaches by the wheel over them).
    SidewaysFirst,
};

enum class TextFace : std::uint8_t { Regular, SemiBold, Italic, SemiBoldItalic };

// A piece of one paragraph and the face it is drawn in.
struct TextPiece {
    std::string text;
    TextFace face = TextFace::Regular;
};

namespace detail {

// The bytes [begin, begin + size) of a text element's text, drawn in `face`.
struct TextRun {
    std::size_t begin = 0;
    std::size_t size = 0;
    TextFace face = TextFace::Regular;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

enum class Kind : std::uint8_t {
    Column,
    Row,
    Container,
    Scrollable,
    Stack,
    Text,
    Button,
    Slider,
    Checkbox,
    Toggler,
    TextInput,
    Image,
    Svg,
    Canvas,
    Space,
    Custom,
    Overlay,
    Map,
    Lazy,
    ProgressBar,
    MouseArea,
    Opaque,
    Strip,
};

[[nodiscard]] std::string_view kind_name(Kind kind);

using Mapper = std::function<std::any(std::any)>;

struct Node;

// A lazy element's content: what it is built from, and how.
struct LazyContent {
    std::any dependency;
    // Compares dependencies; one function per dependency type and builder,
    // so two lazy elements are the same only with the same builder.
    bool (*same)(const std::any&, const std::any&) = nullptr;
    std::function<std::shared_ptr<const Node>(const std::any&)> build;

    [[nodiscard]] bool same_as(const LazyContent& other) const {
        return same == other.same && same(dependency, other.dependency);
    }
    // Built when first asked, then kept: whoever reads the tree (the
    // reconciler, a test) reads one content.
    [[nodiscard]] const std::shared_ptr<const Node>& content() const {
        if (!built_)
            built_ = build(dependency);
        return built_;
    }

private:
    mutable std::shared_ptr<const Node> built_;
};
// A strip's items, each built the first time it is asked for: a strip of
// hundreds builds the few in view, however many it holds.
struct StripItems {
    std::size_t count = 0;
    std::function<std::shared_ptr<const Node>(std::size_t)> build;

    // Item `index` (< count), built once and then kept, so whoever reads
    // the tree reads one item.
    [[nodiscard]] const std::shared_ptr<const Node>& item(std::size_t index) const {
        if (built_.size() != count)
            built_.resize(count);
        if (!built_[index])
            built_[index] = build(index);
        return built_[index];
    }

private:
    mutable std::vector<std::shared_ptr<const Node>> built_;
};
using CustomFactory = std::function<std::unique_ptr<QWidget>(std::shared_ptr<WidgetContext>)>;

// One element. Every field has a meaning for some kinds only; the builders
// of element.h set the ones of their kind. Nodes are built afresh by every
// view and never change once handed to the reconciler.
struct Node {
    Kind kind = Kind::Space;
    std::string key;
    Length width;
    Length height;

    // Layout elements.
    double spacing = 0;
    Padding padding;
    Align align_x = Align::Start;
    Align align_y = Align::Start;
    ContainerStyle style;
    // A row of tabs: the index of the tab shown (see Element::tab_row).
    std::optional<std::size_t> current_tab;

    // Content.
    std::string text; // text, button or checkbox label, text-input value
    std::string placeholder;
    double text_size = 0;    // 0: the default text size
    std::string font_family; // empty: the default family ("icons" for the icon font)
    bool bold = false;
    bool italic = false;
    std::optional<Color> color;
    // Text: wraps between words. Button: a label of several words may wrap
    // between them where the button is given less than its line.
    bool wrap = false;
    // Text: the bytes [link_begin, link_begin + link_size) of `text` are a
    // link drawn in `link_color`; a click on them sends on_press.
    std::size_t link_begin = 0;
    std::size_t link_size = 0;
    std::optional<Color> link_color;
    // Text: runs in faces of their own, in order and apart; the rest of the
    // text is drawn in the element's font.
    std::vector<TextRun> runs;
    bool secure = false;
    bool enabled = true;
    // Button: the dialog's own cancel or close control, pressed by Escape.
    bool cancels = false;
    double min = 0, max = 1, step = 0, value = 0;
    bool checked = false;
    bool horizontal = true;
    std::shared_ptr<const QImage> image;
    std::shared_ptr<const std::string> svg;
    std::uint64_t revision = 0; // canvas: repainted when it changes

    // Overlay: children[0] is the anchor, children[1] (when present) the layer.
    OverlayPlacement placement = OverlayPlacement::Below;
    double gap = 0;
    // A tooltip: the layer shows only after the pointer has rested this
    // many milliseconds over the anchor, and hides when it leaves.
    std::optional<double> hover_delay_ms;
    // A tooltip: the space kept around the tip inside its frame (logical
    // pixels); the frame is what is placed beside the anchor.
    double tip_padding = 0;
    // Layout elements: the widest they may be (logical pixels; 0: no limit).
    double max_width = 0;
    // A button: the least width (logical pixels; 0: its label's own).
    double min_width = 0;
    // Layout elements: the tallest they may be (logical pixels; 0: no limit).
    double max_height = 0;
    // Layout elements in a scroll area: no taller than the area's view.
    bool within_view = false;
    // A scroll area: scrolls up and down only, its content as wide as the view.
    bool vertical_only = false;
    // A scroll area: scrolls sideways only, as tall as its content and bar.
    bool horizontal_only = false;
    // A sideways-only scroll area: where the vertical wheel over it goes
    // while an area around it scrolls up and down.
    VerticalWheel vertical_wheel = VerticalWheel::ToEnclosing;
    // An overlay: which dialog its layer shows (another one opens anew).
    std::string layer_identity;
    // A row: its children one under another when they do not fit side by side.
    bool folds = false;
    // A strip: the width of each item (logical pixels), and the items.
    double item_width = 0;
    std::shared_ptr<const StripItems> strip_items;

    // Custom widgets.
    std::optional<std::type_index> custom_tag;
    std::any record;
    CustomFactory make_custom;

    // Handlers; an empty std::any result sends nothing.
    std::function<std::any()> on_press;
    std::function<std::any()> on_release;
    std::function<std::any()> on_submit;
    std::function<std::any(double)> on_change;
    std::function<std::any(bool)> on_toggle;
    std::function<std::any(std::string)> on_input;
    std::function<std::any()> on_dismiss;            // overlay: outside press or Escape
    std::function<std::any()> on_enter;              // mouse area
    std::function<std::any()> on_exit;               // mouse area
    std::function<std::any(double, double)> on_move; // mouse area: logical x, y
    std::function<void(QPainter&, QSizeF)> paint;
    std::function<std::any(const PointerEvent&)> on_pointer;
    Mapper mapper;                           // Map: lifts the child's messages
    std::shared_ptr<const LazyContent> lazy; // Lazy: the content, built when asked
    ButtonStyleFn button_style;              // button: drawn by status; none: Qt's own look
    // Other built-ins drawn by status (the alternative of the node's kind);
    // none: their plain look.
    StatusStyle status_style;

    std::vector<std::shared_ptr<const Node>> children;

    // Whether every field but the children and the handlers is equal.
    [[nodiscard]] bool same_props(const Node& other) const;
};

using NodePtr = std::shared_ptr<const Node>;

} // namespace detail
} // namespace ui
