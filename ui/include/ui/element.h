// Element<Msg>: the light tree a view builds afresh every time, whose
// handlers produce the application's messages; Elements<Msg> builds it.
#pragma once

#include "base/panic.h"
#include "ui/node.h"

#include <concepts>
#include <initializer_list>
#include <type_traits>
#include <utility>

namespace ui {

template <class Msg>
class Element;

namespace detail {
template <class Dep, class Build>
bool same_dependency(const std::any& a, const std::any& b) {
    return std::any_cast<const Dep&>(a) == std::any_cast<const Dep&>(b);
}

template <class Msg>
std::any wrap(Msg m) {
    static_assert(std::is_copy_constructible_v<Msg>,
                  "messages must be copyable; hold large or move-only payloads in a shared_ptr");
    return std::any(std::move(m));
}
} // namespace detail

// A handle on one node under construction. Copies share the node, so an
// element is built once and then handed to its parent. Setters that do not
// apply to the element's kind are a programming error and panic.
template <class Msg>
class Element {
public:
    using Message = Msg;

    explicit Element(std::shared_ptr<detail::Node> node) : node_(std::move(node)) {}

    // Pairs the element with a key: among its siblings, a keyed element keeps
    // its widget (and focus, caret, scroll) wherever it moves.
    Element key(std::string k) const {
        return set([&](auto& n) { n.key = std::move(k); });
    }
    Element width(Length l) const {
        return set([&](auto& n) { n.width = l; });
    }
    Element height(Length l) const {
        return set([&](auto& n) { n.height = l; });
    }
    Element padding(Padding p) const {
        return set([&](auto& n) { n.padding = p; });
    }
    Element spacing(double s) const {
        return set([&](auto& n) { n.spacing = s; });
    }
    Element align_x(Align a) const {
        return set([&](auto& n) { n.align_x = a; });
    }
    Element align_y(Align a) const {
        return set([&](auto& n) { n.align_y = a; });
    }
    Element style(ContainerStyle s) const {
        return set([&](auto& n) { n.style = s; });
    }
    Element size(double text_px) const {
        return set([&](auto& n) { n.text_size = text_px; });
    }
    // A named font family, such as the embedded "icons".
    Element font(std::string family) const {
        return set([&](auto& n) { n.font_family = std::move(family); });
    }
    Element bold(bool b = true) const {
        return set([&](auto& n) { n.bold = b; });
    }
    // The family's italic face, bundled with the application.
    Element italic(bool i = true) const {
        return set([&](auto& n) { n.italic = i; });
    }
    Element color(Color c) const {
        return set([&](auto& n) { n.color = c; });
    }
    Element wrap(bool w = true) const {
        return set([&](auto& n) { n.wrap = w; });
    }
    Element secure(bool s = true) const {
        return set([&](auto& n) { n.secure = s; });
    }
    Element placeholder(std::string p) const {
        return set([&](auto& n) { n.placeholder = std::move(p); });
    }
    Element revision(std::uint64_t r) const {
        return set([&](auto& n) { n.revision = r; });
    }
    Element gap(double g) const {
        return set([&](auto& n) { n.gap = g; });
    }
    // Layout elements: the widest they may be, logical pixels (wrapped
    // texts inside break their lines to stay within it).
    Element max_width(double px) const {
        expect(
            {detail::Kind::Column, detail::Kind::Row, detail::Kind::Container, detail::Kind::Stack},
            "max_width");
        return set([&](auto& n) { n.max_width = px; });
    }
    // Button: at least this wide, logical pixels, and wider where its label
    // and padding need more (a row's buttons of one width whose longest
    // label outgrows it at some zoom keep that label whole).
    Element min_width(double px) const {
        expect({detail::Kind::Button}, "min_width");
        return set([&](auto& n) { n.min_width = px; });
    }
    // Layout elements: the tallest they may be, logical pixels. Around a
    // scroll area that scrolls up and down, the element takes its content's
    // height up to this and the area scrolls beyond it.
    Element max_height(double px) const {
        expect(
            {detail::Kind::Column, detail::Kind::Row, detail::Kind::Container, detail::Kind::Stack},
            "max_height");
        if (node_->within_view)
            base::panic("ui::Element::max_height does not go with within_view");
        return set([&](auto& n) { n.max_height = px; });
    }
    // Layout elements inside a scroll area: at most as tall as the area's
    // visible height less the room above the element and the padding below
    // it, yet never shorter than their content needs. A column that fills
    // its height then ends within view (its last row visible without
    // scrolling) even where a sibling makes the scrolled content taller.
    Element within_view() const {
        expect({detail::Kind::Column, detail::Kind::Row, detail::Kind::Container}, "within_view");
        if (node_->max_height > 0)
            base::panic("ui::Element::within_view does not go with max_height");
        return set([&](auto& n) { n.within_view = true; });
    }
    // Scrollable: up and down only. The content is laid out at the view's
    // width whatever its widest word or row asks (a wrapped text breaks its
    // lines there, a word longer than the line where it must), and no
    // horizontal bar shows. By default a scroll area scrolls either way.
    Element vertical() const {
        expect({detail::Kind::Scrollable}, "vertical");
        return set([&](auto& n) { n.vertical_only = true; });
    }
    // Scrollable: sideways only. The content takes the view's height, and
    // the area is as tall as its content, its bar's width added while the
    // content is wider than the area (a row of tabs whose bar shows only
    // in a narrow window, a hex dump's rows). The vertical wheel scrolls it
    // sideways (wheel down moves on to the right) and goes on to the area
    // around it at either end; inside an area that scrolls up and down it
    // goes there at once unless `wheel` is SidewaysFirst.
    Element horizontal(VerticalWheel wheel = VerticalWheel::ToEnclosing) const {
        expect({detail::Kind::Scrollable}, "horizontal");
        return set([&](auto& n) {
            n.horizontal_only = true;
            n.vertical_wheel = wheel;
        });
    }
    // Overlay: which dialog the layer shows. A dialog of another identity
    // (Licences opened from About) is a new layer: it opens at its top,
    // with the focus moved into it, never at the place the last one was
    // scrolled to.
    Element dialog_identity(std::string identity) const {
        expect({detail::Kind::Overlay}, "dialog_identity");
        return set([&](auto& n) { n.layer_identity = std::move(identity); });
    }
    // Row: given less width than its children's least widths take side by
    // side (with the spacing), it lays them one under another instead, each
    // across the whole width, the spacing between them: a text in it is
    // never cut or wrapped to keep the row. A child that fills the width
    // keeps its alignment inside it (a container aligned to the end puts
    // its text at the right on either form).
    Element fold() const {
        expect({detail::Kind::Row}, "fold");
        return set([&](auto& n) { n.folds = true; });
    }
    // Row: a row of tabs, `current` the one shown. The row is one Tab stop,
    // as desktop tab bars are: with the keyboard's focus it rings the
    // current tab, and Left, Right, Home and End send the on_press of the
    // tab they reach (the message a click on it sends). Each tab is a
    // direct child with on_press (a mouse area or a button); the others
    // are passed over. A `current` past the children makes none current.
    // Without it the row is plain again, its buttons Tab stops of their own.
    Element tab_row(std::size_t current) const {
        expect({detail::Kind::Row}, "tab_row");
        return set([&](auto& n) { n.current_tab = current; });
    }
    // Tooltip: the space kept around the tip inside its frame; the frame,
    // not the tip, lies `gap` beside the anchor and inside the window, so
    // the tip may take the window less twice this.
    Element tip_padding(double px) const {
        expect({detail::Kind::Overlay}, "tip_padding");
        return set([&](auto& n) { n.tip_padding = px; });
    }

