/*
 * Turns JSON text into a tree of Node values and reads typed fields from it, with errors tied to a
 * line and column. parse rejects a byte-order mark or NUL, masks overflowing numbers in its own
 * copy, then runs nlohmann's event reader over that copy. One progress counter, advanced by the
 * iterator and read by TreeBuilder, gives each node its end offset. As masking keeps lengths,
 * those offsets also hold in the caller's text. The read functions work on the finished tree and
 * report failures through Document::error_at.
 */
#include "gui/self_update/strict_json.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>

namespace merovane::self_update::json {

namespace {

// Walks the text for the reader and records how far it has read, so that
// the tree can note where each value ends.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator() = default;
    // Copies share one counter through progress. A null progress gives an iterator that counts
    // nothing, as parse uses for the end position.
    CountingIterator(const char* p, const char* begin, std::size_t* progress)
        : p_(p), begin_(begin), progress_(progress) {}
    reference operator*() const { return *p_; }
    CountingIterator& operator++() {
        ++p_;
        if (progress_)
            *progress_ = static_cast<std::size_t>(p_ - begin_);
        return *this;
    }
    CountingIterator operator++(int) {
        auto copy = *this;
        ++*this;
        return copy;
    }
    friend bool operator==(const CountingIterator& a, const CountingIterator& b) {
        // Position alone decides equality, so the counting iterator can meet the end one, whose
        // progress pointer differs.
        return a.p_ == b.p_;
    }

private:
    const char* p_ = nullptr;
    const char* begin_ = nullptr;
    std::size_t* progress_ = nullptr;
};

// A number too large for a double, and where it starts in the text.
struct OverflowingNumber {
    std::size_t start = 0;
    std::string text;
};

// The length of the JSON number at the start of `s`, or 0 if none is there.
std::size_t number_length(std::string_view s) {
    // For "-12.5e+3," this steps over the sign, 12, .5 and e+3 and returns 8.
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        return i - from;
    };
    if (i < s.size() && s[i] == '-')
        ++i;
    // A leading zero stands alone in JSON, so "012" gives 1 and the reader is left to refuse the
    // rest.
    if (i < s.size() && s[i] == '0')
        ++i;
    else if (digits() == 0)
        return 0;
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (digits() == 0)
            return 0;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (digits() == 0)
            return 0;
    }
    return i;
}

// The underlying reader refuses the whole text at a number that overflows a
// double, although JSON sets numbers no range and such a number may sit in a
// member no record reads. Each one outside strings is replaced in `text` by
// a stand-in of the same length ("0.00"), so that positions hold, and listed
// with its own text.
std::vector<OverflowingNumber> stand_in_for_overflows(std::string& text) {
    std::vector<OverflowingNumber> found;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // The character after a backslash is stepped over, so an escaped quote does not end
            // the string and expose digits behind it.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9'))
            continue;
        const std::size_t length = number_length(std::string_view(text).substr(i));
        if (length == 0)
            continue;
        std::string number = text.substr(i, length);
        // Read as the underlying reader reads it, whatever the user's locale.
        static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
        const double value = strtod_l(number.c_str(), nullptr, c_locale);
        // Overflow shows as infinity; a number too small for a double comes out finite and is left
        // alone. The length test keeps length - 2 from wrapping round. "1e999" has length 5 and
        // becomes "0.000".
        if (!std::isfinite(value) && length >= 3) {
            text.replace(i, length, "0." + std::string(length - 2, '0'));
            found.push_back({i, std::move(number)});
        }
        // The loop's own ++i adds the last step, so the scan resumes right after the number and
        // not at its inner digits.
        i += length - 1;
    }
    return found;
}

// Builds the tree from the reader's events without recursion: open arrays
// and objects wait on a stack until they close. Below max_kept_depth only a
// count of the open containers is kept.
class TreeBuilder {
public:
    using number_integer_t = std::int64_t;
    using number_unsigned_t = std::uint64_t;
    using number_float_t = double;
    using string_t = std::string;
    using binary_t = nlohmann::json::binary_t;

