/*
 * Measures, paints and passes input for the leaf widgets, with Qt's own drawing kept as a fallback
 * in the text, button and field. Setters compare what they are given with what is held and ask for
 * a repaint or a new layout only on a difference. The layouts then read the size hints and
 * heights, and the paint methods draw from the same sums, so a change to one must be made in the
 * other. The text label and the button each keep one mutable set of broken lines that is laid out
 * again for each width asked, so a reference to it holds only until the next request. Widgets with
 * a style function derive their look from a status read at that moment, and lengths in logical
 * units pass through a Scale.
 */
#include "widgets/controls.h"

#include "focus_order.h"
#include "key_translation.h"
#include "ui/focus_ring.h"
#include "widgets/box_layout.h"
#include "widgets/box_painter.h"
#include "widgets/fit_width_holder.h"
#include "widgets/qt_color.h"

#include <QFocusEvent>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace ui::widgets {

// The cached answers are compared with the label's text, indent, margin and alignment on each
// call, and a mismatch discards the heights along with the width. Contents margins and font are
// not compared: event() sets `natural` to -1 when they change, which forces the rebuild here. The
// result refers to the member itself, so callers write to the cache through it.
TextLabel::Measured& TextLabel::measured() const {
    Measured& m = measured_;
    if (m.natural < 0 || m.text != text() || m.indent != indent() || m.margin != margin() ||
        m.alignment != alignment()) {
        m = Measured{};
        m.text = text();
        m.margins = contentsMargins();
        m.indent = indent();
        m.margin = margin();
        m.alignment = alignment();
        // A rich text is as wide as the words it shows in the faces it
        // shows them in, not its markup: laid out on one line as the label
        // lays it out.
        if (textFormat() == Qt::RichText) {
            QTextDocument doc;
            doc.setDefaultFont(font());
            doc.setDocumentMargin(0);
            doc.setHtml(m.text);
            m.natural = static_cast<int>(std::ceil(doc.idealWidth()));
        } else {
            // Line breaks in the text count here, so this is the width of its widest line, tabs
            // expanded, with no margins added.
            m.natural = fontMetrics().size(Qt::TextExpandTabs, m.text).width();
        }
    }
    return m;
}

// Wrapped heights come from a small ring of remembered widths. A width not found there is worked
// out by whichever of the two layouts would draw the label at that width, so that the height
// matches the paint.
int TextLabel::heightForWidth(int width) const {
    if (!wordWrap())
        return QLabel::heightForWidth(width);
    Measured& m = measured();
    for (const auto& h : m.heights)
        if (h.width == width)
            return h.height;
    // The oldest entry is overwritten. With six entries, the seventh different width takes the
    // place of the first.
    auto& slot = m.heights[m.next];
    m.next = (m.next + 1) % m.heights.size();
    slot.width = width;
    if (breaks_own_lines(width)) {
        const QMargins cm = contentsMargins();
        // broken() took the margins off the width only, so the vertical ones are added back to the
        // height of the lines.
        slot.height = broken(width).height() + cm.top() + cm.bottom() + 2 * margin();
    } else {
        slot.height = QLabel::heightForWidth(width);
    }
    return slot.height;
}

