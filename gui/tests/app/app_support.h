// What the application's tests share: a context of test services and the
// program built on it, and the immediate messages a task would deliver.
#pragma once

#include "gui/app/boot.h"
#include "gui/app/context.h"
#include "gui/app/message.h"
#include "ui/task.h"

#include <any>
#include <memory>
#include <vector>

namespace merovane::app::apptest {

// Sequential toast ids, the steady clock, no panic notice, no device layer.
inline AppContext test_context() {
    AppContext context;
    auto next = std::make_shared<std::uint8_t>(0);
    context.new_toast_id = [next] {
        ToastId id{};
        id[0] = ++*next;
        return id;
    };
    return context;
}

inline ui::Program<AppState, Message> test_program(AppContext context = test_context()) {
    return program(std::make_shared<const AppContext>(std::move(context)));
}

namespace detail {
inline void collect(const ui::detail::TaskNode& node, std::vector<std::any>& out) {
    using Kind = ui::detail::TaskNode::Kind;
    switch (node.kind) {
    case Kind::Immediate:
        out.push_back(node.message);
        break;
    case Kind::Batch:
    case Kind::Chain:
        for (const auto& c : node.children)
            collect(*c, out);
        break;
    case Kind::Map: {
        std::vector<std::any> inner;
        for (const auto& c : node.children)
            collect(*c, inner);
        for (auto& m : inner)
            out.push_back(node.mapper(std::move(m)));
        break;
    }
    case Kind::None:
    case Kind::Effect:
        break;
    }
}
} // namespace detail

// The messages the task delivers without any effect, in order.
template <class Msg>
std::vector<Msg> immediate_messages(const ui::Task<Msg>& task) {
    std::vector<std::any> raw;
    detail::collect(*task.node(), raw);
    std::vector<Msg> out;
    for (auto& m : raw)
        out.push_back(std::any_cast<Msg>(std::move(m)));
    return out;
}

} // namespace merovane::app::apptest
