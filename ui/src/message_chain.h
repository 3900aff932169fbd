// The map functions between a message's source (a widget, a task) and the
// application, innermost first: the one lifting the reconciler and the task
// runner share.
#pragma once

#include <any>
#include <functional>
#include <memory>

namespace ui::detail {

struct MessageChain {
    std::function<std::any(std::any)> lift;
    std::shared_ptr<const MessageChain> outer;
};
using MessageChainPtr = std::shared_ptr<const MessageChain>;

// A chain with `lift` inside `outer`.
inline MessageChainPtr wrap(std::function<std::any(std::any)> lift, MessageChainPtr outer) {
    return std::make_shared<const MessageChain>(MessageChain{std::move(lift), std::move(outer)});
}

// Applies every map from the innermost out; an empty message stays empty.
inline std::any lift_through(const MessageChain* c, std::any m) {
    for (; c && m.has_value(); c = c->outer.get())
        m = c->lift(std::move(m));
    return m;
}

} // namespace ui::detail
