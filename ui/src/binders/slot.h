// What a realised element's signal connections call: always the element's
// latest node and map chain, and nothing once it has left the tree.
#pragma once

#include "message_chain.h"
#include "ui/node.h"

#include <any>
#include <functional>
#include <memory>

namespace ui::detail {

struct Slot {
    NodePtr node;
    MessageChainPtr chain;
    std::shared_ptr<std::function<void(std::any)>> sink;
    bool alive = true;

    // Lifts `m` through the maps and hands it to the sink; an empty message,
    // or one from a detached element, sends nothing.
    void send(std::any m) const {
        if (!alive || !m.has_value())
            return;
        m = lift_through(chain.get(), std::move(m));
        if (m.has_value() && *sink)
            (*sink)(std::move(m));
    }
};

} // namespace ui::detail