QSize TextLabel::minimumSizeHint() const {
    QSize s = QLabel::minimumSizeHint();
    if (!wordWrap() || textFormat() != Qt::PlainText)
        return s;
    // Narrower than its longest run, a text breaks the run where a reader
    // expects (an address after its "@"); no narrower than its widest piece.
    const WrappedParagraphs& text = paragraphs();
    const QMargins cm = contentsMargins();
    const int sides = cm.left() + cm.right() + 2 * margin();
    // A piece narrower than the widest run means that some run can be broken, so Qt's wider
    // minimum is replaced outright. Otherwise the label must hold the whole run, and the larger of
    // the two widths stands.
    if (text.widest_piece() < text.widest_run())
        s.setWidth(text.widest_piece() + sides);
    else
        s.setWidth(std::max(s.width(), text.widest_run() + sides));
    // Any ancestor will do, not just the parent, since other containers may stand between the
    // label and the holder. The minimum is only ever lowered here: a text already narrower than
    // one "M" plus margins keeps its own width.
    for (const QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (dynamic_cast<const FitWidthHolder*>(p)) {
            const QMargins cm = contentsMargins();
            const int one = fontMetrics().horizontalAdvance(QLatin1Char('M')) + cm.left() +
                            cm.right() + 2 * margin();
            s.setWidth(std::min(s.width(), one));
            break;
        }
    return s;
}

int TextLabel::unbroken_width() const {
    const int qt = QLabel::minimumSizeHint().width();
    if (!wordWrap() || textFormat() != Qt::PlainText)
        return qt;
    // Qt's own breaker takes "S/PDIF" as two words; ours does not.
    const QMargins cm = contentsMargins();
    return std::max(qt, paragraphs().widest_run() + cm.left() + cm.right() + 2 * margin());
}

// Decides for both heightForWidth() and paintEvent() who lays out the text. A link settles it
// without measuring; otherwise the text is broken at `width` and the result compared with Qt's,
// which leaves the shared paragraphs measured at that width.
bool TextLabel::breaks_own_lines(int width) const {
    // Qt's plain label draws its text in one colour: a link is drawn here.
    if (textFormat() != Qt::PlainText)
        return false;
    return link_.has_value() || (wordWrap() && broken(width).differs_from_qt());
}

int TextLabel::drawn_width() const {
    // Unwrapped, each paragraph is one line however narrow the label is.
    constexpr int unbounded = 1 << 24;
    // 1 << 24 is 16,777,216 pixels, far wider than a label, so that lines end only where the
    // paragraphs do.
    return wordWrap() ? width() : unbounded;
}

WrappedParagraphs& TextLabel::paragraphs() const {
    broken_.set_text(text(), font());
    return broken_;
}

// Lays out the one shared object again at this width. A caller must finish with the result before
// asking for another width, and cannot rely on a width measured earlier: a height request in
// between may have changed it.
WrappedParagraphs& TextLabel::broken(int width) const {
    const QMargins cm = contentsMargins();
    paragraphs().measure(width - cm.left() - cm.right() - 2 * margin());
    return broken_;
}

void TextLabel::paintEvent(QPaintEvent* event) {
    if (!breaks_own_lines(width())) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setPen(
        palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled, foregroundRole()));
    const QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // Laid out afresh at drawn_width(), because breaks_own_lines() may have returned for the link
    // before measuring, and an unwrapped text needs the unbounded width.
    broken(drawn_width()).draw(p, box, alignment(), event->rect(), link_);
    // Reached by the keyboard, the link wears the focus ring.
    if (link_ && hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        // At factor 1 the ring stands 3 pixels off the letters at the sides and 1.5 above and
        // below. Below factor 0.5 the first term stays at 1, so the side gap is never less than 2.
        const double ring = std::max(1.0, 2.0 * link_scale_.factor()) + 1;
        for (const QRect& r : link_boxes())
            paint_focus_ring(p, QRectF(r).adjusted(-ring, -ring / 2, ring, ring / 2),
                             link_scale_.factor());
    }
}

// Setting an equal link again returns early, which keeps a press in progress alive when the same
// link is handed over between press and release.
void TextLabel::set_link(std::optional<WrappedParagraphs::Tint> link, Scale scale) {
    const auto same = [](const auto& a, const auto& b) {
        return a.begin == b.begin && a.size == b.size && a.color == b.color;
    };
    if (link.has_value() == link_.has_value() && (!link || same(*link, *link_)) &&
        scale == link_scale_)
        return;
    link_ = std::move(link);
    link_scale_ = scale;
    // A press begun on the old link must not follow the new one when the button is released.
    link_pressed_ = false;
    setFocusPolicy(link_ ? Qt::StrongFocus : Qt::NoFocus);
    // Without tracking, Qt reports moves only while a button is held, and the cursor could not
    // change on hovering.
    setMouseTracking(link_.has_value());
    if (!link_)
        unsetCursor();
    update();
}

// Uses the same box and the same width as paintEvent(), so that the places that take a click are
// the letters as drawn. Without a link, or with a text that is not plain, the list is empty and
// on_link() answers no.
std::vector<QRect> TextLabel::link_boxes() const {
    if (!link_ || textFormat() != Qt::PlainText)
        return {};
    const QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    return broken(drawn_width())
        .run_boxes(link_->begin, link_->size, box,
                   QStyle::visualAlignment(layoutDirection(), alignment()));
}