    // Adds a child to a column, row or stack.
    Element push(Element child) const {
        expect({detail::Kind::Column, detail::Kind::Row, detail::Kind::Stack}, "push");
        node_->children.push_back(std::move(child.node_));
        return *this;
    }

    // Button: the message sent on a click; without one the button is
    // disabled. Mouse area: sent on a press over it (captured).
    Element on_press(Msg m) const {
        expect({detail::Kind::Button, detail::Kind::MouseArea}, "on_press");
        node_->enabled = true;
        node_->on_press = [m = std::move(m)]() { return detail::wrap(m); };
        return *this;
    }
    // Button: the cancel or close control of the dialog it stands in
    // ("Cancel", "Close", "×"): Escape in that dialog presses it, while it
    // is enabled. Never mark a button that changes or loses anything.
    Element cancels() const {
        expect({detail::Kind::Button}, "cancels");
        node_->cancels = true;
        return *this;
    }
    // Slider: value -> Msg while dragging.
    template <class F>
    Element on_change(F f) const {
        expect({detail::Kind::Slider}, "on_change");
        node_->on_change = [f = std::move(f)](double v) { return detail::wrap<Msg>(f(v)); };
        return *this;
    }
    Element on_release(Msg m) const {
        expect({detail::Kind::Slider, detail::Kind::MouseArea}, "on_release");
        node_->on_release = [m = std::move(m)]() { return detail::wrap(m); };
        return *this;
    }
    // Checkbox, toggler: new state -> Msg.
    template <class F>
    Element on_toggle(F f) const {
        expect({detail::Kind::Checkbox, detail::Kind::Toggler}, "on_toggle");
        node_->on_toggle = [f = std::move(f)](bool v) { return detail::wrap<Msg>(f(v)); };
        return *this;
    }
    // Text input: the whole new text -> Msg, on every edit by the user.
    template <class F>
    Element on_input(F f) const {
        expect({detail::Kind::TextInput}, "on_input");
        node_->on_input = [f = std::move(f)](std::string s) {
            return detail::wrap<Msg>(f(std::move(s)));
        };
        return *this;
    }
    Element on_submit(Msg m) const {
        expect({detail::Kind::TextInput}, "on_submit");
        node_->on_submit = [m = std::move(m)]() { return detail::wrap(m); };
        return *this;
    }
    // Canvas: pointer event -> optional<Msg>.
    template <class F>
    Element on_pointer(F f) const {
        expect({detail::Kind::Canvas}, "on_pointer");
        node_->on_pointer = [f = std::move(f)](const PointerEvent& e) -> std::any {
            std::optional<Msg> m = f(e);
            return m ? detail::wrap(std::move(*m)) : std::any();
        };
        return *this;
    }
    // Overlay: sent on a press outside the layer or on Escape.
    Element on_dismiss(Msg m) const {
        expect({detail::Kind::Overlay}, "on_dismiss");
        node_->on_dismiss = [m = std::move(m)]() { return detail::wrap(m); };
        return *this;
    }

