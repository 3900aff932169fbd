// Display elements and custom widgets: text, images, SVG, canvases,
// progress bars, and widgets that bring their own QWidget.
#include "base/panic.h"
#include "binders/binder.h"
#include "binders/widget_context.h"
#include "widgets/controls.h"
#include "widgets/qt_color.h"
#include "widgets/scaled_controls.h"

#include <QLabel>
#include <algorithm>

namespace ui::detail {

namespace {

Made create_text(const Node&, const std::shared_ptr<Slot>& slot, const Binding&) {
    auto* w = new widgets::TextLabel();
    w->setTextFormat(Qt::PlainText);
    w->setOpenExternalLinks(false);
    QObject::connect(w, &QLabel::linkActivated, w, [slot](const QString&) {
        if (slot->node->on_press)
            slot->send(slot->node->on_press());
    });
    return {w, nullptr};
}

// The text as rich text with its link run as an anchor; line breaks and
// runs of spaces kept as the plain form shows them.
QString linked_html(const Node& n) {
    const auto part = [&](std::size_t from, std::size_t size) {
        return QString::fromStdString(n.text.substr(from, size))
            .toHtmlEscaped()
            .replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    };
    const std::size_t begin = std::min(n.link_begin, n.text.size());
    const std::size_t size = std::min(n.link_size, n.text.size() - begin);
    const QColor c = widgets::to_qcolor(n.link_color.value_or(Color::rgb8(110, 160, 250)));
    return QStringLiteral("<span style=\"white-space: pre-wrap\">%1<a href=\"link\" "
                          "style=\"color: %2; text-decoration: none\">%3</a>%4</span>")
        .arg(part(0, begin), c.name(), part(begin, size), part(begin + size, std::string::npos));
}

void apply_text(QWidget* w, QLayout*, const Node*, const Node& n, bool, const Binding&) {
    auto* l = static_cast<widgets::TextLabel*>(w);
    const bool linked = n.link_size > 0;
    const Qt::TextFormat format = linked ? Qt::RichText : Qt::PlainText;
    if (l->textFormat() != format) {
        l->setTextFormat(format);
        // Tab reaches the link and Enter follows it, as a click does.
        l->setTextInteractionFlags(linked
                                       ? Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard
                                       : Qt::NoTextInteraction);
    }
    l->set_text(linked ? linked_html(n) : QString::fromStdString(n.text));
    if (l->wordWrap() != n.wrap)
        l->setWordWrap(n.wrap);
}

Made create_image(const Node&, const std::shared_ptr<Slot>&, const Binding&) {
    return {new widgets::ImageView(), nullptr};
}
void apply_image(QWidget* w, QLayout*, const Node*, const Node& n, bool, const Binding& b) {
    static_cast<widgets::ImageView*>(w)->set_image(n.image, b.scale);
}

Made create_svg(const Node&, const std::shared_ptr<Slot>&, const Binding&) {
    return {new widgets::SvgView(), nullptr};
}
void apply_svg(QWidget* w, QLayout*, const Node*, const Node& n, bool, const Binding& b) {
    static_cast<widgets::SvgView*>(w)->set_document(n.svg, b.scale);
}

Made create_progress_bar(const Node&, const std::shared_ptr<Slot>&, const Binding&) {
    return {new widgets::ProgressBar(), nullptr};
}
void sync_progress_bar(QWidget* w, const Node* old, const Node& n, const Binding& b) {
    ProgressBarStyleFn fn;
    if (status_style(old, n, fn))
        static_cast<widgets::ProgressBar*>(w)->set_status_style(std::move(fn), &b.env.theme);
}
void apply_progress_bar(QWidget* w, QLayout*, const Node*, const Node& n, bool, const Binding& b) {
    const double span = n.max - n.min;
    static_cast<widgets::ProgressBar*>(w)->set(span > 0 ? (n.value - n.min) / span : 0.0, n.color,
                                               n.style.background, b.scale);
}

Made create_canvas(const Node&, const std::shared_ptr<Slot>& slot, const Binding&) {
    auto* w = new widgets::Canvas();
    w->set_on_pointer([slot](const PointerEvent& e) {
        if (!slot->node->on_pointer)
            return false;
        std::any m = slot->node->on_pointer(e);
        const bool acted = m.has_value();
        slot->send(std::move(m));
        return acted;
    });
    return {w, nullptr};
}
void apply_canvas(QWidget* w, QLayout*, const Node*, const Node& n, bool, const Binding& b) {
    static_cast<widgets::Canvas*>(w)->set_content(n.paint, n.revision, b.scale);
}

Made create_custom(const Node& n, const std::shared_ptr<Slot>&, const Binding& b) {
    std::unique_ptr<QWidget> w = n.make_custom(b.context);
    if (!w || !dynamic_cast<CustomWidget*>(w.get()))
        base::panic("a custom element's widget must implement ui::CustomWidget");
    return {w.release(), nullptr};
}
void apply_custom(QWidget* w, QLayout*, const Node* old, const Node&, bool scale_changed,
                  const Binding& b) {
    if (scale_changed || old == nullptr) {
        b.context->set_scale(b.scale);
        dynamic_cast<CustomWidget*>(w)->set_scale(b.scale);
    }
}

} // namespace

const Binder text_binder{create_text, nullptr, apply_text, ChildLayout::None, true};
const Binder image_binder{create_image, nullptr, apply_image};
const Binder svg_binder{create_svg, nullptr, apply_svg};
const Binder progress_bar_binder{create_progress_bar, sync_progress_bar, apply_progress_bar};
const Binder canvas_binder{create_canvas, nullptr, apply_canvas};
// A custom widget keeps its own policy on the axes its element leaves.
const Binder custom_binder{create_custom, nullptr, apply_custom, ChildLayout::Record, false, true};

} // namespace ui::detail
