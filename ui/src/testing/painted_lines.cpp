/*
 * Rebuilds the lines a reader sees in a widget from the single pieces of text painted, and finds
 * line breaks that fall inside a run without spaces. lines_of sorts one widget's pieces into rows
 * and joins each row from left to right; breaks_inside_runs looks such lines up in the source
 * text, in order.
 */
#include "ui/testing/painted_lines.h"

#include "ui/testing/user.h"

#include <algorithm>

namespace ui::testing {

std::vector<QString> lines_of(const std::vector<PaintedText>& texts, const QWidget& widget) {
    std::vector<const PaintedText*> own;
    // A piece painted twice in one place (a widget painted again by its
    // region's parts) is read once.
    for (const PaintedText& t : texts)
        if (t.widget == &widget && std::none_of(own.begin(), own.end(), [&](const PaintedText* o) {
                return o->drawn == t.drawn && o->text == t.text;
            }))
            own.push_back(&t);
    // With the pieces sorted by their middles, the loop below needs to compare each one with the
    // last row only.
    std::sort(own.begin(), own.end(), [](const PaintedText* a, const PaintedText* b) {
        return a->drawn.center().y() < b->drawn.center().y();
    });
    // A piece joins the row whose middle lies within its own height.
    std::vector<std::vector<const PaintedText*>> rows;
    for (const PaintedText* t : own) {
        if (!rows.empty()) {
            const QRect& first = rows.back().front()->drawn;
            // The row's first piece is the measure for all that join. If it spans y 10 to 29, its
            // middle is 19: a piece from 15 to 34 joins, one from 30 to 49 starts a new row.
            if (t->drawn.top() <= first.center().y() && first.center().y() <= t->drawn.bottom()) {
                rows.back().push_back(t);
                continue;
            }
        }
        rows.push_back({t});
    }
    std::vector<QString> out;
    out.reserve(rows.size());
    for (auto& row : rows) {
        std::sort(row.begin(), row.end(), [](const PaintedText* a, const PaintedText* b) {
            return a->drawn.left() < b->drawn.left();
        });
        QString line;
        for (const PaintedText* t : row)
            line += QString::fromStdString(t->text);
        out.push_back(std::move(line));
    }
    return out;
}

std::vector<QString> painted_lines(QWidget& window, const QWidget& widget) {
    return lines_of(painted_texts(window), widget);
}

QString RunBreak::shown() const {
    return run.left(at) + QLatin1Char('|') + run.mid(at);
}

std::vector<RunBreak> breaks_inside_runs(const QString& text, const std::vector<QString>& lines) {
    std::vector<RunBreak> out;
    // The search goes on behind the last line found, so a word that occurs twice in the text is
    // not matched at its first place again.
    qsizetype cursor = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype found = text.indexOf(line, cursor);
        // A line that is not in the text word for word ends the search; the breaks found before it
        // are still returned.
        if (found < 0)
            break;
        const qsizetype end = found + line.size();
        cursor = end;
        // The last line shown may end where the text goes on out of view.
        if (end >= text.size() || text[end].isSpace() || text[end - 1].isSpace())
            continue;
        // Widens from the break to the whitespace on both sides. For the text "ab cdef" shown as
        // "ab cd" and "ef", end is 5, begin goes back to 3 and stop on to 7: the run is "cdef"
        // with at 2, shown as "cd|ef".
        qsizetype begin = end;
        while (begin > 0 && !text[begin - 1].isSpace())
            --begin;
        qsizetype stop = end;
        while (stop < text.size() && !text[stop].isSpace())
            ++stop;
        out.push_back({text.mid(begin, stop - begin), end - begin});
    }
    return out;
}

} // namespace ui::testing
