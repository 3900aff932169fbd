// What the application's tests share: a context of test services and the
// program built on it, and the immediate messages a task would deliver.
#pragma once

#include "gui/app/boot.h"
#include "gui/app/context.h"
#include "gui/app/update.h"
#include "gui/vocabulary/message.h"
#include "ui/task.h"

#include <any>
#include <memory>
#include <string>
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

// The context of the tests that call update directly: one for the whole
// program, so the toast ids it hands out keep counting up across tests.
inline const AppContext ctx = test_context();

// A state whose main window is open, and nothing else.
inline AppState plain_state() {
    AppState s;
    s.main_window = ui::WindowId{1};
    return s;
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

// Updates the state with `m` and then with every message the tasks deliver
// at once, in order; the effects the tasks ask for, in order.
inline std::vector<ui::AnyEffect> run(AppState& state, Message m, const AppContext& c = ctx) {
    std::vector<Message> queue{std::move(m)};
    std::vector<ui::AnyEffect> effects;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const Task t = update(state, c, queue[i]);
        for (auto& next : immediate_messages(t))
            queue.push_back(std::move(next));
        for (auto& e : t.effects())
            effects.push_back(e);
    }
    return effects;
}

// The texts of the toasts shown, oldest first.
inline std::vector<std::string> toast_texts(const AppState& s) {
    std::vector<std::string> out;
    for (const auto& t : s.toasts)
        out.push_back(t.text);
    return out;
}

} // namespace merovane::app::apptest
