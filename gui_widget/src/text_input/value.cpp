/*
 * Stores text as a vector of grapheme clusters, so that every position counts clusters and not
 * bytes. Copies of a value share the vector until an edit goes through own, which copies it if
 * another holder exists, or until insert puts a new one in its place. Edits remove the selection
 * first, then change the clusters and leave the cursor at the edit. Word searches join clusters
 * into a QString, let Qt find the boundaries in UTF-16 units and convert the result back to
 * cluster counts.
 */
#include "gui_widget/text_input/value.h"

#include "gui_widget/text_input/text_cursor.h"

#include <QString>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace gui_widget {
namespace {

// Qt's finder follows UAX #29 for extended grapheme clusters (emoji ZWJ
// sequences, modifiers, regional-indicator pairs, Hangul) and default word
// boundaries; it comes with the Qt we link anyway.
std::vector<std::string> segment(const QString& text) {
    std::vector<std::string> out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype previous = 0;
    // The finder starts at 0, so the first boundary it reports is the end of the first cluster; -1
    // means the text is used up.
    while (finder.toNextBoundary() != -1) {
        const qsizetype at = finder.position();
        out.push_back(text.mid(previous, at - previous).toStdString());
        previous = at;
    }
    return out;
}

std::size_t count_clusters(const QString& text) {
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    std::size_t n = 0;
    while (finder.toNextBoundary() != -1)
        ++n;
    return n;
}

// A segment counts as a word when something is left after its leading
// White_Space characters (QChar::isSpace is exactly that property).
bool is_word(QStringView segment) {
    for (qsizetype i = 0; i < segment.size();) {
        char32_t c = segment[i].unicode();
        qsizetype width = 1;
        // Characters beyond the BMP take two UTF-16 units and are tested as one code point; an
        // unpaired surrogate is tested alone.
        if (segment[i].isHighSurrogate() && i + 1 < segment.size() &&
            segment[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(segment[i], segment[i + 1]);
            width = 2;
        }
        if (!QChar::isSpace(c))
            return true;
        i += width;
    }
    return false;
}

struct Segment {
    qsizetype start;
    qsizetype end;
};

std::vector<Segment> word_segments(const QString& text) {
    std::vector<Segment> out;
    if (text.isEmpty())
        return out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    qsizetype previous = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype at = finder.position();
        if (at > previous)
            out.push_back({previous, at});
        previous = at;
    }
    return out;
}

QString join(const std::vector<std::string>& clusters, std::size_t from, std::size_t to) {
    std::string s;
    for (std::size_t i = from; i < to; ++i)
        s += clusters[i];
    return QString::fromStdString(s);
}

// Printable ASCII never joins its neighbours into a cluster (only CR LF
// does, and neither is printable), so such text, the numbers of every
// field, is split a byte to a cluster without asking Qt.
std::vector<std::string> segment(std::string_view text) {
    const bool printable_ascii = std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
    });
    // Empty text passes the test as well and gives an empty vector without reaching Qt.
    if (!printable_ascii)
        return segment(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    std::vector<std::string> out;
    out.reserve(text.size());
    for (const char c : text)
        out.emplace_back(1, c);
    return out;
}

} // namespace

Value::Value(std::string_view text)
    : clusters_(std::make_shared<std::vector<std::string>>(segment(text))) {}

// A value without a vector reads as empty. The reference holds only until the next edit, which may
// replace the vector.
const std::vector<std::string>& Value::clusters() const {
    static const std::vector<std::string> none;
    return clusters_ ? *clusters_ : none;
}

// Call this before taking iterators for an edit: it may swap in a fresh copy, and iterators from
// the old vector would not belong to it.
std::vector<std::string>& Value::own() {
    if (!clusters_)
        clusters_ = std::make_shared<std::vector<std::string>>();
    else if (clusters_.use_count() > 1)
        clusters_ = std::make_shared<std::vector<std::string>>(*clusters_);
    return *clusters_;
}

// A shared vector settles it at once. Otherwise clusters are compared one by one, so the same
// bytes split differently are unequal, while a missing and an empty vector are equal.
bool operator==(const Value& a, const Value& b) {
    return a.clusters_ == b.clusters_ || a.clusters() == b.clusters();
}

// Takes the clusters as they are, without segmenting again.
Value Value::from_clusters(std::vector<std::string> clusters) {
    Value v;
    v.clusters_ = std::make_shared<std::vector<std::string>>(std::move(clusters));
    return v;
}

std::string Value::to_string() const {
    std::string s;
    for (const auto& c : clusters())
        s += c;
    return s;
}

// One bullet per cluster keeps the length, so a cursor index means the same place in both values.
Value Value::secure() const {
    return from_clusters(std::vector<std::string>(len(), "\u2022"));
}

