// What a reader finds wrong with the texts and buttons of a shown window
// part, read from its realised widgets as they lie: a word broken across
// lines or cut at the edge, a line cut short, wrapped lines cut at the foot, a button squeezed
// below its natural size, or any of them lying left or right of the view that holds it (the nearest
// scroll area's view, else the window), where only a sideways bar would reach them. A line that
// cannot wrap may lie in an area that scrolls sideways only, as long as that area shows its bar.
#pragma once

#include "gui/testing/emulated_app.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <fmt/format.h>
#include <string>
#include <vector>

namespace merovane::testing {

namespace readable_detail {

inline QAbstractScrollArea* holding_area(const QWidget& w) {
    for (QWidget* p = w.parentWidget(); p; p = p->parentWidget())
        if (auto* area = dynamic_cast<QAbstractScrollArea*>(p))
            return area;
    return nullptr;
}

// The horizontal span a reader sees `w` through, in `w`'s window.
inline std::pair<int, int> view_span(const QWidget& w) {
    const QWidget* top = w.window();
    if (QAbstractScrollArea* area = holding_area(w)) {
        const QWidget* port = area->viewport();
        const int left = port->mapTo(top, QPoint(0, 0)).x();
        return {std::max(0, left), std::min(top->width(), left + port->width())};
    }
    return {0, top->width()};
}

inline int longest_word(const QLabel& label) {
    int widest = 0;
    const QFontMetrics fm = label.fontMetrics();
    for (const QString& word : label.text().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
        widest = std::max(widest, fm.horizontalAdvance(word));
    return widest;
}

inline int longest_line(const QLabel& label) {
    int widest = 0;
    const QFontMetrics fm = label.fontMetrics();
    for (const QString& line : label.text().split('\n'))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

} // namespace readable_detail

// A 600x600 main window at `zoom`, its texts measured with the real fonts.
inline EmulatedAppOptions narrow(float zoom) {
    EmulatedAppOptions o;
    o.window_size = ui::ScreenSize{600, 600};
    o.zoom = zoom;
    o.real_text_measurer = true;
    return o;
}

// The label showing exactly `t` in `window`, if any.
inline const QLabel* label_showing(QWidget& window, const QString& t) {
    for (const QLabel* l : window.findChildren<QLabel*>())
        if (l->isVisibleTo(&window) && l->text() == t)
            return l;
    return nullptr;
}

// Each finding names the text or button and what is wrong with it.
inline std::vector<std::string> unreadable_parts(QWidget& root) {
    using namespace readable_detail;
    std::vector<std::string> out;
    const QWidget* top = root.window();
    auto placed_in_view = [&](const QWidget& w, const std::string& name) {
        QAbstractScrollArea* area = holding_area(w);
        const bool sideways_only = area &&
                                   area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
                                   area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
        if (sideways_only) {
            // A line wider than its sideways area is read with its bar.
            if (w.width() > area->viewport()->width() && !area->horizontalScrollBar()->isVisible())
                out.push_back(name + " is wider than its area, which shows no bar");
            return;
        }
        const auto [left, right] = view_span(w);
        const int x = w.mapTo(top, QPoint(0, 0)).x();
        if (x < left - 1 || x + w.width() > right + 1)
            out.push_back(fmt::format("{} lies at x {}..{}, outside the view's {}..{}", name, x,
                                      x + w.width(), left, right));
    };
    for (QLabel* label : root.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(top) || label->text().isEmpty() ||
            label->textFormat() == Qt::RichText)
            continue;
        const std::string name = fmt::format("\"{}\"", label->text().left(40).toStdString());
        const int room = label->contentsRect().width();
        if (label->wordWrap() && room + 1 < longest_word(*label))
            out.push_back(fmt::format("{} breaks a word: {} px wide, its longest word {}", name,
                                      room, longest_word(*label)));
        else if (!label->wordWrap() && room + 1 < longest_line(*label))
            out.push_back(fmt::format("{} is cut: {} px wide, its line {}", name, room,
                                      longest_line(*label)));
        else if (label->wordWrap() && label->height() + 1 < label->heightForWidth(label->width()))
            out.push_back(fmt::format("{} is cut at its foot: {} px tall, its lines {}", name,
                                      label->height(), label->heightForWidth(label->width())));
        placed_in_view(*label, name);
    }
    for (QPushButton* button : root.findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(top))
            continue;
        const std::string name = "button \"" + button->text().toStdString() + "\"";
        // A label its view lets wrap does so when it must: the least width
        // is its longest word's, and the height is what its lines need.
        QSize natural = button->sizeHint();
        natural.setWidth(std::min(natural.width(), button->minimumSizeHint().width()));
        if (button->hasHeightForWidth())
            natural.setHeight(button->heightForWidth(button->width()));
        if (button->width() + 1 < natural.width() || button->height() + 1 < natural.height())
            out.push_back(fmt::format("{} is {}x{}, its natural size {}x{}", name, button->width(),
                                      button->height(), natural.width(), natural.height()));
        placed_in_view(*button, name);
    }
    return out;
}

inline std::string joined_findings(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines)
        out += "\n  " + l;
    return out;
}

} // namespace merovane::testing
