#include "screen_fit.h"

#include "gui/widget/chart/chart_widget.h"
#include "gui_widget/feedback_cores.h"
#include "gui_widget/placed_widget.h"
#include "gui_widget/toast.h"
#include "ui/node.h"
#include "ui/overlay_host.h"
#include "ui/reconciler.h"
#include "ui/testing/painted_lines.h"
#include "ui/testing/scroll_bar_look.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScrollBar>
#include <QTextDocumentFragment>
#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <map>
#include <optional>

namespace merovane::testing {
namespace {

using ui::detail::Kind;

// A scroll bar a user can find and drag: shown, and at least this many
// view pixels across and along (a 3 px line or a 10 px dot is neither).
constexpr double usable_bar_thickness = 6;
constexpr double usable_bar_length = 30;
// Its scroller as drawn, to be found and grabbed (a 10 px dot is not).
constexpr double usable_scroller_length = 20;
// The slim bars' thickness in view pixels: no bar a user must use is thinner.
constexpr double slim_bar_thickness = 10;
// Pixels a size may fall short of its natural one by rounding alone.
constexpr int rounding = 1;

struct Control {
    QWidget* widget = nullptr;
    std::string name;
    Kind kind = Kind::Button;
    std::optional<ui::Color> link; // a text's link's colour: its words are pressed
};

bool pressable(const ui::ElementRef& e) {
    const ui::detail::Node& n = *e.node;
    switch (n.kind) {
    case Kind::Button:
        return n.enabled && static_cast<bool>(n.on_press);
    case Kind::Checkbox:
    case Kind::Toggler:
        return n.enabled && static_cast<bool>(n.on_toggle);
    case Kind::Slider:
        return n.enabled && static_cast<bool>(n.on_change);
    case Kind::TextInput:
        return n.enabled;
    case Kind::Text:
        return n.link_size > 0 && static_cast<bool>(n.on_press);
    case Kind::Custom:
        // A custom control that takes the focus is one a user presses or
        // types into (a pick list, a spin box, a segmented button).
        return e.widget->focusPolicy() != Qt::NoFocus;
    default:
        return false;
    }
}

// A text's first line, shortened to be named in a finding.
std::string first_words(const std::string& text) {
    const std::string line = text.substr(0, text.find('\n'));
    return line.size() > 60 ? line.substr(0, 60) + "..." : line;
}

std::string name_of(const ui::ElementRef& e) {
    if (!e.key.empty())
        return e.key;
    if (!e.node->text.empty())
        return fmt::format("\"{}\"", first_words(e.node->text));
    return std::string(ui::detail::kind_name(e.node->kind));
}

// The dialog on its backdrop stacked highest, if one shows: while it does,
// only its own controls take presses.
QWidget* top_dialog(ui::RuntimeCore& core, ui::WindowId window) {
    const ui::OverlayHost* host = core.overlays(window);
    if (!host)
        return nullptr;
    QWidget* found = nullptr;
    for (ui::OverlayLayer* layer : host->layers())
        if (layer->isVisible() && ui::on_backdrop(layer->spec().placement))
            found = layer;
    return found;
}

enum class Which : std::uint8_t { Pressable, PressableAndTexts };

std::vector<Control> controls_of(ui::RuntimeCore& core, ui::WindowId window,
                                 Which which = Which::Pressable) {
    std::vector<Control> out;
    QWidget* top = core.window(window);
    const ui::Reconciler* reconciler = core.reconciler(window);
    if (!top || !reconciler)
        return out;
    QWidget* dialog = top_dialog(core, window);
    for (const ui::ElementRef& e : reconciler->elements()) {
        if (!e.node || !e.widget || !e.widget->isVisibleTo(top) || e.widget->size().isEmpty())
            continue;
        if (dialog && !dialog->isAncestorOf(e.widget))
            continue;
        const bool text = which == Which::PressableAndTexts && e.node->kind == Kind::Text &&
                          !e.node->text.empty();
        if (!pressable(e) && !text)
            continue;
        // A control inside another (a "Close" inside a list entry) counts
        // once, as the outer one.
        if (std::any_of(out.begin(), out.end(),
                        [&](const Control& c) { return c.widget == e.widget; }))
            continue;
        std::optional<ui::Color> link;
        if (e.node->kind == Kind::Text && e.node->link_size > 0)
            link = e.node->link_color.value_or(ui::Color::rgb8(110, 160, 250));
        out.push_back({e.widget, name_of(e), e.node->kind, link});
    }
    return out;
}

// The scroll area whose viewport `w` is, if it is one.
QAbstractScrollArea* area_of_viewport(QWidget* w) {
    auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget());
    return area && area->viewport() == w ? area : nullptr;
}

// The length of the bar's scroller as drawn, in pixels: the bar is drawn
// scrolled to each end, and the scroller is what differs from its start on.
// Longer than half the bar, the scroller covers its middle in both pictures.
int drawn_scroller_length(QScrollBar& bar) {
    const bool vertical = bar.orientation() == Qt::Vertical;
    const int before = bar.value();
    bar.setValue(bar.minimum());
    const QImage first = bar.grab().toImage();
    bar.setValue(bar.maximum());
    const QImage last = bar.grab().toImage();
    bar.setValue(before);
    const int along = vertical ? first.height() : first.width();
    const auto at = [vertical](const QImage& i, int p) {
        return vertical ? i.pixel(i.width() / 2, p) : i.pixel(p, i.height() / 2);
    };
    int start = 0;
    while (start < along && at(first, start) == at(last, start))
        ++start;
    int end = start;
    while (end < along && at(first, end) != at(last, end))
        ++end;
    const int inside = std::min(start + 2, along - 1);
    if (start == along || at(first, inside) == at(first, along / 2))
        return along;
    return end - start;
}

// Each bar's drawn scroller, measured once per case.
using ScrollerLengths = std::map<QScrollBar*, int>;

bool usable(QScrollBar& bar, double zoom, ScrollerLengths& measured) {
    if (!bar.isVisible() || bar.maximum() <= bar.minimum())
        return false;
    if (!measured.contains(&bar))
        measured[&bar] = drawn_scroller_length(bar);
    const int across = bar.orientation() == Qt::Vertical ? bar.width() : bar.height();
    const int along = bar.orientation() == Qt::Vertical ? bar.height() : bar.width();
    return across >= usable_bar_thickness * zoom && along >= usable_bar_length * zoom &&
           measured[&bar] >= usable_scroller_length * zoom;
}

// Whether the vertical wheel over the area moves its horizontal bar: a user
// turns it over a strip that scrolls sideways only.
bool wheel_scrolls_sideways(ui::testing::User& user, ui::WindowId window, QWidget& top,
                            QAbstractScrollArea& area) {
    QScrollBar* bar = area.horizontalScrollBar();
    const int before = bar->value();
    const QPoint at = area.viewport()->mapTo(&top, area.viewport()->rect().center());
    const int notches = before < bar->maximum() ? -1 : 1;
    user.scroll_at(window, at, notches);
    const bool moved = bar->value() != before;
    bar->setValue(before);
    return moved;
}

// What the wheel does over each scroll area, and each bar's scroller,
// asked once per area and bar.
struct Asked {
    std::map<QAbstractScrollArea*, bool> wheel;
    ScrollerLengths scrollers;
};

// Why `part` of `c` (in its own pixels) cannot be brought whole into view,
// or none when it can.
std::optional<std::string> unreachable(const Control& c, QRect r, ui::testing::User& user,
                                       ui::WindowId window, QWidget& top, double zoom,
                                       Asked& asked) {
    QWidget* child = c.widget;
    for (QWidget* p = child->parentWidget(); p; child = p, p = p->parentWidget()) {
        r.translate(child->pos());
        if (QAbstractScrollArea* area = area_of_viewport(p)) {
            const QRect view = p->rect();
            for (const Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
                const bool across = o == Qt::Horizontal;
                const int start = across ? r.left() : r.top();
                const int length = across ? r.width() : r.height();
                const int view_start = across ? view.left() : view.top();
                const int view_length = across ? view.width() : view.height();
                if (start >= view_start && start + length <= view_start + view_length)
                    continue;
                if (length > view_length)
                    return fmt::format("is {} px {} its {} px scroll area", length,
                                       across ? "wider than" : "taller than", view_length);
                // The shift that brings it into view, and the bar's value there.
                const int shift = start < view_start ? view_start - start
                                                     : view_start + view_length - start - length;
                QScrollBar* bar = across ? area->horizontalScrollBar() : area->verticalScrollBar();
                const int value = bar->value() - shift;
                if (value < bar->minimum() || value > bar->maximum())
                    return fmt::format("lies {} its scroll area's reach",
                                       across ? "sideways beyond" : "beyond");
                const bool by_bar = usable(*bar, zoom, asked.scrollers);
                bool by_wheel = false;
                if (across && !by_bar &&
                    !usable(*area->verticalScrollBar(), zoom, asked.scrollers)) {
                    if (!asked.wheel.contains(area))
                        asked.wheel[area] = wheel_scrolls_sideways(user, window, top, *area);
                    by_wheel = asked.wheel[area];
                }
                if (!by_bar && !by_wheel)
                    return fmt::format("needs scrolling {} but no usable scroll bar shows{}",
                                       across ? "sideways" : "up or down",
                                       across ? " and the wheel does not move it" : "");
                r.translate(across ? shift : 0, across ? 0 : shift);
            }
            continue;
        }
        // Qt clips a child to its parent: what lies outside is never seen.
        if (!p->rect().adjusted(-1, -1, 1, 1).contains(r))
            return fmt::format("is cut off by its {} {}x{} (at {},{} {}x{})",
                               p == &top ? "window" : p->metaObject()->className(), p->width(),
                               p->height(), r.x(), r.y(), r.width(), r.height());
        if (p == &top)
            break;
    }
    return std::nullopt;
}

// What of a control a user brings into view to press, in its own pixels.
struct Part {
    std::string name; // after the control's: none for the whole control
    QRect rect;
};

// Where a text's link shows, in the text's pixels: each band of rows drawn
// in the link's colour (a line of its words), from its first such pixel to
// its last. The whole text is drawn, shown or scrolled away.
std::vector<QRect> link_lines(QWidget& text, ui::Color color) {
    const QImage shot = text.grab().toImage();
    const double dpr = shot.devicePixelRatio() > 0 ? shot.devicePixelRatio() : 1.0;
    const QColor want = QColor::fromRgbF(color.r, color.g, color.b);
    const auto near = [&](QRgb p) {
        return std::abs(qRed(p) - want.red()) < 24 && std::abs(qGreen(p) - want.green()) < 24 &&
               std::abs(qBlue(p) - want.blue()) < 24;
    };
    std::vector<QRect> out;
    std::optional<QRect> band;
    for (int y = 0; y <= shot.height(); ++y) {
        int left = shot.width();
        int right = -1;
        for (int x = 0; y < shot.height() && x < shot.width(); ++x)
            if (near(shot.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        if (right >= 0) {
            const QRect row(QPoint(left, y), QPoint(right, y));
            band = band ? band->united(row) : row;
        } else if (band) {
            out.emplace_back(
                QPoint(static_cast<int>(band->left() / dpr), static_cast<int>(band->top() / dpr)),
                QPoint(static_cast<int>(band->right() / dpr),
                       static_cast<int>(band->bottom() / dpr)));
            band.reset();
        }
    }
    return out;
}

// A menu bar is read and pressed entry by entry, and scrolls sideways in a
// narrow window: each entry must come in whole, not the whole bar at once.
// A text's link is pressed on its words, line by line, not on the paragraph
// around them. Any other control is one part.
std::vector<Part> pressed_parts(const Control& c, double zoom) {
    if (c.link) {
        std::vector<Part> out;
        for (const QRect& line : link_lines(*c.widget, *c.link))
            out.push_back({fmt::format("'s link (its line at {},{})", line.x(), line.y()), line});
        if (!out.empty())
            return out;
    }
    using MenuBar = gui_widget::PlacedWidget<gui_widget::MenuCore>;
    auto* bar = dynamic_cast<MenuBar*>(c.widget);
    if (!bar)
        return {{"", QRect(QPoint(0, 0), c.widget->size())}};
    const gui_widget::MenuState& state = bar->core().state;
    const ui::Scale scale(zoom);
    std::vector<Part> out;
    for (std::size_t i = 0; i < state.entry_slots.size(); ++i) {
        const gui_widget::Box& slot = state.entry_slots[i];
        const QPoint from(static_cast<int>(std::floor(scale.fpx(slot.x))),
                          static_cast<int>(std::floor(scale.fpx(slot.y))));
        const QPoint to(static_cast<int>(std::ceil(scale.fpx(slot.right()))),
                        static_cast<int>(std::ceil(scale.fpx(slot.y + slot.h))));
        const std::string label =
            i < bar->record().entries.size() ? bar->record().entries[i].label : "";
        out.push_back({"'s entry \"" + label + "\"",
                       QRect(from, to - QPoint(1, 1)) & QRect(QPoint(0, 0), c.widget->size())});
    }
    return out;
}

// The part of `w` shown now, in window pixels, after every clip.
QRect shown_rect(QWidget* w, QWidget& top) {
    QRect r(w->mapTo(&top, QPoint(0, 0)), w->size());
    for (QWidget* p = w->parentWidget(); p && p != &top; p = p->parentWidget())
        r &= QRect(p->mapTo(&top, QPoint(0, 0)), p->size());
    return r & top.rect();
}

// The window's child that holds `w`: its content or one of its layers.
QWidget* layer_of(QWidget* w, QWidget& top) {
    while (w->parentWidget() && w->parentWidget() != &top)
        w = w->parentWidget();
    return w;
}

// The natural size of a control: what it asks for, its least for those
// that stretch (a field, a slider, a pick list); at its width, the height
// its lines need.
// None for a slider and a toggler: Qt's hint for them is not what they draw.
std::optional<QSize> natural_size(const QWidget& w, Kind kind) {
    if (kind == Kind::Slider || kind == Kind::Toggler)
        return std::nullopt;
    QSize natural = kind == Kind::TextInput && w.minimumSizeHint().isValid() ? w.minimumSizeHint()
                                                                             : w.sizeHint();
    // A pick list may be narrower than its longest choice (the open list
    // shows it whole); its height is its own.
    if (kind == Kind::Custom)
        natural.setWidth(0);
    if (const auto* label = qobject_cast<const QLabel*>(&w); label && label->wordWrap())
        natural.setWidth(0); // its words are cut_texts' to judge
    // A button whose view lets its label wrap does so when it must: its
    // least width is its longest word's, and its hint is as tall as its
    // lines. Any other keeps its one line: its least width is its hint's.
    if (kind == Kind::Button)
        natural.setWidth(std::min(natural.width(), w.minimumSizeHint().width()));
    if (w.hasHeightForWidth())
        natural.setHeight(w.heightForWidth(w.width()));
    return natural;
}

// Pixels a size may fall short of its natural one by rounding at `zoom`.
int rounding_at(double zoom) {
    return std::max(rounding, static_cast<int>(std::ceil(zoom)));
}

using ToastLayer = gui_widget::PlacedWidget<gui_widget::ToastLayerCore>;

std::string plain_text_of(const QLabel& label) {
    const QString t = label.textFormat() == Qt::PlainText || (label.textFormat() == Qt::AutoText &&
                                                              !Qt::mightBeRichText(label.text()))
                          ? label.text()
                          : QTextDocumentFragment::fromHtml(label.text()).toPlainText();
    return t.toStdString();
}

// `drawn` (window pixels) less what the widgets from `w` up clip away; a
// scroll area's view clips nothing here, its content is scrolled in.
QRect clipped_by_widgets(QRect drawn, QWidget* w, QWidget& top) {
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (area_of_viewport(p))
            break;
        drawn &= QRect(p->mapTo(&top, QPoint(0, 0)), p->size());
        if (p == &top)
            break;
    }
    return drawn;
}

// The widgets toast layers paint their cards with while a card slides in
// or out: it crosses the window's edge for that second, by design.
std::vector<const QWidget*> sliding_toasts(QWidget& top) {
    std::vector<const QWidget*> out;
    for (QWidget* w : top.findChildren<QWidget*>()) {
        auto* layer = dynamic_cast<ToastLayer*>(w);
        if (!layer)
            continue;
        const auto& cards = layer->core().state.cards;
        if (std::any_of(cards.begin(), cards.end(), [](const gui_widget::ToastCardState& c) {
                return gui_widget::toast_card_offset(c) != 0.0;
            })) {
            out.push_back(w);
            out.push_back(layer->layer_widget());
        }
    }
    return out;
}

} // namespace

std::vector<std::string> squeezed_controls(ui::RuntimeCore& core, ui::WindowId window,
                                           double zoom) {
    std::vector<std::string> out;
    if (!core.window(window))
        return {"the window is not shown"};
    const int slack = rounding_at(zoom);
    for (const Control& c : controls_of(core, window, Which::PressableAndTexts)) {
        const std::optional<QSize> natural = natural_size(*c.widget, c.kind);
        if (!natural)
            continue;
        const QSize has = c.widget->size();
        if (has.width() + slack < natural->width() || has.height() + slack < natural->height())
            out.push_back(fmt::format("{} is drawn {}x{}, its natural size {}x{}", c.name,
                                      has.width(), has.height(), natural->width(),
                                      natural->height()));
    }
    return out;
}

std::vector<std::string> cut_texts(ui::RuntimeCore& core, ui::WindowId window) {
    std::vector<std::string> out;
    QWidget* top = core.window(window);
    if (!top)
        return {"the window is not shown"};
    QWidget* dialog = top_dialog(core, window);
    const auto counts = [&](const QWidget* w) {
        return !dialog || dialog == w || dialog->isAncestorOf(w);
    };
    const std::vector<const QWidget*> sliding = sliding_toasts(*top);
    const std::vector<ui::testing::PaintedText> painted = ui::testing::painted_texts(*top);
    for (const ui::testing::PaintedText& t : painted) {
        if (!t.widget || !counts(t.widget) ||
            std::find(sliding.begin(), sliding.end(), t.widget) != sliding.end())
            continue;
        const QRect left = clipped_by_widgets(t.drawn, t.widget, *top);
        const bool across = left.width() + rounding < t.drawn.width();
        // A text's box runs from its ascent to its descent: losing a little
        // of the descent's room cuts no letter a user reads.
        const bool along = left.height() < t.drawn.height() * 3 / 4;
        if (across || along)
            out.push_back(fmt::format(
                "\"{}\" is cut {} ({}x{} of {}x{} shown at {},{})", first_words(t.text),
                across ? "at its side" : "at its top or foot", left.width(), left.height(),
                t.drawn.width(), t.drawn.height(), t.drawn.x(), t.drawn.y()));
    }
    // Where each wrapped text's shown lines break inside a run of letters:
    // a run longer than the line may break, any other is a word cut.
    for (const Control& c : controls_of(core, window, Which::PressableAndTexts)) {
        const auto* label = qobject_cast<const QLabel*>(c.widget);
        if (!label || !label->wordWrap())
            continue;
        const std::vector<QString> lines = ui::testing::lines_of(painted, *label);
        const int room = label->contentsRect().width();
        const QString text = QString::fromStdString(plain_text_of(*label));
        for (const ui::testing::RunBreak& b : ui::testing::breaks_inside_runs(text, lines)) {
            const int run = label->fontMetrics().horizontalAdvance(b.run);
            if (run > room + rounding)
                continue;
            // Named by the word alone: a text's first words may name
            // another finding let through on its screen.
            out.push_back(fmt::format("the word \"{}\" ({} px) is cut between lines {} px wide",
                                      b.shown().toStdString(), run, room));
        }
    }
    return out;
}

std::vector<std::string> thin_or_plain_scroll_bars(ui::RuntimeCore& core, ui::WindowId window,
                                                   double zoom) {
    std::vector<std::string> out;
    QWidget* top = core.window(window);
    const ui::Reconciler* reconciler = core.reconciler(window);
    if (!top || !reconciler)
        return {"the window is not shown"};
    std::map<const QWidget*, std::string> keys;
    for (const ui::ElementRef& e : reconciler->elements())
        if (e.widget && !e.key.empty())
            keys.emplace(e.widget, e.key);
    // The bar's scroll area by the nearest key around it, else its kind.
    const auto area_name = [&](QWidget* bar) {
        for (QWidget* p = bar->parentWidget(); p && p != top; p = p->parentWidget())
            if (auto it = keys.find(p); it != keys.end())
                return "in \"" + it->second + "\"";
        for (QWidget* p = bar->parentWidget(); p && p != top; p = p->parentWidget())
            if (dynamic_cast<ui::OverlayLayer*>(p))
                return std::string("of a layer");
        return std::string("of the window");
    };
    for (QScrollBar* bar : top->findChildren<QScrollBar*>()) {
        if (!bar->isVisibleTo(top) || bar->maximum() <= bar->minimum())
            continue;
        const bool vertical = bar->orientation() == Qt::Vertical;
        const int across = vertical ? bar->width() : bar->height();
        const QPoint at = bar->mapTo(top, QPoint(0, 0));
        const std::string name =
            fmt::format("the {} scroll bar {} at {},{}", vertical ? "vertical" : "horizontal",
                        area_name(bar), at.x(), at.y());
        if (ui::testing::wears_default_look(*bar))
            out.push_back(name + " wears Qt's default look");
        if (across + rounding < slim_bar_thickness * zoom)
            out.push_back(fmt::format("{} is {} px thick, thinner than the slim bars ({:.0f} px)",
                                      name, across, slim_bar_thickness * zoom));
    }
    return out;
}

std::vector<std::string> unreachable_controls(ui::RuntimeCore& core, ui::testing::User& user,
                                              ui::WindowId window, double zoom) {
    std::vector<std::string> out;
    QWidget* top = core.window(window);
    if (!top)
        return {"the window is not shown"};
    Asked asked;
    for (const Control& c : controls_of(core, window)) {
        const std::vector<Part> parts = pressed_parts(c, zoom);
        for (const Part& part : parts)
            if (const auto why = unreachable(c, part.rect, user, window, *top, zoom, asked))
                out.push_back(c.name + part.name + " " + *why);
    }
    return out;
}

std::vector<std::string> unusable_scroll_bars(QWidget& window, double zoom) {
    std::vector<std::string> out;
    for (QScrollBar* bar : window.findChildren<QScrollBar*>()) {
        if (!bar->isVisibleTo(&window) || bar->maximum() <= bar->minimum())
            continue;
        const bool vertical = bar->orientation() == Qt::Vertical;
        const int along = vertical ? bar->height() : bar->width();
        const int scroller = drawn_scroller_length(*bar);
        if (scroller < std::min(usable_scroller_length * zoom, along / 2.0))
            out.push_back(fmt::format("a {} scroll bar {} px long draws its scroller {} px long",
                                      vertical ? "vertical" : "horizontal", along, scroller));
    }
    return out;
}

std::vector<std::string> overlapping_controls(ui::RuntimeCore& core, ui::WindowId window) {
    std::vector<std::string> out;
    QWidget* top = core.window(window);
    if (!top)
        return {"the window is not shown"};
    const std::vector<Control> all = controls_of(core, window);
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            QWidget* a = all[i].widget;
            QWidget* b = all[j].widget;
            if (a->isAncestorOf(b) || b->isAncestorOf(a) || layer_of(a, *top) != layer_of(b, *top))
                continue;
            const QRect both = shown_rect(a, *top) & shown_rect(b, *top);
            if (!both.isEmpty())
                out.push_back(fmt::format("{} and {} overlap by {}x{} at {},{}", all[i].name,
                                          all[j].name, both.width(), both.height(), both.x(),
                                          both.y()));
        }
    return out;
}