Value Value::select(std::size_t start, std::size_t end) const {
    // The ends may come in either order: select(5, 2) on 4 clusters gives a = 2 and b = 4.
    const std::size_t a = std::min({start, end, len()});
    const std::size_t b = std::min(std::max(start, end), len());
    const auto& c = clusters();
    return from_clusters(
        {c.begin() + static_cast<std::ptrdiff_t>(a), c.begin() + static_cast<std::ptrdiff_t>(b)});
}

// Searches backwards for the last segment that is not all white space. In "ab cd " from 6, "cd"
// counts 2 and the space after it 1, so the result is 3. Punctuation counts as a word here, and
// with only white space before the position the result is 0.
std::size_t Value::previous_start_of_word(std::size_t position) const {
    const std::size_t p = std::min(position, len());
    const QString text = join(clusters(), 0, p);
    const auto segments = word_segments(text);
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        const QStringView seg = QStringView(text).mid(it->start, it->end - it->start);
        if (!is_word(seg))
            continue;
        const std::size_t word = count_clusters(seg.toString());
        const std::size_t after = count_clusters(text.mid(it->end));
        // Both parts are counted on their own, so the sum is capped to keep the unsigned
        // subtraction from wrapping.
        return p - std::min(p, word + after);
    }
    return 0;
}

// Mirrors the backward search: in "ab  cd" from 2, two spaces and two letters give 2 + 2 + 2 = 6.
// With no word ahead the result is the length.
std::size_t Value::next_end_of_word(std::size_t position) const {
    const std::size_t p = std::min(position, len());
    const QString text = join(clusters(), p, len());
    for (const Segment& s : word_segments(text)) {
        const QStringView seg = QStringView(text).mid(s.start, s.end - s.start);
        if (!is_word(seg))
            continue;
        const std::size_t before = count_clusters(text.left(s.start));
        return std::min(len(), p + before + count_clusters(seg.toString()));
    }
    return len();
}

// Returns where an edit should go: the left edge of the removed selection, or the clamped caret.
// Without a selection neither the cursor nor the vector is touched.
std::size_t Value::take_selection(TextCursor& cursor) {
    const TextCursor::Span s = cursor.span(len());
    if (s.is_selection()) {
        auto& c = own();
        c.erase(c.begin() + static_cast<std::ptrdiff_t>(s.left()),
                c.begin() + static_cast<std::ptrdiff_t>(s.right()));
        cursor = TextCursor::index(s.left());
        return s.left();
    }
    return s.end;
}

void Value::insert(TextCursor& cursor, std::string_view text) {
    const std::size_t p = take_selection(cursor);
    if (text.empty()) {
        cursor = TextCursor::index(p);
        return;
    }
    // This refers to the current vector, so clusters_ may be replaced only once joined is
    // complete.
    const auto& before = clusters();
    std::string joined;
    for (std::size_t i = 0; i < p; ++i)
        joined += before[i];
    // The last inserted byte, found again among the new clusters.
    const std::size_t last_byte = joined.size() + text.size() - 1;
    joined += text;
    for (std::size_t i = p; i < before.size(); ++i)
        joined += before[i];
    // The whole text is segmented again because typed text can merge with its neighbours.
    // Inserting U+0301 (2 bytes) at 1 in "ex" makes last_byte 2; the first new cluster is 3 bytes
    // long and covers it, so the caret becomes 1, not 2.
    clusters_ = std::make_shared<std::vector<std::string>>(segment(std::string_view(joined)));
    const auto& after = *clusters_;
    std::size_t offset = 0;
    std::size_t caret = after.size();
    for (std::size_t i = 0; i < after.size(); ++i) {
        offset += after[i].size();
        if (offset > last_byte) {
            caret = i + 1;
            break;
        }
    }
    cursor = TextCursor::index(caret);
}

void Value::paste(TextCursor& cursor, const Value& content) {
    const std::size_t p = take_selection(cursor);
    // Held here, so that pasting a value into itself copies it first.
    const auto pasted = content.clusters_;
    if (pasted) {
        auto& c = own();
        // Clusters are spliced in without new segmentation, so those at the seams stay separate.
        c.insert(c.begin() + static_cast<std::ptrdiff_t>(p), pasted->begin(), pasted->end());
    }
    cursor = TextCursor::index(std::min(len(), p + content.len()));
}

void Value::backspace(TextCursor& cursor) {
    if (cursor.span(len()).is_selection()) {
        take_selection(cursor);
        return;
    }
    const std::size_t p = cursor.span(len()).end;
    if (p == 0)
        return;
    // The whole cluster before the caret goes, however many code points it has.
    cursor = TextCursor::index(p - 1);
    auto& c = own();
    c.erase(c.begin() + static_cast<std::ptrdiff_t>(p - 1));
}

void Value::delete_forward(TextCursor& cursor) {
    if (cursor.span(len()).is_selection()) {
        take_selection(cursor);
        return;
    }
    const std::size_t p = cursor.span(len()).end;
    if (p == len())
        return;
    // The caret needs no change, as the following cluster moves into index p.
    auto& c = own();
    c.erase(c.begin() + static_cast<std::ptrdiff_t>(p));
}

} // namespace gui_widget