    // Both arguments are borrowed: the counter must be the one the iterator advances, and the list
    // must be in document order and outlive the builder.
    TreeBuilder(const std::size_t* progress, std::span<const OverflowingNumber> overflows)
        : progress_(progress), overflows_(overflows) {}

    bool null() { return value(Node{}); }
    bool boolean(bool b) {
        Node n;
        n.kind = Node::Kind::Bool;
        n.boolean = b;
        return value(std::move(n));
    }
    bool number_integer(std::int64_t v) {
        Node n;
        // "-0" is read as a negative integer of value zero.
        if (v >= 0) {
            n.kind = Node::Kind::Unsigned;
            n.unsigned_value = static_cast<std::uint64_t>(v);
        } else {
            n.kind = Node::Kind::Negative;
            n.negative = v;
        }
        return value(std::move(n));
    }
    bool number_unsigned(std::uint64_t v) {
        Node n;
        n.kind = Node::Kind::Unsigned;
        n.unsigned_value = v;
        return value(std::move(n));
    }
    // The double is ignored and the spelling kept, so 1.50 is reported as 1.50. The reader also
    // sends integers too large for 64 bits here.
    bool number_float(double, const std::string& text) {
        Node n;
        n.kind = Node::Kind::Float;
        // A number read in its stand-in's place keeps its own text. Values
        // arrive in document order, so the next pending one is this value
        // as soon as the reader has gone past its start.
        if (!overflows_.empty() && overflows_.front().start < *progress_) {
            n.text = overflows_.front().text;
            overflows_ = overflows_.subspan(1);
        } else {
            n.text = text;
        }
        return value(std::move(n));
    }
    bool string(std::string& s) {
        Node n;
        n.kind = Node::Kind::String;
        n.text = std::move(s);
        return value(std::move(n));
    }
    bool binary(binary_t&) { return fail("binary values are not JSON"); }
    bool start_object(std::size_t) { return open(Node::Kind::Object); }
    bool key(std::string& k) {
        // Keys inside a dropped container have no node to go to; storing them would leave entries
        // behind and give later members wrong names.
        if (dropped_depth_ == 0)
            keys_.push_back(std::move(k));
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Node::Kind::Array); }
    bool end_array() { return close(); }
    // Returning false stops the reader, and parse then adds the position from its own counter.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error
        // while parsing value - ..." becomes the part after the position. The
        // reader's other errors have no position; their tag is dropped.
        std::string_view what = e.what();
        if (auto at = what.find(": "); at != std::string_view::npos)
            what.remove_prefix(at + 2);
        else if (what.starts_with("[json.exception.") && what.find("] ") != std::string_view::npos)
            what.remove_prefix(what.find("] ") + 2);
        error_ = std::string(what);
        return false;
    }

    [[nodiscard]] const std::string& error() const { return error_; }
    [[nodiscard]] bool has_root() const { return has_root_; }
    Node take_root() { return std::move(root_); }

private:
    bool fail(std::string message) {
        error_ = std::move(message);
        return false;
    }
    bool open(Node::Kind kind) {
        if (dropped_depth_ > 0 || open_.size() >= max_kept_depth) {
            // Only the outermost dropped container sets the kind. For "[{}]" just past the limit
            // the count goes 1, 2, 1, 0, and one empty array node takes its place.
            if (dropped_depth_++ == 0)
                dropped_kind_ = kind;
            return true;
        }
        Node n;
        n.kind = kind;
        open_.push_back(std::move(n));
        return true;
    }
    bool close() {
        if (dropped_depth_ > 0) {
            if (--dropped_depth_ > 0)
                return true;
            // The count is back at 0 by now; otherwise value would discard the shell as well.
            Node shell;
            shell.kind = dropped_kind_;
            return value(std::move(shell));
        }
        // The reader sends an end event only for a container it has opened, so the stack is not
        // empty here.
        Node n = std::move(open_.back());
        open_.pop_back();
        return value(std::move(n));
    }
    bool value(Node n) {
        if (dropped_depth_ > 0)
            return true;
        // For a container this is just past its closing bracket. A number's end can take in the
        // next character, which the reader must see to know that the number is over.
        n.end = *progress_;
        if (open_.empty()) {
            root_ = std::move(n);
            has_root_ = true;
            return true;
        }
        Node& parent = open_.back();
        if (parent.kind == Node::Kind::Array) {
            parent.items.push_back(std::move(n));
        } else {
            // Keys form a stack like the containers: in {"a":{"b":1}} the 1 takes "b", then the
            // closed inner object takes "a". Repeated keys are all appended, which lets
            // read_record notice them.
            parent.members.emplace_back(std::move(keys_.back()), std::move(n));
            keys_.pop_back();
        }
        return true;
    }

    const std::size_t* progress_;
    std::span<const OverflowingNumber> overflows_;
    std::vector<Node> open_;
    std::vector<std::string> keys_;
    // Containers open below max_kept_depth, and the kind of the outermost.
    std::size_t dropped_depth_ = 0;
    Node::Kind dropped_kind_ = Node::Kind::Null;
    Node root_;
    // Kept apart from root_, because a text of just null yields a node equal to the default one.
    bool has_root_ = false;
    std::string error_;
};