    // Button: its look by status, from the theme (`ui::primary_button`, or
    // the application's own function).
    Element style(ButtonStyleFn fn) const {
        expect({detail::Kind::Button}, "style");
        node_->button_style = std::move(fn);
        return *this;
    }
    // The other built-ins: their look by status, from the theme (the
    // defaults of widget_styles.h, or the application's own functions).
    // Containers (and the other layout elements) are Idle or Hovered.
    Element style(ContainerStyleFn fn) const {
        expect({detail::Kind::Container, detail::Kind::Column, detail::Kind::Row,
                detail::Kind::Stack, detail::Kind::MouseArea},
               "style");
        return set_status_style(std::move(fn));
    }
    Element style(TextInputStyleFn fn) const {
        expect({detail::Kind::TextInput}, "style");
        return set_status_style(std::move(fn));
    }
    Element style(CheckboxStyleFn fn) const {
        expect({detail::Kind::Checkbox}, "style");
        return set_status_style(std::move(fn));
    }
    Element style(SliderStyleFn fn) const {
        expect({detail::Kind::Slider}, "style");
        return set_status_style(std::move(fn));
    }
    Element style(TogglerStyleFn fn) const {
        expect({detail::Kind::Toggler}, "style");
        return set_status_style(std::move(fn));
    }
    Element style(ProgressBarStyleFn fn) const {
        expect({detail::Kind::ProgressBar}, "style");
        return set_status_style(std::move(fn));
    }
    // On a dialog's overlay (modal()): the look of the bars the dialog
    // scrolls with where the window is too small for it.
    Element style(ScrollableStyleFn fn) const {
        expect({detail::Kind::Scrollable, detail::Kind::Strip, detail::Kind::Overlay}, "style");
        return set_status_style(std::move(fn));
    }
    // Overlay: shows the layer only while the pointer rests over the anchor
    // (a tooltip).
    Element hover_delay(double ms) const {
        expect({detail::Kind::Overlay}, "hover_delay");
        node_->hover_delay_ms = ms;
        return *this;
    }
    // Mouse area: the pointer entered, left, or moved over it (logical
    // pixels in the area: f(x, y) -> Msg).
    Element on_enter(Msg m) const {
        expect({detail::Kind::MouseArea}, "on_enter");
        node_->on_enter = [m = std::move(m)]() { return detail::wrap(m); };
        return *this;
    }
    Element on_exit(Msg m) const {
        expect({detail::Kind::MouseArea}, "on_exit");
        node_->on_exit = [m = std::move(m)]() { return detail::wrap(m); };
        return *this;
    }
    template <class F>
    Element on_move(F f) const {
        expect({detail::Kind::MouseArea}, "on_move");
        node_->on_move = [f = std::move(f)](double x, double y) {
            return detail::wrap<Msg>(f(x, y));
        };
        return *this;
    }