bool TextLabel::on_link(QPoint at) const {
    const std::vector<QRect> boxes = link_boxes();
    return std::any_of(boxes.begin(), boxes.end(), [&](const QRect& r) { return r.contains(at); });
}

void TextLabel::mousePressEvent(QMouseEvent* event) {
    if (link_ && event->button() == Qt::LeftButton && on_link(event->position().toPoint())) {
        // Accepting the press makes this label receive the release too, even when the pointer has
        // left it by then. Presses beside the link go to QLabel.
        link_pressed_ = true;
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void TextLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (link_pressed_ && event->button() == Qt::LeftButton) {
        // Cleared before the signal goes out, so a slot that sets another link finds no press
        // pending.
        link_pressed_ = false;
        event->accept();
        // Released off the link's letters, the press is taken back.
        if (on_link(event->position().toPoint()))
            emit linkActivated(QString());
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void TextLabel::mouseMoveEvent(QMouseEvent* event) {
    if (link_) {
        const bool over = on_link(event->position().toPoint());
        // cursor() gives the parent's cursor when the label has none of its own, so the attribute
        // is tested as well. The cursor is then set or dropped only when the pointer crosses the
        // edge of the link, not on every move.
        if (over !=
            (testAttribute(Qt::WA_SetCursor) && cursor().shape() == Qt::PointingHandCursor)) {
            if (over)
                setCursor(Qt::PointingHandCursor);
            else
                unsetCursor();
        }
    }
    QLabel::mouseMoveEvent(event);
}

void TextLabel::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (link_ && enter && event->modifiers() == Qt::NoModifier) {
        // Holding the key follows the link once. The repeats are still accepted, which keeps them
        // from reaching the parent.
        if (!event->isAutoRepeat())
            emit linkActivated(QString());
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

// Asks for the hints and for a height at each width in `asked`, so two footprints taken around a
// change of text can be compared. Entries with width -1 were never filled and stay as they are.
// `asked` must not be the live cache, because heightForWidth() writes to that while this runs.
TextLabel::Footprint TextLabel::footprint(const Measured::Heights& asked) const {
    Footprint f{sizeHint(), minimumSizeHint(), asked};
    if (wordWrap())
        for (auto& h : f.heights)
            if (h.width >= 0)
                h.height = heightForWidth(h.width);
    return f;
}

namespace {
// Whether the two differ only in characters swapped for ones as wide that
// break a line at the same places: digits for digits where the font's
// digits are all as wide, ASCII letters and digits for each other in a
// fixed-pitch font.
bool same_room_swap(const QString& a, const QString& b, bool tabular, bool fixed) {
    if (a.size() != b.size())
        return false;
    auto plain = [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); };
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] == b[i])
            continue;
        // With digits of equal width "12.5" may become "13.7", but not "12,5", as the separator
        // differs. "9.9" to "10.0" has already failed on length.
        const bool digits = tabular && a[i].isDigit() && b[i].isDigit();
        if (!digits && !(fixed && plain(a[i]) && plain(b[i])))
            return false;
    }
    return true;
}
} // namespace

// Worked out on first use and kept until event() drops it on a change of font, style or contents
// rectangle.
const TextLabel::FontFacts& TextLabel::font_facts() const {
    if (!facts_) {
        const QFontMetrics fm = fontMetrics();
        const int zero = fm.horizontalAdvance(QChar(u'0'));
        FontFacts f;
        f.tabular_digits = true;
        for (char16_t d = u'1'; d <= u'9'; ++d)
            f.tabular_digits = f.tabular_digits && fm.horizontalAdvance(QChar(d)) == zero;
        f.fixed_pitch = QFontInfo(font()).fixedPitch();
        facts_ = f;
    }
    return *facts_;
}

