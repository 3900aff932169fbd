/*
 * Words update errors in two ways: as sentences for people and in a structured debug notation. For
 * the sentences, update_error_text passes the inner error to manifest_error_text or
 * download_error_text. For the notation, the debug_of overloads first build a tree of Debug
 * values, and render then writes it in compact or pretty style. Keeping tree and layout apart
 * means that a new error needs only a debug_of case and no formatting code.
 */
#include "gui/self_update/update_error.h"

#include "base/overloaded.h"

#include <fmt/format.h>
#include <utility>
#include <vector>

namespace merovane::self_update {

namespace {

using base::Overloaded;

// A value in the debug notation: a leaf text, a tuple variant `Name(a, b)`
// or a record `Name { field: value }`.
struct Debug {
    std::string name;
    enum class Shape : std::uint8_t { Leaf, Tuple, Record } shape = Shape::Leaf;
    // A named field type rather than std::pair<std::string, Debug>, which
    // clang 14 with libstdc++ cannot instantiate inside Debug's own
    // definition; the bodies below come after both types are complete.
    struct Field;
    // For a tuple each child's name is empty and not printed; for a record it is the field name. A
    // leaf has no children.
    std::vector<Field> children;

    static Debug leaf(std::string text);
    static Debug tuple(std::string name, std::vector<Debug> items);
    static Debug record(std::string name, std::vector<Field> fields);
};

struct Debug::Field {
    std::string first;
    Debug second;
};

Debug Debug::leaf(std::string text) {
    return {std::move(text), Shape::Leaf, {}};
}

// Items are wrapped as fields with an empty name, so that render can walk tuples and records with
// one loop.
Debug Debug::tuple(std::string name, std::vector<Debug> items) {
    Debug d{std::move(name), Shape::Tuple, {}};
    for (auto& item : items)
        d.children.push_back({std::string(), std::move(item)});
    return d;
}

Debug Debug::record(std::string name, std::vector<Field> fields) {
    return {std::move(name), Shape::Record, std::move(fields)};
}

// Quotes the text and escapes what would break the literal or the line: a"b becomes "a\"b".
std::string debug_string_literal(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(c));
            else
                out += c;
        }
    }
    return out + "\"";
}

// Appends d to out. indent counts nesting levels of four spaces and matters only in pretty style.
// The caller has already written the indentation before the first line, so only later lines add
// their own.
void render(const Debug& d, DebugStyle style, std::size_t indent, std::string& out) {
    // A tuple or record without children is written as its bare name, with no empty brackets.
    if (d.shape == Debug::Shape::Leaf || d.children.empty()) {
        out += d.name;
        return;
    }
    bool pretty = style == DebugStyle::Pretty;
    bool tuple = d.shape == Debug::Shape::Tuple;
    out += d.name;
    out += tuple ? "(" : " {";
    // One level deeper than d itself: at indent 1 the children start at column 8 and the closing
    // bracket at column 4.
    std::string inner(4 * (indent + 1), ' ');
    for (std::size_t i = 0; i < d.children.size(); ++i) {
        const auto& [name, value] = d.children[i];
        // Pretty style puts each child on its own line with a comma after it, the last one
        // included. Compact style puts commas only between children, and pads records but not
        // tuples: Name(a, b) against Name { x: 1, y: 2 }.
        if (pretty)
            out += "\n" + inner;
        else if (i > 0)
            out += ", ";
        else if (!tuple)
            out += " ";
        if (!tuple)
            out += name + ": ";
        render(value, style, indent + 1, out);
        if (pretty)
            out += ",";
    }
    if (pretty)
        out += "\n" + std::string(4 * indent, ' ');
    else if (!tuple)
        out += " ";
    out += tuple ? ")" : "}";
}

// Numbers are leaves without quotes, whereas texts elsewhere go through debug_string_literal
// first, since render writes a leaf's text as it stands.
Debug debug_of(const Version& v) {
    return Debug::record("Version", {{"major", Debug::leaf(std::to_string(v.major))},
                                     {"minor", Debug::leaf(std::to_string(v.minor))},
                                     {"patch", Debug::leaf(std::to_string(v.patch))}});
}

Debug debug_of(const JsonError& e) {
    return Debug::record("Error", {{"message", Debug::leaf(debug_string_literal(e.message))},
                                   {"line", Debug::leaf(std::to_string(e.line))},
                                   {"column", Debug::leaf(std::to_string(e.column))}});
}

// Errors without data become bare leaves, those with one unnamed value tuples, and those with
// named fields records. No lambda here takes just anything, so an alternative that none of them
// accepts stops the build. The overloads for Version and JsonError must be declared above, because
// the lambdas call them.
Debug debug_of(const ManifestError& error) {
    using namespace manifest_error;
    return std::visit(
        Overloaded{
            [](const Malformed& e) { return Debug::tuple("Malformed", {debug_of(e.error)}); },
            [](const NotUtf8&) { return Debug::leaf("NotUtf8"); },
            [](const NoManifestKey&) { return Debug::leaf("NoManifestKey"); },
            [](const BadSignature& e) {
                return Debug::tuple("BadSignature", {Debug::leaf(debug_string_literal(e.reason))});
            },
            [](const UnsupportedSchema& e) {
                return Debug::record("UnsupportedSchema",
                                     {{"found", Debug::leaf(std::to_string(e.found))}});
            },
            [](const UnsupportedPlatform&) { return Debug::leaf("UnsupportedPlatform"); },
            [](const MissingArtefact& e) {
                return Debug::record("MissingArtefact",
                                     {{"key", Debug::leaf(debug_string_literal(e.key))}});
            },
            [](const VersionMismatch& e) {
                // Versions are nested as records of their own and not flattened to text, so both
                // appear with major, minor and patch.
                return Debug::record("VersionMismatch", {{"expected", debug_of(e.expected)},
                                                         {"found", debug_of(e.found)}});
            },
            [](const MalformedVersion& e) {
                return Debug::tuple("MalformedVersion",
                                    {Debug::leaf(debug_string_literal(e.text))});
            },
        },
        error);
}