std::pair<std::size_t, std::size_t> line_and_column(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::size_t line = 1;
    std::size_t column = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
    }
    return {line, column};
}

JsonError error_at_offset(std::string_view text, std::size_t offset, std::string message) {
    auto [line, column] = line_and_column(text, offset);
    return {std::move(message), line, column};
}

} // namespace

// The node must come from this document, since its end offset is looked up in this text.
JsonError Document::error_at(const Node& node, std::string message) const {
    return error_at_offset(text, node.end, std::move(message));
}

base::Result<Document, JsonError> parse(std::string_view text) {
    // Checked here because the underlying reader would skip the mark silently.
    if (text.starts_with("\xEF\xBB\xBF"))
        return base::Err(JsonError{"expected value, found a byte-order mark", 1, 1});
    // The underlying reader takes a NUL byte for the end of the input and
    // would accept whatever follows it; no JSON text holds one.
    if (auto nul = text.find('\0'); nul != std::string_view::npos)
        return base::Err(error_at_offset(text, nul + 1, "invalid character NUL"));
    std::string readable(text);
    const auto overflows = stand_in_for_overflows(readable);
    std::size_t progress = 0;
    TreeBuilder builder(&progress, overflows);
    // The iterators point into readable, so it must not change or go away until the reader is
    // done; masking therefore comes first.
    const char* begin = readable.data();
    CountingIterator first(begin, begin, &progress);
    CountingIterator last(begin + readable.size(), begin, nullptr);
    // In strict mode the reader refuses anything but white space after the value, so "1 2" fails
    // instead of yielding 1.
    bool ok = nlohmann::json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json,
                                        /*strict=*/true);
    if (!ok || !builder.has_root())
        return base::Err(error_at_offset(
            text, progress, builder.error().empty() ? "expected value" : builder.error()));
    return Document{text, builder.take_root()};
}

std::string describe(const Node& node) {
    switch (node.kind) {
    case Node::Kind::Null:
        return "null";
    case Node::Kind::Bool:
        return fmt::format("boolean `{}`", node.boolean);
    case Node::Kind::Negative:
        return fmt::format("integer `{}`", node.negative);
    case Node::Kind::Unsigned:
        return fmt::format("integer `{}`", node.unsigned_value);
    case Node::Kind::Float:
        return fmt::format("floating point `{}`", node.text);
    case Node::Kind::String:
        return fmt::format("string \"{}\"", node.text);
    case Node::Kind::Array:
        return "sequence";
    case Node::Kind::Object:
        return "map";
    }
    return "value";
}