// Three ways through: a plain setText() when no box layout depends on the label yet, a cheap path
// for a swap that leaves the size alone, and a full comparison of footprints before and after.
// Only the last can ask the layouts to work again from here.
void TextLabel::set_text(const QString& t) {
    if (t == text())
        return;
    QWidget* parent = parentWidget();
    auto* box = parent ? dynamic_cast<BoxLayout*>(parent->layout()) : nullptr;
    // Unplaced, the layouts have nothing worked out to keep.
    if (box == nullptr || !testAttribute(Qt::WA_Resized) || isHidden()) {
        setText(t);
        return;
    }
    // A reading whose digits changed takes the same room when the line is
    // as wide: it breaks at the same places into words as wide. Measuring
    // the line once is enough.
    Measured& m = measured();
    const FontFacts& facts = font_facts();
    if (same_room_swap(m.text, t, facts.tabular_digits, facts.fixed_pitch) &&
        fontMetrics().size(Qt::TextExpandTabs, t).width() == m.natural) {
        {
            // QLabel's setText() calls updateGeometry() itself, so it runs while the parent's box
            // layout is held.
            const BoxLayout::Hold hold(*box);
            setText(t);
        }
        // Without this, measured() would see a different text on its next call and throw away
        // heights that are still right.
        m.text = t; // the answers hold for the new text
        return;
    }
    // A copy, because the first question about the new text empties the cache, and the widths the
    // layouts asked for would be lost with it.
    const auto asked = m.heights;
    const Footprint before = footprint(asked);
    {
        // The inner block ends the hold before updateGeometry() below, which has to get through
        // when the footprint changed.
        const BoxLayout::Hold hold(*box);
        setText(t);
    }
    if (footprint(asked) != before)
        updateGeometry();
}

QSize TextLabel::sizeHint() const {
    QSize s = QLabel::sizeHint();
    if (!wordWrap())
        return s;
    const Measured& m = measured();
    // As wide as its longest line (Qt's hint folds a short text into a
    // narrow block), at most eighty characters.
    const int natural =
        m.natural + m.margins.left() + m.margins.right() + 2 * std::max(0, m.indent) + 2 * m.margin;
    const int widest = std::min(fontMetrics().averageCharWidth() * 80, maximumWidth());
    s.setWidth(std::min(natural, widest));
    // Once a layout has placed it, the width it was given counts.
    const bool placed = testAttribute(Qt::WA_Resized) && width() > 0;
    // Width and height can belong to different widths: a text 300 wide that was placed at 120
    // still hints 300, but with the height its lines take at 120. resizeEvent() has the hint asked
    // for again when the width changes.
    s.setHeight(heightForWidth(placed ? width() : s.width()));
    return s;
}

bool TextLabel::event(QEvent* e) {
    const QEvent::Type t = e->type();
    if (t == QEvent::FontChange || t == QEvent::StyleChange || t == QEvent::ContentsRectChange) {
        // -1 marks the whole cache as stale for measured(). It is done before QLabel handles the
        // event, so that a size asked for while it does so is measured anew.
        measured_.natural = -1;
        facts_.reset();
    }
    return QLabel::event(e);
}

void TextLabel::focusInEvent(QFocusEvent* event) {
    QLabel::focusInEvent(event);
    // Reached by Tab, a text's link is chosen at once, so Enter follows it.
    const bool tab =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    if (tab && (textInteractionFlags() & Qt::LinksAccessibleByKeyboard))
        (void)QLabel::focusNextPrevChild(event->reason() == Qt::TabFocusReason);
}

void TextLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // Only a new width leads to a new request. The layout's answer may change the height alone,
    // and that must not start another round.
    if (wordWrap() && event->size().width() != event->oldSize().width())
        updateGeometry();
}

void Button::set_padding(Padding padding, Scale scale) {
    if (padding == padding_ && scale == scale_)
        return;
    padding_ = padding;
    scale_ = scale;
    updateGeometry();
}

void Button::set_style(ButtonStyleFn fn, const Theme* theme) {
    // The function is new on every view; only a change of what it draws
    // now repaints.
    static const Theme fallback;
    const WidgetStatus now = status();
    std::optional<ButtonStyle> before;
    // The old function has to run with the old theme, so this comes before both members are
    // replaced. The button holds a bare pointer, so the theme must outlive its use here and in
    // paintEvent().
    if (style_)
        before = style_(theme_ ? *theme_ : fallback, now);
    style_ = std::move(fn);
    theme_ = theme;
    // With this attribute Qt sends the hover events on which event() repaints.
    setAttribute(Qt::WA_Hover, static_cast<bool>(style_));
    std::optional<ButtonStyle> after;
    if (style_)
        after = style_(theme_ ? *theme_ : fallback, now);
    // Gaining or losing a function also counts as a difference, since an empty optional never
    // equals a filled one.
    if (before != after)
        update();
}

