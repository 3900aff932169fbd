// Where a plain paragraph breaks into lines no wider than a width. Lines
// break between words, a word going whole to the next line; only a run of
// letters longer than a whole line (a path, an address, a row of dashes)
// breaks inside, on a line of its own, where a reader expects it: after
// "/", "-", "_" or "@", before ".", or between two marks of punctuation.
// Where none of those fits, it breaks between any two letters.
#pragma once

#include <QString>
#include <QStringView>
#include <span>
#include <vector>

namespace ui::widgets {

// `x[i]` is where position `i` of `text` lies with the whole paragraph laid
// out on one line (`x` holds `text.size() + 1` entries). The result holds
// the position each line begins at, the first 0; a line keeps the spaces
// that end it.
[[nodiscard]] std::vector<qsizetype> line_starts(QStringView text, std::span<const qreal> x,
                                                 qreal width);

// The widest run of letters between spaces, by the same positions.
[[nodiscard]] qreal widest_run(QStringView text, std::span<const qreal> x);
// The widest piece between the places a reader expects a run broken: the
// least width at which no run breaks between two letters.
[[nodiscard]] qreal widest_piece(QStringView text, std::span<const qreal> x);

} // namespace ui::widgets