// Works as the overload for ManifestError does. Size keeps its two byte counts as unquoted numbers
// under their names.
Debug debug_of(const DownloadError& error) {
    using namespace download_error;
    return std::visit(
        Overloaded{
            [](const Transport& e) {
                return Debug::tuple("Transport", {Debug::leaf(debug_string_literal(e.text))});
            },
            [](const Io& e) {
                return Debug::tuple("Io", {Debug::leaf(debug_string_literal(e.error))});
            },
            [](const Size& e) {
                return Debug::record("Size", {{"expected", Debug::leaf(std::to_string(e.expected))},
                                              {"actual", Debug::leaf(std::to_string(e.actual))}});
            },
            [](const Checksum&) { return Debug::leaf("Checksum"); },
        },
        error);
}

} // namespace

// Gives one sentence for each kind of manifest error, with the details that the error carries put
// into it.
std::string manifest_error_text(const ManifestError& error) {
    using namespace manifest_error;
    return std::visit(
        Overloaded{
            [](const Malformed& e) {
                return "the update manifest could not be parsed: " + json_error_text(e.error);
            },
            [](const NotUtf8&) { return std::string("the update manifest was not valid UTF-8"); },
            [](const NoManifestKey&) {
                // std::visit needs one return type from all the lambdas, so a fixed text is
                // wrapped in std::string; a bare literal would return a const char* and not
                // compile beside the others.
                return std::string("this copy of Merovane was built without the release signing "
                                   "key, so it cannot check that an update is genuinely ours");
            },
            [](const BadSignature& e) {
                return "the update could not be verified as ours: " + std::string(e.reason);
            },
            [](const UnsupportedSchema& e) {
                // Names both the announced schema and the supported one, so the reader can tell
                // which side differs.
                return fmt::format("this version of Merovane cannot read the update manifest (it "
                                   "announces schema {}, and this build understands {})",
                                   e.found, supported_manifest_schema);
            },
            [](const UnsupportedPlatform&) {
                return std::string("Merovane cannot update itself on this platform");
            },
            [](const MissingArtefact& e) {
                return fmt::format("the update manifest names no `{}` artefact for this platform",
                                   e.key);
            },
            [](const VersionMismatch& e) {
                // The arguments run in the order of the sentence, found before expected, which is
                // the reverse of the debug record. Swapping them would still compile but would
                // tell the user the wrong way round.
                return fmt::format("the update manifest reports {}, but the version check "
                                   "reported {} - refusing to install a different release than "
                                   "the one that was offered",
                                   version_text(e.found), version_text(e.expected));
            },
            [](const MalformedVersion& e) {
                return "the update manifest's version \"" + e.text + "\" could not be parsed";
            },
        },
        error);
}

std::string download_error_text(const DownloadError& error) {
    using namespace download_error;
    return std::visit(
        Overloaded{
            [](const Transport& e) { return "the update could not be downloaded: " + e.text; },
            [](const Io& e) { return "could not write the download to disk: " + e.error; },
            [](const Size& e) {
                // Here too the actual size comes first: with 10 bytes expected and 7 received, the
                // text says 7 bytes and then that the manifest says 10.
                return fmt::format("the downloaded update is {} bytes, but the manifest says {}",
                                   e.actual, e.expected);
            },
            [](const Checksum&) {
                return std::string(
                    "the downloaded update does not match the checksum the manifest published");
            },
        },
        error);
}

// Adds no words of its own around an inner error, so the nested functions must return complete
// messages. An unsupported platform can be reported at this level or inside a manifest error, and
// both give the same sentence.
std::string update_error_text(const UpdateError& error) {
    return std::visit(
        Overloaded{
            [](const update_error::Manifest& e) { return manifest_error_text(e.error); },
            [](const update_error::Download& e) { return download_error_text(e.error); },
            [](const update_error::UnsupportedPlatform&) {
                return std::string("Merovane cannot update itself on this platform");
            },
        },
        error);
}

// The outer variant adds one tuple around the inner error. A download with 10 bytes expected and 7
// received gives Download(Size { expected: 10, actual: 7 }) in compact style; pretty style spreads
// the same tree over lines.
std::string fmt_update_error_debug(const UpdateError& error, DebugStyle style) {
    Debug d = std::visit(Overloaded{
                             [](const update_error::Manifest& e) {
                                 return Debug::tuple("Manifest", {debug_of(e.error)});
                             },
                             [](const update_error::Download& e) {
                                 return Debug::tuple("Download", {debug_of(e.error)});
                             },
                             [](const update_error::UnsupportedPlatform&) {
                                 return Debug::leaf("UnsupportedPlatform");
                             },
                         },
                         error);
    std::string out;
    // Rendering starts at level 0, so the first line and the last closing bracket have no
    // indentation, and no newline follows the text.
    render(d, style, 0, out);
    return out;
}

} // namespace merovane::self_update