WidgetStatus Button::status() const {
    return status_of(isEnabled(), isDown(), underMouse(), hasFocus());
}

bool Button::event(QEvent* e) {
    // A status change repaints: the look is a function of it.
    if (style_ && (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave))
        update();
    return QPushButton::event(e);
}

void Button::keyPressEvent(QKeyEvent* e) {
    // Enter presses the focused button, as Space does, wherever it stands:
    // Qt does so only for buttons inside a QDialog, and ours are not.
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter && e->modifiers() == Qt::NoModifier) {
        // A held key clicks once; its repeats are swallowed below rather than passed to the
        // parent.
        if (!e->isAutoRepeat() && isEnabled())
            click();
        e->accept();
        return;
    }
    QPushButton::keyPressEvent(e);
}

// Qt draws the whole button when there is no style function and the label fits. With a wrapped
// label Qt draws only the frame, and with a function everything is drawn here. The wrapped label
// goes through label_at() in both cases, in the room that label_margins() leaves.
void Button::paintEvent(QPaintEvent* e) {
    if (!style_ && !wraps_at(width())) {
        QPushButton::paintEvent(e);
        return;
    }
    if (!style_) {
        // Qt's style draws the button, and the wrapped label goes on it.
        QPainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        // With the text cleared the style draws the rest of the button, and the label does not
        // appear twice.
        option.text.clear();
        style()->drawControl(QStyle::CE_PushButton, &option, &p, this);
        p.setPen(palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled,
                                 QPalette::ButtonText));
        label_at(width()).draw(p, rect().marginsRemoved(label_margins()), Qt::AlignCenter,
                               e->rect());
        return;
    }
    static const Theme fallback;
    const ButtonStyle s = style_(theme_ ? *theme_ : fallback, status());
    QPainter p(this);
    ContainerStyle box;
    box.background = s.background;
    box.gradient = s.gradient;
    box.border_color = s.border_color;
    box.border_width = s.border_width;
    box.radius = s.radius;
    box.radii = s.radii;
    paint_box(p, QRectF(rect()), box, scale_.factor());
    p.setPen(to_qcolor(s.text));
    if (wraps_at(width()))
        label_at(width()).draw(p, rect().marginsRemoved(label_margins()), Qt::AlignCenter,
                               e->rect());
    else
        p.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
    paint_focus_ring_if_focused(p, *this, scale_.factor());
}

void Button::set_label(const QString& label) {
    if (label == text())
        return;
    setText(label);
    // The new label may have gained or lost the space that allows wrapping.
    follow_wrapping();
}

void Button::set_wraps(bool wraps) {
    if (wraps == wraps_)
        return;
    wraps_ = wraps;
    follow_wrapping();
    // Asked for even when the size policy stayed as it was, because the minimum width depends on
    // wrapping too.
    updateGeometry();
}

bool Button::may_wrap() const {
    // Trimmed first, so that " OK" does not count as several words while "Save as" does. Only an
    // ordinary space counts, not a no-break space.
    return wraps_ && text().trimmed().contains(QLatin1Char(' '));
}

void Button::follow_wrapping() {
    // Only a label that may wrap lets the button be narrower than its line.
    QSizePolicy policy = sizePolicy();
    // Minimum makes the hint the least width a layout may give. Preferred lets it shrink the
    // button down to minimumSizeHint(), the widest run plus the sides.
    const auto across = may_wrap() ? QSizePolicy::Preferred : QSizePolicy::Minimum;
    if (policy.horizontalPolicy() != across) {
        policy.setHorizontalPolicy(across);
        setSizePolicy(policy);
    }
}

QSize Button::sides() const {
    // Two pixels of frame on each side, as Qt's own buttons draw.
    return {scale_.px(padding_.left + padding_.right) + 4,
            scale_.px(padding_.top + padding_.bottom) + 4};
}

// Right and bottom are what remains of sides(), so the margins add up exactly to what label_at()
// takes off, however the scaling rounds. With 10 scaled pixels on the left and 20 for both sides
// together, sides() is 24 across, left is 12 and right is 12.
QMargins Button::label_margins() const {
    const int left = scale_.px(padding_.left) + 2;
    const int top = scale_.px(padding_.top) + 2;
    return {left, top, sides().width() - left, sides().height() - top};
}