namespace {

// The wrong kind of value is an invalid type; an integer out of range is an invalid value. For a
// u32, "7" in quotes is the former and -7 the latter.
JsonError invalid_type(const Document& doc, const Node& node, std::string_view expected) {
    return doc.error_at(node,
                        fmt::format("invalid type: {}, expected {}", describe(node), expected));
}

JsonError invalid_value(const Document& doc, const Node& node, std::string_view expected) {
    return doc.error_at(node,
                        fmt::format("invalid value: {}, expected {}", describe(node), expected));
}

// Any integer that fits `expected`'s range [min, max].
base::Result<std::int64_t, JsonError> signed_in(const Document& doc, const Node& node,
                                                std::string_view expected) {
    if (node.kind == Node::Kind::Negative)
        return node.negative;
    if (node.kind == Node::Kind::Unsigned) {
        // Compared as unsigned before the cast: 9223372036854775808, one above the i64 maximum, is
        // refused here instead of turning negative.
        if (node.unsigned_value >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return base::Err(invalid_value(doc, node, expected));
        return static_cast<std::int64_t>(node.unsigned_value);
    }
    return base::Err(invalid_type(doc, node, expected));
}

base::Result<std::uint64_t, JsonError> unsigned_up_to(const Document& doc, const Node& node,
                                                      std::uint64_t max,
                                                      std::string_view expected) {
    if (node.kind == Node::Kind::Negative)
        return base::Err(invalid_value(doc, node, expected));
    // A Float fails here even when it is whole, so 1.0 and 1e3 are not taken as integers.
    if (node.kind != Node::Kind::Unsigned)
        return base::Err(invalid_type(doc, node, expected));
    if (node.unsigned_value > max)
        return base::Err(invalid_value(doc, node, expected));
    return node.unsigned_value;
}

} // namespace

base::Result<std::int64_t, JsonError> read_i64(const Document& doc, const Node& node) {
    return signed_in(doc, node, "i64");
}

base::Result<std::uint32_t, JsonError> read_u32(const Document& doc, const Node& node) {
    auto v = BASE_TRY(unsigned_up_to(doc, node, std::numeric_limits<std::uint32_t>::max(), "u32"));
    return static_cast<std::uint32_t>(v);
}

base::Result<std::uint64_t, JsonError> read_u64(const Document& doc, const Node& node) {
    return unsigned_up_to(doc, node, std::numeric_limits<std::uint64_t>::max(), "u64");
}

base::Result<std::string, JsonError> read_string(const Document& doc, const Node& node) {
    if (node.kind != Node::Kind::String)
        return base::Err(invalid_type(doc, node, "a string"));
    return node.text;
}

JsonError missing_field(const Document& doc, const Node& record, std::string_view key) {
    return doc.error_at(record, fmt::format("missing field `{}`", key));
}

// Returns one pointer per key, in the order of keys, with null for an absent one, so callers must
// test before use. The pointers lead into node's own storage and hold only while that tree stays
// in place. A record may be an array, matched by position, or an object, matched by name.
base::Result<std::vector<const Node*>, JsonError>
read_record(const Document& doc, const Node& node, std::string_view record_name,
            std::span<const std::string_view> keys, std::size_t min_elements) {
    std::vector<const Node*> found(keys.size(), nullptr);
    if (node.kind == Node::Kind::Array) {
        // Trailing fields may be left out down to min_elements. With 3 keys and a minimum of 2,
        // two items pass and leave found[2] null, while one item fails.
        if (node.items.size() < min_elements)
            return base::Err(
                doc.error_at(node, fmt::format("invalid length {}, expected {} with {} element{}",
                                               node.items.size(), record_name, keys.size(),
                                               keys.size() == 1 ? "" : "s")));
        if (node.items.size() > keys.size())
            return base::Err(doc.error_at(node.items[keys.size()], "trailing characters"));
        for (std::size_t i = 0; i < node.items.size(); ++i)
            found[i] = &node.items[i];
        return found;
    }
    if (node.kind != Node::Kind::Object)
        return base::Err(invalid_type(doc, node, record_name));
    // Members with a key not in keys are passed over, repeats included.
    for (const auto& [key, value] : node.members) {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (key != keys[i])
                continue;
            // The test is on the pointer, so a first member holding a JSON null still counts as
            // present.
            if (found[i])
                return base::Err(doc.error_at(value, fmt::format("duplicate field `{}`", key)));
            found[i] = &value;
        }
    }
    return found;
}

} // namespace merovane::self_update::json