    // Lifts this element's messages into the parent's message type.
    template <class F>
    Element<std::invoke_result_t<F, Msg>> map(F f) const {
        using Out = std::invoke_result_t<F, Msg>;
        auto n = std::make_shared<detail::Node>();
        n->kind = detail::Kind::Map;
        n->width = node_->width;
        n->height = node_->height;
        n->mapper = [f = std::move(f)](std::any in) -> std::any {
            return detail::wrap<Out>(f(std::any_cast<Msg&&>(std::move(in))));
        };
        n->children.push_back(node_);
        return Element<Out>(std::move(n));
    }

    [[nodiscard]] detail::NodePtr node() const { return node_; }

private:
    template <class Fn>
    Element set_status_style(Fn fn) const {
        node_->status_style = std::move(fn);
        return *this;
    }
    template <class F>
    Element set(F&& f) const {
        f(*node_);
        return *this;
    }
    void expect(std::initializer_list<detail::Kind> kinds, const char* what) const {
        for (auto k : kinds)
            if (node_->kind == k)
                return;
        base::panic(std::string("ui::Element::") + what + " does not apply to a " +
                    std::string(detail::kind_name(node_->kind)));
    }

    std::shared_ptr<detail::Node> node_;
};

// The element builders for one message type: `using E = ui::Elements<Message>;`
// then `E::column({E::text("Volume"), E::button("Save").on_press(Save{})})`.
template <class Msg>
struct Elements {
    using El = Element<Msg>;

    static El column(std::initializer_list<El> children = {}) {
        return parent(detail::Kind::Column, children);
    }
    static El column(std::vector<El> children) { return parent(detail::Kind::Column, children); }
    static El row(std::initializer_list<El> children = {}) {
        return parent(detail::Kind::Row, children);
    }
    static El row(std::vector<El> children) { return parent(detail::Kind::Row, children); }
    // Children laid over each other, the last on top.
    static El stack(std::initializer_list<El> children = {}) {
        return parent(detail::Kind::Stack, children);
    }
    static El stack(std::vector<El> children) { return parent(detail::Kind::Stack, children); }
    static El container(El child) {
        return parent(detail::Kind::Container, std::initializer_list<El>{child});
    }
    static El scrollable(El child) {
        return parent(detail::Kind::Scrollable, std::initializer_list<El>{child});
    }
    // A row of `items` in a scroll area that scrolls sideways, each item
    // `item_width` logical pixels wide and `.spacing()` apart, for lists
    // too long to realise whole: only the items in view and a few on either
    // side have widgets, made as the strip scrolls, while the bar spans
    // every item. The item holding the focus keeps its widgets. Items
    // should be keyed (and lazy, so an unchanged one costs a comparison);
    // an item out of view is found by its key only once scrolled to (the
    // ScrollTo effect scrolls to it).
    static El strip(double item_width, std::vector<El> items = {}) {
        auto nodes = std::make_shared<std::vector<std::shared_ptr<const detail::Node>>>();
        nodes->reserve(items.size());
        for (const auto& item : items)
            nodes->push_back(item.node());
        auto n = make(detail::Kind::Strip);
        n->item_width = item_width;
        auto shared = std::make_shared<detail::StripItems>();
        shared->count = nodes->size();
        shared->build = [nodes](std::size_t i) { return (*nodes)[i]; };
        n->strip_items = std::move(shared);
        return El(std::move(n));
    }
    // The same with `count` items, item i being what `item(i)` gives: only
    // the items the strip realises are built, so a list of hundreds costs a
    // view the few in view. `item` reads nothing but what it holds.
    static El strip(double item_width, std::size_t count, std::function<El(std::size_t)> item) {
        auto n = make(detail::Kind::Strip);
        n->item_width = item_width;
        auto items = std::make_shared<detail::StripItems>();
        items->count = count;
        items->build = [item = std::move(item)](std::size_t i) { return item(i).node(); };
        n->strip_items = std::move(items);
        return El(std::move(n));
    }
    // Hears the pointer over `child`: on_enter, on_exit, on_move, on_press
    // and on_release. Presses the child itself takes do not reach it.
    static El mouse_area(El child) {
        return parent(detail::Kind::MouseArea, std::initializer_list<El>{child});
    }
    // The element `build(dependency)` returns, built only when `dependency`
    // differs from the one the element at its place (or with its key) was
    // last built from, or when something inside sent a message since: an
    // unchanged one costs the reconciler one comparison however much it
    // holds, so an edit of one card of a long list touches that card alone.
    // `build` reads nothing but its argument. The maps around the element
    // lift its messages as they stand in the newest view.
    template <class Dep, class Build>
    static El lazy(Dep dependency, Build build) {
        static_assert(std::equality_comparable<Dep>, "a lazy element's dependency is compared");
        auto content = std::make_shared<detail::LazyContent>();
        content->dependency = std::any(std::move(dependency));
        content->same = &detail::same_dependency<Dep, Build>;
        content->build = [f = std::move(build)](const std::any& d) -> detail::NodePtr {
            return El(f(std::any_cast<const Dep&>(d))).node();
        };
        auto n = make(detail::Kind::Lazy);
        n->lazy = std::move(content);
        return El(std::move(n));
    }
    // A cover that takes every pointer event over it (presses, releases,
    // moves, the wheel), so nothing beneath reacts: a busy layer, a dialog's
    // backdrop. The controls inside `child` still take their own. Any other
    // layer of a stack whose content takes no input (a dimming, a label)
    // lets the pointer through to the layers beneath.
    static El opaque(El child) {
        return parent(detail::Kind::Opaque, std::initializer_list<El>{child});
    }
    // `tip` laid over the window once the pointer has rested strictly longer
    // than `delay_ms` over `content` (and the content shows no layer of its
    // own), until it leaves; a press on the content hides it until the
    // pointer has left. Centred on the given side of the content (Above,
    // Below, Left, Right) and kept inside the window; FollowCursor puts the
    // tip's lower left corner at the pointer. The hover state lives in the
    // realised widget, so views need not track it.
    static El tooltip(El content, std::optional<El> tip,
                      OverlayPlacement placement = OverlayPlacement::FollowCursor,
                      double delay_ms = 500) {
        return overlay(std::move(content), std::move(tip), placement).hover_delay(delay_ms);
    }