QSize Button::one_line_size() const {
    // The mnemonic flag leaves the marker out of the measure: "&Save" is as wide as "Save".
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, this->text());
    return text + sides();
}

// A button whose layout holds content never wraps. For a line of 100 and sides of 24, a width of
// 124 keeps one line and 123 wraps, if the label may.
bool Button::wraps_at(int width) const {
    if (layout() && layout()->count() > 0)
        return false;
    return width < one_line_size().width() && may_wrap();
}

// Text and font are taken in on each call, so no change of either has to be tracked. The result is
// shared: a call for another width lays the same object out again.
WrappedParagraphs& Button::label_at(int width) const {
    label_.set_text(text(), font());
    label_.measure(width - sides().width());
    return label_;
}

QSize Button::sizeHint() const {
    // With content, its layout (padding included) gives the size.
    if (layout() && layout()->count() > 0)
        return layout()->sizeHint();
    QSize s = one_line_size();
    // Once a layout has placed it narrower than its line, its lines count.
    if (testAttribute(Qt::WA_Resized) && wraps_at(width()))
        s.setHeight(heightForWidth(width()));
    return s;
}

QSize Button::minimumSizeHint() const {
    if (layout() && layout()->count() > 0)
        return sizeHint();
    QSize s = sizeHint();
    if (may_wrap())
        s.setWidth(std::min(s.width(), label_at(width()).widest_run() + sides().width()));
    return s;
}

int Button::heightForWidth(int width) const {
    if (layout() && layout()->count() > 0)
        return QPushButton::heightForWidth(width);
    if (!wraps_at(width))
        return one_line_size().height();
    return label_at(width).height() + sides().height();
}

void Button::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    // Its height follows its width once its label wraps.
    if (event->size().width() != event->oldSize().width() && may_wrap())
        updateGeometry();
}

Toggler::Toggler(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
}

// For a font height of 16 and a text 50 wide, the label takes 50 + 8 and the track 32, so the hint
// is 90 by 20. paintEvent() repeats these sums, and the two must stay in step.
QSize Toggler::sizeHint() const {
    const QFontMetrics fm = fontMetrics();
    const int h = fm.height();
    const int track = h * 2;
    const int label = text().isEmpty() ? 0 : fm.horizontalAdvance(text()) + h / 2;
    return {label + track, h + 4};
}

void LineEdit::pass_focus_on() {
    // Both questions are handed over as functions, so the read-only state can be read when they
    // are called and not now. focusNextChild() is protected in QWidget, which is why it is wrapped
    // here.
    detail::pass_focus_on_later(
        *this, [this] { return isReadOnly(); }, [this] { return focusNextChild(); });
}

WidgetStatus Toggler::status() const {
    return status_of(isEnabled(), isDown(), underMouse(), hasFocus());
}

bool Toggler::event(QEvent* e) {
    if (by_status_.repaints_on(e->type()))
        update();
    return QAbstractButton::event(e);
}

void Toggler::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics fm = fontMetrics();
    const int h = fm.height();
    const int label = text().isEmpty() ? 0 : fm.horizontalAdvance(text()) + h / 2;
    std::optional<TogglerStyle> st;
    if (by_status_)
        st = by_status_.fn()(by_status_.theme(), status(), isChecked());
    if (!text().isEmpty()) {
        if (st && st->text)
            p.setPen(to_qcolor(*st->text));
        p.drawText(QRect(0, 0, label, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
    // With a font height of 16 in a widget 20 high, the track is 32 by 16 and starts 2 down. The
    // knob is 12 across with a gap of 2 all round: its left edge is at label + 2 when off and at
    // label + 32 - 12 - 2 = label + 18 when on.
    const QRectF track(label, (height() - h) / 2.0, h * 2.0, h);
    const QColor on = palette().color(QPalette::Highlight);
    const QColor off = palette().color(QPalette::Mid);
    p.setPen(Qt::NoPen);
    if (st && st->border_color && st->border_width > 0)
        p.setPen(QPen(to_qcolor(*st->border_color), st->border_width * h / 20.0 + 0.5));
    p.setBrush(st ? to_qcolor(st->track) : (isChecked() ? on : off));
    p.drawRoundedRect(track, h / 2.0, h / 2.0);
    const double d = h - 4.0;
    const double x = isChecked() ? track.right() - d - 2 : track.left() + 2;
    // The border pen set for the track must not outline the knob.
    p.setPen(Qt::NoPen);
    p.setBrush(st ? to_qcolor(st->knob) : palette().color(QPalette::Base));
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange))
        paint_focus_ring(p, track.adjusted(-2, -2, 2, 2), h / 20.0);
}

