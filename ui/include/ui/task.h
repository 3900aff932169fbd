// Task<Msg>: what update asks for, as data: nothing, a batch run side by
// side, a chain run one after another, an immediate message, or an effect
// whose output becomes a message. The runtime's executor carries it out;
// tests compare and inspect it.
#pragma once

#include "ui/effect.h"

#include <any>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace ui {

namespace detail {

// Whether messages can be compared; std::variant declares == even when an
// alternative has none, so its alternatives are asked one by one.
template <class T>
struct comparable : std::bool_constant<std::equality_comparable<T>> {};
template <class... Ts>
struct comparable<std::variant<Ts...>> : std::bool_constant<(comparable<Ts>::value && ...)> {};

struct TaskNode {
    enum class Kind : std::uint8_t { None, Batch, Chain, Immediate, Effect, Map };
    Kind kind = Kind::None;
    std::vector<std::shared_ptr<const TaskNode>> children; // Batch, Chain, Map (one)
    std::any message;                                      // Immediate
    bool (*message_equals)(const std::any&, const std::any&) = nullptr;
    AnyEffect effect;                            // Effect
    std::function<std::any(std::any)> on_output; // Effect: output -> message or empty
    std::function<std::any(std::any)> mapper;    // Map
};
using TaskPtr = std::shared_ptr<const TaskNode>;

bool task_equals(const TaskNode& a, const TaskNode& b);
void collect_effects(const TaskNode& node, std::vector<AnyEffect>& out);

} // namespace detail

template <class Msg>
class Task {
public:
    using Message = Msg;

    // The empty task.
    Task() : node_(std::make_shared<detail::TaskNode>()) {}

    static Task none() { return Task(); }

    // Delivers `m` as a later message: it is queued, never handled inside
    // the update that returned it.
    static Task done(Msg m) {
        auto n = std::make_shared<detail::TaskNode>();
        n->kind = detail::TaskNode::Kind::Immediate;
        n->message = std::any(std::move(m));
        if constexpr (detail::comparable<Msg>::value)
            n->message_equals = [](const std::any& a, const std::any& b) {
                return std::any_cast<const Msg&>(a) == std::any_cast<const Msg&>(b);
            };
        return Task(std::move(n));
    }

    // Runs every task side by side; finished when all are.
    static Task batch(std::vector<Task> tasks) {
        return group(detail::TaskNode::Kind::Batch, tasks);
    }
    // Runs each task after the previous one has finished (its messages queued).
    static Task chain(std::vector<Task> tasks) {
        return group(detail::TaskNode::Kind::Chain, tasks);
    }

    // Carries out `effect`; its output becomes the message `on_output(output)`.
    template <EffectKind E, class F>
    requires std::convertible_to<std::invoke_result_t<F, typename E::Output>, Msg>
    static Task perform(E effect, F on_output) {
        auto n = std::make_shared<detail::TaskNode>();
        n->kind = detail::TaskNode::Kind::Effect;
        n->effect = AnyEffect(std::move(effect));
        n->on_output = [f = std::move(on_output)](std::any out) -> std::any {
            return std::any(Msg(f(std::any_cast<typename E::Output&&>(std::move(out)))));
        };
        return Task(std::move(n));
    }
    // As perform, for an output that asks for a message only sometimes:
    // `on_output` returns std::optional<Msg>, and nullopt sends nothing.
    template <EffectKind E, class F>
    requires std::same_as<std::invoke_result_t<F, typename E::Output>, std::optional<Msg>>
    static Task perform_optional(E effect, F on_output) {
        auto n = std::make_shared<detail::TaskNode>();
        n->kind = detail::TaskNode::Kind::Effect;
        n->effect = AnyEffect(std::move(effect));
        n->on_output = [f = std::move(on_output)](std::any out) -> std::any {
            std::optional<Msg> m = f(std::any_cast<typename E::Output&&>(std::move(out)));
            return m ? std::any(std::move(*m)) : std::any();
        };
        return Task(std::move(n));
    }
    // Carries out `effect` and drops its output.
    template <EffectKind E>
    static Task fire(E effect) {
        auto n = std::make_shared<detail::TaskNode>();
        n->kind = detail::TaskNode::Kind::Effect;
        n->effect = AnyEffect(std::move(effect));
        n->on_output = [](std::any) { return std::any(); };
        return Task(std::move(n));
    }

    // Lifts this task's messages into the parent's message type.
    template <class F>
    Task<std::invoke_result_t<F, Msg>> map(F f) const {
        using Out = std::invoke_result_t<F, Msg>;
        if (is_none())
            return Task<Out>();
        auto n = std::make_shared<detail::TaskNode>();
        n->kind = detail::TaskNode::Kind::Map;
        n->mapper = [f = std::move(f)](std::any in) -> std::any {
            return std::any(Out(f(std::any_cast<Msg&&>(std::move(in)))));
        };
        n->children.push_back(node_);
        return Task<Out>::from_node(std::move(n));
    }

    [[nodiscard]] bool is_none() const { return node_->kind == detail::TaskNode::Kind::None; }
    // Every effect descriptor in the task, in order.
    [[nodiscard]] std::vector<AnyEffect> effects() const {
        std::vector<AnyEffect> out;
        detail::collect_effects(*node_, out);
        return out;
    }
    // The first effect of kind E, or nullptr.
    template <EffectKind E>
    [[nodiscard]] std::optional<E> find_effect() const {
        for (const auto& e : effects())
            if (const E* p = e.template as<E>())
                return *p;
        return std::nullopt;
    }

    // Structural equality: same shape, equal messages and effect descriptors
    // (the functions that turn outputs into messages are not compared).
    friend bool operator==(const Task& a, const Task& b) {
        return detail::task_equals(*a.node_, *b.node_);
    }

    [[nodiscard]] const detail::TaskPtr& node() const { return node_; }
    static Task from_node(detail::TaskPtr n) { return Task(std::move(n)); }

private:
    explicit Task(detail::TaskPtr n) : node_(std::move(n)) {}
    static Task group(detail::TaskNode::Kind kind, std::vector<Task>& tasks) {
        auto n = std::make_shared<detail::TaskNode>();
        n->kind = kind;
        for (auto& t : tasks)
            if (!t.is_none())
                n->children.push_back(std::move(t.node_));
        if (n->children.empty())
            return Task();
        return Task(std::move(n));
    }

    detail::TaskPtr node_;
};

} // namespace ui
