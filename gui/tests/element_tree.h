// Reading element trees in view tests: walk, find by key or text, collect
// texts, press a button.
#pragma once

#include "ui/element.h"

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merovane::testing {

using Node = ui::detail::Node;
using Kind = ui::detail::Kind;

inline void walk(const Node& n, const std::function<void(const Node&)>& visit) {
    visit(n);
    if (n.kind == Kind::Lazy)
        walk(*n.lazy->content(), visit);
    for (const auto& c : n.children)
        walk(*c, visit);
    if (n.strip_items)
        for (std::size_t i = 0; i < n.strip_items->count; ++i)
            walk(*n.strip_items->item(i), visit);
}

inline const Node* find_key(const Node& root, std::string_view key) {
    const Node* found = nullptr;
    walk(root, [&](const Node& n) {
        if (!found && n.key == key)
            found = &n;
    });
    return found;
}

inline const Node* find_text(const Node& root, std::string_view text) {
    const Node* found = nullptr;
    walk(root, [&](const Node& n) {
        if (!found && (n.kind == Kind::Text || n.kind == Kind::Button) && n.text == text)
            found = &n;
    });
    return found;
}

// The texts and button labels in tree order.
inline std::vector<std::string> texts(const Node& root) {
    std::vector<std::string> out;
    walk(root, [&](const Node& n) {
        if (n.kind == Kind::Text || n.kind == Kind::Button)
            out.push_back(n.text);
    });
    return out;
}

inline std::size_t count_kind(const Node& root, Kind kind) {
    std::size_t k = 0;
    walk(root, [&](const Node& n) { k += n.kind == kind ? 1 : 0; });
    return k;
}

// The message the node's press sends, lifted through no map nodes.
template <class Msg>
std::optional<Msg> press(const Node* n) {
    if (!n || !n->on_press)
        return std::nullopt;
    std::any out = n->on_press();
    if (!out.has_value())
        return std::nullopt;
    return std::any_cast<Msg>(out);
}

} // namespace merovane::testing