void LineEdit::set_status_style(TextInputStyleFn fn, const Theme* theme, Scale scale) {
    const bool had = static_cast<bool>(by_status_);
    scale_ = scale;
    by_status_.set(*this, std::move(fn), theme);
    // The frame is touched only when a function arrives or goes: Qt's own is off while the box is
    // drawn here and comes back afterwards.
    if (had != static_cast<bool>(by_status_))
        setFrame(!by_status_);
    follow_status();
}

WidgetStatus LineEdit::status() const {
    // A read-only field has the status of a disabled one, and there is no pressed state, hence the
    // false.
    return status_of(isEnabled() && !isReadOnly(), false, underMouse(), hasFocus());
}

void LineEdit::follow_status() {
    std::optional<TextInputStyle> want;
    if (by_status_)
        want = by_status_.fn()(by_status_.theme(), status());
    if (want == shown_)
        return;
    // Stored before the palette is set. Should the change of palette lead back into this method,
    // it finds nothing new and returns.
    shown_ = want;
    if (!want) {
        // An empty palette gives up the colours set here and lets the field inherit again.
        setPalette(QPalette());
        return;
    }
    QPalette pal = palette();
    // The box is drawn here; Qt's own panel stays clear.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, to_qcolor(want->value));
    pal.setColor(QPalette::PlaceholderText, to_qcolor(want->placeholder));
    pal.setColor(QPalette::Highlight, to_qcolor(want->selection));
    // Selected text keeps the value's colour; only the ground behind it changes.
    pal.setColor(QPalette::HighlightedText, to_qcolor(want->value));
    setPalette(pal);
}

bool LineEdit::event(QEvent* e) {
    const bool status_event = by_status_.repaints_on(e->type());
    const bool r = QLineEdit::event(e);
    // After Qt has taken the event, so the status read is the new one.
    if (status_event)
        follow_status();
    return r;
}

void LineEdit::paintEvent(QPaintEvent* e) {
    if (shown_) {
        // The painter lives in this block so that it has ended before QLineEdit opens its own on
        // the same widget. The box comes first, as the text is drawn over it.
        QPainter p(this);
        paint_box(p, QRectF(rect()), shown_->box, scale_.factor());
    }
    QLineEdit::paintEvent(e);
}

void ImageView::set_image(std::shared_ptr<const QImage> image, Scale scale) {
    // Compares the pointer, not the pixels, so a changed picture has to arrive as a new image.
    if (image == image_ && scale == scale_)
        return;
    image_ = std::move(image);
    scale_ = scale;
    updateGeometry();
    update();
}

QSize ImageView::sizeHint() const {
    if (!image_)
        return {0, 0};
    return {scale_.px(image_->width()), scale_.px(image_->height())};
}

void ImageView::paintEvent(QPaintEvent*) {
    if (!image_ || image_->isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // An image of 200 by 100 in a square of 100 becomes 100 by 50 and is drawn 25 down.
    const QSize fitted = image_->size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                       fitted);
    p.drawImage(target, *image_);
}

void SvgView::set_document(std::shared_ptr<const std::string> svg, Scale scale) {
    // The text is compared when the pointers differ, so an equal document in a new string is not
    // parsed again. A change of scale alone also skips the parsing.
    const bool same_doc = svg == document_ || (svg && document_ && *svg == *document_);
    if (same_doc && scale == scale_)
        return;
    if (!same_doc) {
        document_ = std::move(svg);
        // Without a document the renderer is loaded with nothing and is not valid, so the hint is
        // zero and nothing is painted.
        renderer_.load(document_ ? QByteArray::fromStdString(*document_) : QByteArray());
    }
    scale_ = scale;
    updateGeometry();
    update();
}

QSize SvgView::sizeHint() const {
    if (!renderer_.isValid())
        return {0, 0};
    const QSize s = renderer_.defaultSize();
    return {scale_.px(s.width()), scale_.px(s.height())};
}