    static El text(std::string content) {
        auto n = make(detail::Kind::Text);
        n->text = std::move(content);
        return El(std::move(n));
    }
    // One text that flows as a paragraph (with wrap()) with a link inside
    // it: `before`, then `link` drawn in `link_color`, then `after`. A click
    // on the link's words sends `on_link`; the rest is plain text.
    static El text_with_link(const std::string& before, const std::string& link,
                             const std::string& after, Color link_color, Msg on_link) {
        auto n = make(detail::Kind::Text);
        n->text = before + link + after;
        n->link_begin = before.size();
        n->link_size = link.size();
        n->link_color = link_color;
        n->on_press = [m = std::move(on_link)]() { return detail::wrap(m); };
        return El(std::move(n));
    }
    // One text that flows as a paragraph (with wrap()) whose pieces are
    // drawn each in its own face: measured, broken into lines and painted
    // as one text, so a word may end a line in one face and the next start
    // in another.
    static El styled_text(std::vector<TextPiece> pieces) {
        auto n = make(detail::Kind::Text);
        for (auto& p : pieces) {
            if (p.face != TextFace::Regular && !p.text.empty())
                n->runs.push_back({n->text.size(), p.text.size(), p.face});
            n->text += p.text;
        }
        return El(std::move(n));
    }
    // A disabled button until on_press is set.
    static El button(std::string label) {
        auto n = make(detail::Kind::Button);
        n->text = std::move(label);
        n->enabled = false;
        n->padding = Padding::xy(5, 10);
        return El(std::move(n));
    }
    // A button showing `content` inside its padding: a press anywhere on it
    // is the button's, but for the controls inside, which take their own.
    static El button(El content) {
        auto n = make(detail::Kind::Button);
        n->enabled = false;
        n->padding = Padding::xy(5, 10);
        n->children.push_back(content.node());
        return El(std::move(n));
    }
    static El slider(double min, double max, double value, double step = 1.0) {
        auto n = make(detail::Kind::Slider);
        n->min = min;
        n->max = max;
        n->value = value;
        n->step = step;
        n->width = Length::fill();
        return El(std::move(n));
    }
    // A bar filled by (value - min) / (max - min); `.color()` is the bar,
    // `.style()`'s background the track.
    static El progress_bar(double min, double max, double value) {
        auto n = make(detail::Kind::ProgressBar);
        n->min = min;
        n->max = max;
        n->value = value;
        n->width = Length::fill();
        return El(std::move(n));
    }
    static El checkbox(std::string label, bool checked) {
        auto n = make(detail::Kind::Checkbox);
        n->text = std::move(label);
        n->checked = checked;
        return El(std::move(n));
    }
    static El toggler(std::string label, bool on) {
        auto n = make(detail::Kind::Toggler);
        n->text = std::move(label);
        n->checked = on;
        return El(std::move(n));
    }
    static El text_input(std::string placeholder, std::string value) {
        auto n = make(detail::Kind::TextInput);
        n->placeholder = std::move(placeholder);
        n->text = std::move(value);
        n->padding = Padding::all(5);
        return El(std::move(n));
    }
    // The image is shared, not copied; a new pointer means a new picture.
    static El image(std::shared_ptr<const QImage> picture) {
        auto n = make(detail::Kind::Image);
        n->image = std::move(picture);
        return El(std::move(n));
    }
    static El svg(std::shared_ptr<const std::string> document) {
        auto n = make(detail::Kind::Svg);
        n->svg = std::move(document);
        return El(std::move(n));
    }
    // Painted by `paint` over a QPainter in logical pixels (the zoom is
    // already applied to the painter); repainted when `revision` changes.
    static El canvas(std::function<void(QPainter&, QSizeF)> paint, std::uint64_t revision) {
        auto n = make(detail::Kind::Canvas);
        n->paint = std::move(paint);
        n->revision = revision;
        n->width = Length::fill();
        n->height = Length::fill();
        return El(std::move(n));
    }
    static El space(Length width = Length::shrink(), Length height = Length::shrink()) {
        auto n = make(detail::Kind::Space);
        n->width = width;
        n->height = height;
        return El(std::move(n));
    }
    static El horizontal_space() { return space(Length::fill(), Length::shrink()); }
    static El vertical_space() { return space(Length::shrink(), Length::fill()); }

