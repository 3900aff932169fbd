#include "widgets/line_breaks.h"

#include <algorithm>

namespace ui::widgets {

namespace {

bool is_space(QChar c) {
    return c.isSpace();
}

// Whether `c` may begin a piece: not the second half of a letter or a mark
// that belongs to the letter before it.
bool starts_letter(QChar c) {
    return !c.isLowSurrogate() && !c.isMark();
}

bool punctuation(QChar c) {
    return c.isPunct() || c.isSymbol();
}

// Whether a run may break before position `p` as a reader expects.
bool expected_break(QStringView text, qsizetype p) {
    const QChar before = text[p - 1];
    const QChar after = text[p];
    if (before == u'/' || before == u'-' || before == u'_' || before == u'@')
        return true;
    if (after == u'.')
        return true;
    return punctuation(before) && punctuation(after);
}

// Where the piece of the run [begin, end) that starts a line breaks: the
// last expected break that fits `width`, else the last letter that does,
// and at least one letter.
qsizetype piece_end(QStringView text, std::span<const qreal> x, qsizetype begin, qsizetype end,
                    qreal width) {
    qsizetype fits = begin + 1;
    while (fits < end && !starts_letter(text[fits]))
        ++fits;
    qsizetype letter = -1;
    qsizetype expected = -1;
    for (qsizetype p = begin + 1; p < end && x[p] - x[begin] <= width; ++p) {
        if (!starts_letter(text[p]))
            continue;
        letter = p;
        if (expected_break(text, p))
            expected = p;
    }
    if (expected > 0)
        return expected;
    return std::max(letter, fits);
}

} // namespace

std::vector<qsizetype> line_starts(QStringView text, std::span<const qreal> x, qreal width) {
    std::vector<qsizetype> starts{0};
    const qsizetype n = text.size();
    qsizetype line = 0;    // where the line begins
    bool has_word = false; // whether a word stands on it yet
    qsizetype at = 0;
    while (at < n && is_space(text[at]))
        ++at;
    while (at < n) {
        qsizetype end = at;
        while (end < n && !is_space(text[end]))
            ++end;
        if (has_word && x[end] - x[line] > width) {
            starts.push_back(at);
            line = at;
        }
        // A run longer than a whole line fills lines of its own.
        while (x[end] - x[line] > width) {
            const qsizetype cut = piece_end(text, x, line, end, width);
            if (cut >= end)
                break;
            starts.push_back(cut);
            line = cut;
        }
        has_word = true;
        at = end;
        while (at < n && is_space(text[at]))
            ++at;
    }
    return starts;
}

qreal widest_run(QStringView text, std::span<const qreal> x) {
    qreal widest = 0;
    const qsizetype n = text.size();
    qsizetype at = 0;
    while (at < n) {
        while (at < n && is_space(text[at]))
            ++at;
        qsizetype end = at;
        while (end < n && !is_space(text[end]))
            ++end;
        widest = std::max(widest, x[end] - x[at]);
        at = end;
    }
    return widest;
}

qreal widest_piece(QStringView text, std::span<const qreal> x) {
    qreal widest = 0;
    const qsizetype n = text.size();
    qsizetype piece = -1; // where the piece began, none between runs
    for (qsizetype p = 0; p <= n; ++p) {
        const bool space = p == n || is_space(text[p]);
        if (piece >= 0 && (space || expected_break(text, p))) {
            widest = std::max(widest, x[p] - x[piece]);
            piece = -1;
        }
        if (!space && piece < 0)
            piece = p;
    }
    return widest;
}

} // namespace ui::widgets