void SvgView::paintEvent(QPaintEvent*) {
    if (!renderer_.isValid())
        return;
    QPainter p(this);
    // A drawing of 24 by 24 in a view of 100 by 50 becomes 50 by 50 and starts 25 from the left.
    const QSize fitted = renderer_.defaultSize().scaled(size(), Qt::KeepAspectRatio);
    renderer_.render(
        &p, QRectF(QPointF((width() - fitted.width()) / 2.0, (height() - fitted.height()) / 2.0),
                   QSizeF(fitted)));
}

Canvas::Canvas(QWidget* parent) : QWidget(parent) {
    // Lets the callback hear of moves while no button is held.
    setMouseTracking(true);
}

void Canvas::set_content(Paint paint, std::uint64_t revision, Scale scale) {
    // The callback is replaced even when no repaint follows, so a later paint for another reason,
    // such as uncovering the window, runs the newest one.
    paint_ = std::move(paint);
    // The flag makes the first content repaint even if its revision is 0, the value `revision_`
    // starts with.
    if (painted_once_ && revision == revision_ && scale == scale_)
        return;
    painted_once_ = true;
    revision_ = revision;
    scale_ = scale;
    update();
}

void Canvas::paintEvent(QPaintEvent*) {
    if (!paint_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = scale_.factor();
    p.scale(f, f);
    // The callback gets the size in logical pixels: a widget 300 wide at factor 1.5 is 200 wide to
    // it.
    paint_(p, QSizeF(width() / f, height() / f));
}

bool Canvas::send(PointerEvent e) {
    // With no handler the answer is false. The mouse and wheel methods then mark the event
    // ignored, and Qt offers it to the parent.
    return on_pointer_ && on_pointer_(e);
}

namespace {
PointerEvent pointer(PointerEvent::Kind kind, const QMouseEvent& e, double f) {
    PointerEvent p;
    p.kind = kind;
    // Undoes the zoom that paintEvent() applies, so that pointer and drawing share coordinates:
    // 150 on the widget at factor 1.5 is 100 here.
    p.x = e.position().x() / f;
    p.y = e.position().y() / f;
    p.button = detail::button_from(e.button());
    p.modifiers = detail::modifiers_from(e.modifiers());
    return p;
}
} // namespace

void Canvas::mousePressEvent(QMouseEvent* e) {
    PointerEvent p = pointer(PointerEvent::Kind::Pressed, *e, scale_.factor());
    p.clicks = clicks_.press(p.button, Point{p.x, p.y},
                             std::chrono::steady_clock::time_point() +
                                 std::chrono::milliseconds(e->timestamp()));
    // An accepted press makes Qt send the moves and the release that follow to this widget, even
    // outside its bounds.
    e->setAccepted(send(p));
}
void Canvas::mouseDoubleClickEvent(QMouseEvent* e) {
    // The click tracker counts repeats; Qt's double click is a press.
    mousePressEvent(e);
}
void Canvas::mouseReleaseEvent(QMouseEvent* e) {
    e->setAccepted(send(pointer(PointerEvent::Kind::Released, *e, scale_.factor())));
}
void Canvas::mouseMoveEvent(QMouseEvent* e) {
    e->setAccepted(send(pointer(PointerEvent::Kind::Moved, *e, scale_.factor())));
}
void Canvas::leaveEvent(QEvent*) {
    PointerEvent p;
    p.kind = PointerEvent::Kind::Left;
    // The answer is dropped, as leaving is not an event a handler can claim.
    send(p);
}
void Canvas::wheelEvent(QWheelEvent* e) {
    PointerEvent p;
    p.kind = PointerEvent::Kind::Wheel;
    p.x = e->position().x() / scale_.factor();
    p.y = e->position().y() / scale_.factor();
    p.modifiers = detail::modifiers_from(e->modifiers());
    // Devices that report pixels are followed exactly. Others give angles, so a turn of 240
    // becomes 2 lines, and fine wheels give fractions of a line.
    if (!e->pixelDelta().isNull()) {
        p.wheel_in_lines = false;
        p.wheel_dx = e->pixelDelta().x();
        p.wheel_dy = e->pixelDelta().y();
    } else {
        // 120 eighths of a degree make one line step.
        p.wheel_dx = e->angleDelta().x() / 120.0;
        p.wheel_dy = e->angleDelta().y() / 120.0;
    }
    e->setAccepted(send(p));
}

} // namespace ui::widgets
