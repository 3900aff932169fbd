// A strict JSON reader for the update service's replies: one document into a
// small tree, then records read from it field by field. Strict where the
// common readers are lenient: a byte-order mark, duplicate members, numbers
// with a fraction or an exponent where an integer belongs, and integers out
// of the member's range are errors.
#pragma once

#include "base/result.h"
#include "gui/self_update/json_error.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace merovane::self_update::json {

// One JSON value. Integers keep their sign class as the text had it; a
// number with a fraction or an exponent, or an integer beyond 64 bits, is a
// Float and keeps its text.
struct Node {
    // An object's member. A named type rather than std::pair<std::string,
    // Node>: clang rejects that pair while Node is still incomplete.
    struct Member;

    enum class Kind : std::uint8_t { Null, Bool, Negative, Unsigned, Float, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::int64_t negative = 0;
    std::uint64_t unsigned_value = 0;
    // A String's value, or a Float's text.
    std::string text;
    std::vector<Node> items;
    std::vector<Member> members;
    // The offset just past the value in the document, for error positions.
    std::size_t end = 0;
};

struct Node::Member {
    Member() = default;
    Member(std::string key, Node value) : first(std::move(key)), second(std::move(value)) {}
    std::string first;
    Node second;
};

// Values nested deeper than this are read for well-formedness only and not
// kept: a container at this depth stays in the tree as an empty one of its
// kind, with its end. No record reads that deep (the deepest member any
// reply names sits four levels down), so only skipped members are cut, and
// any depth is read without building, or later destroying, a deep tree.
inline constexpr std::size_t max_kept_depth = 16;

// A parsed document: its text (borrowed, must outlive it) and its root.
struct Document {
    std::string_view text;
    Node root;

    // An error whose position is the end of `node`.
    [[nodiscard]] JsonError error_at(const Node& node, std::string message) const;
};

// Reads exactly one JSON value surrounded by optional white space (space,
// tab, line feed, carriage return). A leading byte-order mark is an error,
// and so is a NUL byte anywhere.
[[nodiscard]] base::Result<Document, JsonError> parse(std::string_view text);

// The members of a record, by the position of their key in the record's key
// list: nullptr when absent. Accepts an object (unknown keys skipped,
// duplicates refused) or a positional array of between `min_elements` and
// all of the keys' values. `record_name` is "struct Manifest" and the like.
[[nodiscard]] base::Result<std::vector<const Node*>, JsonError>
read_record(const Document& doc, const Node& node, std::string_view record_name,
            std::span<const std::string_view> keys, std::size_t min_elements);

// The error for a required member that is absent from `record`.
[[nodiscard]] JsonError missing_field(const Document& doc, const Node& record,
                                      std::string_view key);

[[nodiscard]] base::Result<std::int64_t, JsonError> read_i64(const Document& doc, const Node& node);
[[nodiscard]] base::Result<std::uint32_t, JsonError> read_u32(const Document& doc,
                                                              const Node& node);
[[nodiscard]] base::Result<std::uint64_t, JsonError> read_u64(const Document& doc,
                                                              const Node& node);
[[nodiscard]] base::Result<std::string, JsonError> read_string(const Document& doc,
                                                               const Node& node);

// "integer `5`", "floating point `1.0`", "string \"x\"" ...: how an error
// names a value it did not expect.
[[nodiscard]] std::string describe(const Node& node);

} // namespace merovane::self_update::json
