// The edit buffer of every editable field: a text as a list of extended
// grapheme clusters (UAX #29), with word positions and the edits that change
// the text together with a TextCursor. Positions count clusters, never bytes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gui_widget {

class TextCursor;

// Owns its clusters (each one UTF-8 string holding exactly one cluster);
// copies are deep. No operation fails: every position is clamped to the
// length first. Segmentation is Qt's QTextBoundaryFinder (Qt is linked
// already), kept out of this header.
class Value {
public:
    Value() = default;
    // Splits `text` into extended grapheme clusters (Value::new). Invalid
    // UTF-8 sequences become U+FFFD.
    explicit Value(std::string_view text);
    // Takes clusters as they are, without segmenting them again.
    [[nodiscard]] static Value from_clusters(std::vector<std::string> clusters);

    [[nodiscard]] std::size_t len() const { return clusters().size(); }
    [[nodiscard]] bool empty() const { return clusters().empty(); }
    [[nodiscard]] const std::vector<std::string>& clusters() const;
    // The clusters joined, in order.
    [[nodiscard]] std::string to_string() const;
    // One U+2022 BULLET cluster for each cluster, for secure fields.
    [[nodiscard]] Value secure() const;
    // Copies of the clusters from min(start, len) up to min(end, len);
    // ends given the wrong way round are taken in order.
    [[nodiscard]] Value select(std::size_t start, std::size_t end) const;

    // Start of the nearest word that begins before `position`, or 0. A word
    // is a word-boundary segment that is not all White_Space, so "," and
    // "-" are words of their own and "123.45" is one.
    [[nodiscard]] std::size_t previous_start_of_word(std::size_t position) const;
    // End of the nearest word that ends after `position`, or the length.
    [[nodiscard]] std::size_t next_end_of_word(std::size_t position) const;

    // Replaces a non-empty selection, inserts `text` (one or more
    // characters) at the cursor and segments the whole text again, so that
    // a combining mark or a joiner joins its neighbour. The caret ends after
    // the cluster that holds the last inserted character.
    void insert(TextCursor& cursor, std::string_view text);
    // Replaces a non-empty selection and inserts `content`'s clusters as
    // they are (no segmentation: pastes and input-method commits).
    void paste(TextCursor& cursor, const Value& content);
    // Removes the selection, or the cluster before the caret.
    void backspace(TextCursor& cursor);
    // Removes the selection, or the cluster after the caret (Value::delete).
    void delete_forward(TextCursor& cursor);

    friend bool operator==(const Value& a, const Value& b);

private:
    // Removes a non-empty selection and leaves the caret at its left end;
    // returns the clamped caret position.
    std::size_t take_selection(TextCursor& cursor);
    // The clusters to change, no longer shared with any copy.
    std::vector<std::string>& own();

    // Shared by copies until one of them changes: the editors hold hundreds
    // of values and are copied whole, mostly to be read. Null in a value
    // made empty.
    std::shared_ptr<std::vector<std::string>> clusters_;
};

} // namespace gui_widget