std::vector<std::string> misdrawn_charts(QWidget& window) {
    std::vector<std::string> out;
    // The chart declares no meta-object: findChildren cannot tell it apart.
    for (QWidget* child : window.findChildren<QWidget*>()) {
        auto* w = dynamic_cast<chart::ChartWidget*>(child);
        if (!w || !w->isVisibleTo(&window) || w->size().isEmpty())
            continue;
        const chart::ChartLayout& layout = w->core().chart_layout_now();
        // Widget pixels per logical chart pixel: the zoom.
        const double zoom = layout.width > 0 ? w->width() / static_cast<double>(layout.width) : 1.0;
        const chart::LayoutRect frame = layout.plot_frame;
        const QRect frame_px(static_cast<int>(std::floor(frame.x * zoom)),
                             static_cast<int>(std::floor(frame.y * zoom)),
                             static_cast<int>(std::ceil(frame.width * zoom)),
                             static_cast<int>(std::ceil(frame.height * zoom)));
        // Laid out beyond the widget, the axes are cut off wherever it is
        // scrolled to.
        if (!w->rect().adjusted(-1, -1, 1, 1).contains(frame_px))
            out.push_back(fmt::format("the chart's plot and axes ({}x{} at {},{}) reach past "
                                      "its {}x{} widget",
                                      frame_px.width(), frame_px.height(), frame_px.x(),
                                      frame_px.y(), w->width(), w->height()));
        const QImage picture = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const double scale = picture.width() / static_cast<double>(std::max(1, w->width()));
        const auto& axes = w->core().paint_cache().axes_canvas;
        std::optional<float> zero_db;
        std::vector<float> grid_rows;
        for (const chart::CanvasText& t : axes.all<chart::CanvasText>())
            if (t.text == "0" && t.rotation == 0.0F && t.at.x < layout.plot_area.x)
                zero_db = t.at.y;
        for (const chart::CanvasLine& l : axes.all<chart::CanvasLine>())
            if (l.from.y == l.to.y && l.to.x - l.from.x > layout.plot_area.width * 0.9F)
                grid_rows.push_back(l.from.y);
        if (!zero_db) {
            out.push_back("the chart draws no 0 dB label");
            continue;
        }
        // A column between the vertical grid lines, away from the legend.
        const int x = static_cast<int>(
            std::lround((layout.plot_area.x + layout.plot_area.width * 0.43F) * zoom * scale));
        const int top_row = static_cast<int>(std::ceil(layout.plot_area.y * zoom * scale));
        const int bottom_row = static_cast<int>(std::floor(
                                   (layout.plot_area.y + layout.plot_area.height) * zoom * scale)) -
                               1;
        if (x < 0 || x >= picture.width() || top_row < 0 || bottom_row >= picture.height()) {
            out.push_back("the chart's plot lies outside its picture");
            continue;
        }
        const auto level = [&](int row) {
            const QRgb p = picture.pixel(x, row);
            return qRed(p) + qGreen(p) + qBlue(p);
        };
        // The background is the column's darkest; each grid line brightens
        // its row a little, a curve a lot.
        int dark = level(top_row);
        for (int row = top_row; row <= bottom_row; ++row)
            dark = std::min(dark, level(row));
        std::vector<int> bright_rows;
        for (int row = top_row; row <= bottom_row; ++row)
            if (level(row) - dark > 120)
                bright_rows.push_back(row);
        const double expected = (*zero_db) * zoom * scale;
        if (bright_rows.empty()) {
            out.push_back("the chart draws no curve at its 0 dB line");
        } else {
            // The flat total: the stroke nearest the 0 dB line has its
            // middle on it (other curves may cross the column elsewhere).
            std::vector<std::pair<int, int>> strokes;
            for (int row : bright_rows)
                if (!strokes.empty() && row == strokes.back().second + 1)
                    strokes.back().second = row;
                else
                    strokes.emplace_back(row, row);
            const auto middle = [](std::pair<int, int> r) {
                return (r.first + r.second + 1) / 2.0;
            };
            const auto nearest = *std::min_element(
                strokes.begin(), strokes.end(), [&](const auto& a, const auto& b) {
                    return std::abs(middle(a) - expected) < std::abs(middle(b) - expected);
                });
            if (std::abs(middle(nearest) - expected) > 1.0 + scale)
                out.push_back(fmt::format("the flat total is drawn at rows {}..{}, its 0 dB line "
                                          "at {:.1f}",
                                          nearest.first, nearest.second, expected));
        }
        for (float row : grid_rows) {
            const int at = static_cast<int>(std::floor(row * zoom * scale));
            if (std::abs(row - *zero_db) < 1.0F || at <= top_row || at >= bottom_row)
                continue;
            const int near = std::max({level(at - 1), level(at), level(at + 1)});
            if (near - dark < 9)
                out.push_back(fmt::format("no grid line is drawn at row {} where the layout has "
                                          "one",
                                          at));
        }
    }
    return out;
}

} // namespace merovane::testing
