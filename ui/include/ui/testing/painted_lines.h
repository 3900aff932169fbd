// The lines a wrapped text shows, as its widget paints them, and where they
// break inside a run of letters: what a reader sees cut between two lines.
#pragma once

#include "ui/testing/user.h"

#include <QString>
#include <QWidget>
#include <vector>

namespace ui::testing {

// The texts `widget` paints on `window`, joined into lines by their rows
// (pieces in other faces stand a little higher or lower in theirs), top to
// bottom, left to right; only the part shown now is painted.
[[nodiscard]] std::vector<QString> painted_lines(QWidget& window, const QWidget& widget);
// The same, of texts already gathered from the window.
[[nodiscard]] std::vector<QString> lines_of(const std::vector<PaintedText>& texts,
                                            const QWidget& widget);

// A line that ends inside a run of letters (a word, an address).
struct RunBreak {
    QString run;                         // the whole run, from space to space
    qsizetype at;                        // where in the run the next line begins
    [[nodiscard]] QString shown() const; // the run with a "|" where it breaks
};
// Each such break, the lines laid against `text` in order (spaces at their
// ends aside). Lines not found in the text end the search.
[[nodiscard]] std::vector<RunBreak> breaks_inside_runs(const QString& text,
                                                       const std::vector<QString>& lines);

} // namespace ui::testing
