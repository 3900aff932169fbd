/*
 * Compares two task trees node by node and collects the effects held in one, both by recursing
 * through the children.
 */
#include "ui/task.h"

namespace ui::detail {

bool task_equals(const TaskNode& a, const TaskNode& b) {
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case TaskNode::Kind::None:
        return true;
    case TaskNode::Kind::Immediate:
        // The types are compared first, so message_equals gets two messages of one type. Without a
        // message_equals the node equals nothing, itself included.
        return a.message_equals && a.message.type() == b.message.type() &&
               a.message_equals(a.message, b.message);
    case TaskNode::Kind::Effect:
        return a.effect == b.effect;
    case TaskNode::Kind::Batch:
    case TaskNode::Kind::Chain:
    case TaskNode::Kind::Map:
        if (a.children.size() != b.children.size())
            return false;
        for (std::size_t i = 0; i < a.children.size(); ++i)
            if (!task_equals(*a.children[i], *b.children[i]))
                return false;
        return true;
    }
    return false;
}

// Appends depth first, a node before its children, and keeps what out already holds.
void collect_effects(const TaskNode& node, std::vector<AnyEffect>& out) {
    if (node.kind == TaskNode::Kind::Effect)
        out.push_back(node.effect);
    for (const auto& c : node.children)
        collect_effects(*c, out);
}

} // namespace ui::detail