    // `layer` laid over the window content next to `anchor` (or centred on a
    // backdrop) by the window's overlay host; it sees events first.
    static El overlay(El anchor, std::optional<El> layer, OverlayPlacement placement) {
        auto n = make(detail::Kind::Overlay);
        n->placement = placement;
        n->width = anchor.node()->width;
        n->height = anchor.node()->height;
        n->children.push_back(anchor.node());
        if (layer)
            n->children.push_back(layer->node());
        return El(std::move(n));
    }
    // A dialog over `content`, centred on an input-blocking backdrop that
    // keeps the keyboard (focus moves into the dialog and returns when it
    // closes). The wrapper is the same element whether or not a dialog is
    // shown, so opening one never rebuilds the screen beneath it: use it
    // on every view, with none while no dialog is open. The same holds for
    // overlay(): keep the wrapper and pass none as the layer.
    static El modal(El content, std::optional<El> dialog) {
        return overlay(std::move(content), std::move(dialog), OverlayPlacement::Centered);
    }
    static El modal(El content, El dialog) {
        return modal(std::move(content), std::optional<El>(std::move(dialog)));
    }
    // As modal(), but the backdrop covers only `content`: the rest of the
    // window stays usable while the dialog shows (a screen's own dialog
    // under the window's bars). The dialog still keeps the keyboard while
    // the focus is in it.
    static El modal_over(El content, std::optional<El> dialog) {
        return overlay(std::move(content), std::move(dialog), OverlayPlacement::Covering);
    }

    // A custom widget W: a QWidget implementing CustomWidget, constructible
    // from std::shared_ptr<WidgetContext>, with a nested `Record` type. The
    // widget type is the element's kind for the reconciler.
    template <class W>
    static El custom(typename W::Record record) {
        auto n = make(detail::Kind::Custom);
        n->custom_tag = std::type_index(typeid(W));
        n->record = std::any(std::move(record));
        n->make_custom = [](std::shared_ptr<WidgetContext> ctx) -> std::unique_ptr<QWidget> {
            return std::make_unique<W>(std::move(ctx));
        };
        return El(std::move(n));
    }

private:
    static std::shared_ptr<detail::Node> make(detail::Kind kind) {
        auto n = std::make_shared<detail::Node>();
        n->kind = kind;
        return n;
    }
    template <class Range>
    static El parent(detail::Kind kind, const Range& children) {
        auto n = make(kind);
        n->children.reserve(children.size());
        for (const auto& c : children)
            n->children.push_back(c.node());
        if (kind == detail::Kind::Container || kind == detail::Kind::Scrollable ||
            kind == detail::Kind::MouseArea || kind == detail::Kind::Opaque) {
            n->width = children.begin()->node()->width;
            n->height = children.begin()->node()->height;
        }
        return El(std::move(n));
    }
};

} // namespace ui
