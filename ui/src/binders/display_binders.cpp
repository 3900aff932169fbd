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
#include <optional>
#include <vector>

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

// The CSS of a face of the element's family.
QString face_style(TextFace face) {
    switch (face) {
    case TextFace::Regular:
        return {};
    case TextFace::SemiBold:
        return QStringLiteral("font-weight: 600;");
    case TextFace::Italic:
        return QStringLiteral("font-style: italic;");
    case TextFace::SemiBoldItalic:
        return QStringLiteral("font-weight: 600; font-style: italic;");
    }
    return {};
}

// The text as rich text: its link run as an anchor, its face runs as spans;
// line breaks and runs of spaces kept as the plain form shows them. The
// pieces are cut at every edge of a run, so runs may overlap the link.
QString rich_html(const Node& n) {
    const std::size_t length = n.text.size();
    const std::size_t link_begin = std::min(n.link_begin, length);
    const std::size_t link_end = link_begin + std::min(n.link_size, length - link_begin);
    std::vector<std::size_t> cuts{0, length};
    if (link_end > link_begin) {
        cuts.push_back(link_begin);
        cuts.push_back(link_end);
    }
    for (const TextRun& r : n.runs) {
        const std::size_t b = std::min(r.begin, length);
        cuts.push_back(b);
        cuts.push_back(b + std::min(r.size, length - b));
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    const QString link_color =
        widgets::to_qcolor(n.link_color.value_or(Color::rgb8(110, 160, 250))).name();
    QString html = QStringLiteral("<span style=\"white-space: pre-wrap\">");
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const std::size_t from = cuts[i];
        QString piece = QString::fromStdString(n.text.substr(from, cuts[i + 1] - from))
                            .toHtmlEscaped()
                            .replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        for (const TextRun& r : n.runs)
            if (from >= r.begin && from < r.begin + r.size)
                piece =
                    QStringLiteral("<span style=\"%1\">%2</span>").arg(face_style(r.face), piece);
        if (from >= link_begin && from < link_end)
            piece = QStringLiteral("<a href=\"link\" style=\"color: %1; text-decoration: "
                                   "none\">%2</a>")
                        .arg(link_color, piece);
        html += piece;
    }
    return html + QStringLiteral("</span>");
}

// The link's run of `n.text` (byte offsets) in the text's letters.
std::optional<widgets::WrappedParagraphs::Tint> link_of(const Node& n) {
    const std::size_t length = n.text.size();
    const std::size_t begin = std::min(n.link_begin, length);
    const std::size_t size = std::min(n.link_size, length - begin);
    if (size == 0)
        return std::nullopt;
    const QString before = QString::fromUtf8(n.text.data(), static_cast<qsizetype>(begin));
    const QString link = QString::fromUtf8(n.text.data() + begin, static_cast<qsizetype>(size));
    return widgets::WrappedParagraphs::Tint{
        before.size(), link.size(),
        widgets::to_qcolor(n.link_color.value_or(Color::rgb8(110, 160, 250)))};
}

void apply_text(QWidget* w, QLayout*, const Node*, const Node& n, bool, const Binding& b) {
    auto* l = static_cast<widgets::TextLabel*>(w);
    const bool linked = n.link_size > 0;
    // A text of one face, link or not, is plain: our own breaking lays it
    // out, and the label draws its link. Faces need Qt's rich text.
    const bool rich = !n.runs.empty();
    const Qt::TextFormat format = rich ? Qt::RichText : Qt::PlainText;
    const bool reformatted = l->textFormat() != format;
    if (reformatted)
        l->setTextFormat(format);
    // Tab reaches the link and Enter follows it, as a click does; a rich
    // text without one takes no presses, which belong to what holds it.
    const Qt::TextInteractionFlags flags =
        rich && linked ? Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard
                       : Qt::NoTextInteraction;
    if ((reformatted || rich) && l->textInteractionFlags() != flags)
        l->setTextInteractionFlags(flags);
    l->set_text(rich ? rich_html(n) : QString::fromStdString(n.text));
    l->set_link(rich ? std::nullopt : link_of(n), b.scale);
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
