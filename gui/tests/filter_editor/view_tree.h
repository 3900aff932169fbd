// A flat list of what an element tree shows and sends: every node with the
// tooltip text around it and the maps above it, so tests can find a text,
// a control or a handler and read the message it sends.
#pragma once

#include "gui_widget/pick_list.h"
#include "gui_widget/tooltip.h"
#include "ui/element.h"

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace merovane::filter_editor::testing {

// A tooltip as the view built it: its content, the text its tip shows (the
// tip's texts joined), and how it is placed.
struct TooltipView {
    ui::detail::NodePtr content;
    std::string tip;
    ui::OverlayPlacement placement = ui::OverlayPlacement::Above;
    double delay_ms = 0;
    double gap = 0;
    double padding = 0;
};

inline void tip_texts(const ui::detail::Node& n, std::string& out) {
    if (n.kind == ui::detail::Kind::Text)
        out += n.text;
    for (const auto& c : n.children)
        tip_texts(*c, out);
}

// The tooltip `n` is, or none.
[[nodiscard]] inline std::optional<TooltipView> tooltip_view(const ui::detail::Node& n) {
    if (n.kind != ui::detail::Kind::Overlay || !n.hover_delay_ms || n.children.empty())
        return std::nullopt;
    TooltipView t;
    t.content = n.children[0];
    if (n.children.size() > 1)
        tip_texts(*n.children[1], t.tip);
    t.placement = n.placement;
    t.delay_ms = *n.hover_delay_ms;
    t.gap = n.gap;
    t.padding = n.tip_padding;
    return t;
}

struct ViewNode {
    ui::detail::NodePtr node;
    std::string tip; // the innermost tooltip's text, if any
    std::function<std::any(std::any)> lift;

    template <class M>
    [[nodiscard]] M sent(std::any inner) const {
        return std::any_cast<M>(lift(std::move(inner)));
    }
    [[nodiscard]] const gui_widget::PickListRecord* pick_list() const {
        return std::any_cast<gui_widget::PickListRecord>(&node->record);
    }
};

class ViewTree {
public:
    template <class Msg>
    explicit ViewTree(const ui::Element<Msg>& root) {
        walk(root.node(), "", [](std::any a) { return a; });
    }

    [[nodiscard]] const std::vector<ViewNode>& nodes() const { return nodes_; }

    [[nodiscard]] std::vector<const ViewNode*> of_kind(ui::detail::Kind kind) const {
        std::vector<const ViewNode*> out;
        for (const auto& n : nodes_)
            if (n.node->kind == kind)
                out.push_back(&n);
        return out;
    }
    // Nodes whose text is exactly `text` (texts, buttons, check boxes).
    [[nodiscard]] std::vector<const ViewNode*> with_text(const std::string& text) const {
        std::vector<const ViewNode*> out;
        for (const auto& n : nodes_)
            if (n.node->text == text && (n.node->kind == ui::detail::Kind::Text ||
                                         n.node->kind == ui::detail::Kind::Button ||
                                         n.node->kind == ui::detail::Kind::Checkbox))
                out.push_back(&n);
        return out;
    }
    [[nodiscard]] bool shows(const std::string& text) const { return !with_text(text).empty(); }
    [[nodiscard]] std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& n : nodes_)
            if (n.node->kind == ui::detail::Kind::Text)
                out.push_back(n.node->text);
        return out;
    }
    [[nodiscard]] std::vector<const gui_widget::PickListRecord*> pick_lists() const {
        std::vector<const gui_widget::PickListRecord*> out;
        for (const auto& n : nodes_)
            if (const auto* p = n.pick_list())
                out.push_back(p);
        return out;
    }
    [[nodiscard]] const ViewNode* keyed(const std::string& key) const {
        for (const auto& n : nodes_)
            if (n.node->key == key)
                return &n;
        return nullptr;
    }

private:
    void walk(const ui::detail::NodePtr& node, const std::string& tip,
              const std::function<std::any(std::any)>& lift) {
        if (!node)
            return;
        nodes_.push_back({node, tip, lift});
        if (node->kind == ui::detail::Kind::Map) {
            auto mapper = node->mapper;
            auto lifted = [mapper, lift](std::any a) { return lift(mapper(std::move(a))); };
            for (const auto& c : node->children)
                walk(c, tip, lifted);
            return;
        }
        if (node->kind == ui::detail::Kind::Lazy) {
            walk(node->lazy->content(), tip, lift);
            return;
        }
        if (const auto t = tooltip_view(*node)) {
            walk(t->content, t->tip, lift);
            return;
        }
        for (const auto& c : node->children)
            walk(c, tip, lift);
        if (node->strip_items)
            for (std::size_t i = 0; i < node->strip_items->count; ++i)
                walk(node->strip_items->item(i), tip, lift);
    }

    std::vector<ViewNode> nodes_;
};

} // namespace merovane::filter_editor::testing
