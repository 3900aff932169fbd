// ChannelEnd: the handle every end of a channel (mpsc, oneshot, watch) holds on
// the state its ends share.
//
// A handle holds one reference to the state and one place among the ends of
// its role (the senders, or the receivers): the role's `leave` gives the place
// up when the handle is destroyed or assigned over, which is how a channel
// learns that an end is gone. A moved-from handle is empty and gives up
// nothing. A role without `join` is move-only (the sole end of its kind); with
// it, a copy is another end of the role and takes its own place.
#pragma once

#include "base/panic.h"

#include <memory>
#include <source_location>
#include <string_view>
#include <utility>

namespace base::detail {

// The roles, by the state's calls that count the ends of each kind.
struct SoleSender {
    static void leave(auto& state) { state.drop_sender(); }
};
struct SoleReceiver {
    static void leave(auto& state) { state.drop_receiver(); }
};
struct CountedSender : SoleSender {
    static void join(auto& state) { state.add_sender(); }
};
struct CountedReceiver : SoleReceiver {
    static void join(auto& state) { state.add_receiver(); }
};

template <class State, class Role>
class ChannelEnd {
public:
    static constexpr bool copyable = requires(State & state) { Role::join(state); };

    ChannelEnd() = default;
    // Takes over a place the state already counts (a new channel counts its
    // first sender and receiver).
    explicit ChannelEnd(std::shared_ptr<State> state) noexcept : state_(std::move(state)) {}
    // Takes a new place among the ends of the role.
    [[nodiscard]] static ChannelEnd joining(std::shared_ptr<State> state) requires copyable {
        if (state)
            Role::join(*state);
        return ChannelEnd(std::move(state));
    }

    ChannelEnd(const ChannelEnd& other) requires copyable : state_(other.state_) {
        if (state_)
            Role::join(*state_);
    }
    ChannelEnd& operator=(const ChannelEnd& other) requires copyable {
        if (this != &other) {
            ChannelEnd copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    ChannelEnd(ChannelEnd&& other) noexcept = default;
    ChannelEnd& operator=(ChannelEnd&& other) noexcept {
        if (this != &other) {
            release();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~ChannelEnd() { release(); }

    // Gives the place up now; the handle is empty afterwards.
    void release() {
        if (state_) {
            Role::leave(*state_);
            state_.reset();
        }
    }
    // Empties the handle without giving the place up, for an end that leaves
    // the channel another way (a oneshot sender that has sent).
    [[nodiscard]] std::shared_ptr<State> take() noexcept { return std::exchange(state_, nullptr); }

    [[nodiscard]] bool valid() const noexcept { return state_ != nullptr; }
    [[nodiscard]] const std::shared_ptr<State>& shared() const noexcept { return state_; }
    // The state; panics with `misuse` when the handle is empty.
    [[nodiscard]] State&
    checked(std::string_view misuse,
            std::source_location where = std::source_location::current()) const {
        if (!state_)
            panic(misuse, where);
        return *state_;
    }

    // The same as a shared reference, which an awaiting call keeps alive
    // across its suspensions.
    [[nodiscard]] std::shared_ptr<State>
    checked_shared(std::string_view misuse,
                   std::source_location where = std::source_location::current()) const {
        if (!state_)
            panic(misuse, where);
        return state_;
    }

private:
    std::shared_ptr<State> state_;
};

// The two ends a new channel hands out.
template <class Sender, class Receiver>
struct ChannelEnds {
    Sender sender;
    Receiver receiver;
};

} // namespace base::detail
