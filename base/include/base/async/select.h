// select: waits on several sources at once and takes exactly one item from
// the first ready one.
//
// select_in_order checks the sources in the order given, every time it is
// woken: the first ready source wins (a biased select). select_from_random
// checks them in the same cyclic order but from a uniformly random first
// source on every call, so that no source has priority.
//
// It never loses an item: it registers one wake-up with every enabled source,
// and when woken takes from the sources with non-blocking takes, one source
// at a time, stopping at the first that yields. Nothing is taken from the
// others. The result is a std::variant whose index is the winning source's
// position (use std::get<I> or .index(); two sources may have equal types).
//
// Sources (namespace base::on), each borrowed for the one call:
//   recv(mpsc::Receiver<T>&)      std::optional<T>; nullopt is the end of the stream
//   recv(oneshot::Receiver<T>&)   Result<T, oneshot::RecvFailure> (SenderDropped)
//   changed(watch::Receiver<T>&)  std::optional<T>: the newest value; nullopt: closed
//   notified(Notify&)             Unit: a permit, or notify_waiters during the call
//   deadline(TimePoint)           Unit once the runtime's clock reaches it
//   tick(Interval&)               TimePoint the tick was taken
//   closed(mpsc::Sender<T>&)      Unit once the receiver is gone
//   ready()                       Unit at once (a branch gated only by a condition)
//   when(bool, source)            the source, or never ready when the condition is false
// Selecting with every source disabled is a programming error and panics.
#pragma once

#include "base/async/detail/core.h"
#include "base/async/detail/wake.h"
#include "base/async/mpsc.h"
#include "base/async/notify.h"
#include "base/async/oneshot.h"
#include "base/async/time.h"
#include "base/async/watch.h"
#include "base/panic.h"
#include "base/result.h"

#include <asio/awaitable.hpp>
#include <asio/this_coro.hpp>
#include <cstddef>
#include <optional>
#include <tuple>
#include <utility>
#include <variant>

namespace base {

namespace on {

template <class T>
struct MpscRecv {
    using output = std::optional<T>;
    mpsc::Receiver<T>* rx;
    [[nodiscard]] bool enabled() const { return true; }
    std::optional<output> try_take(detail::Core&) {
        auto r = rx->try_recv();
        if (r)
            return output(std::move(r).value());
        if (r.error() == mpsc::RecvFailure::Closed)
            return output(std::nullopt);
        return std::nullopt;
    }
    void arm(detail::Core&, const detail::SlotPtr& slot) { rx->shared_state().arm_recv(slot); }
};

template <class T>
struct OneshotRecv {
    using output = Result<T, oneshot::RecvFailure>;
    oneshot::Receiver<T>* rx;
    [[nodiscard]] bool enabled() const { return true; }
    std::optional<output> try_take(detail::Core&) {
        auto r = rx->try_recv();
        if (!r && r.error() == oneshot::RecvFailure::Empty)
            return std::nullopt;
        return std::optional<output>(std::move(r));
    }
    void arm(detail::Core&, const detail::SlotPtr& slot) { rx->shared_state().arm_recv(slot); }
};

template <class T>
struct WatchChanged {
    using output = std::optional<T>;
    watch::Receiver<T>* rx;
    [[nodiscard]] bool enabled() const { return true; }
    std::optional<output> try_take(detail::Core&) {
        if (auto v = rx->shared_state().take_newer(rx->seen_version()))
            return output(std::move(v));
        if (rx->shared_state().closed())
            return output(std::nullopt);
        return std::nullopt;
    }
    void arm(detail::Core&, const detail::SlotPtr& slot) {
        rx->shared_state().arm_changed(slot, rx->seen_version());
    }
};

struct Notified {
    using output = Unit;
    Notify* notify;
    std::uint64_t since;
    [[nodiscard]] bool enabled() const { return true; }
    std::optional<output> try_take(detail::Core&) {
        return notify->try_take(since) ? std::optional<Unit>(Unit{}) : std::nullopt;
    }
    void arm(detail::Core&, const detail::SlotPtr& slot) { notify->arm(slot, since); }
};

struct Deadline {
    using output = Unit;
    TimePoint at;
    [[nodiscard]] bool enabled() const { return true; }
    std::optional<output> try_take(detail::Core& core) {
        return core.now() >= at ? std::optional<Unit>(Unit{}) : std::nullopt;
    }
    void arm(detail::Core& core, const detail::SlotPtr& slot) { core.timers().add(at, slot); }
};

struct Tick {
    using output = TimePoint;
    Interval* interval;
    [[nodiscard]] bool enabled() const { return true; }
    std::optional<output> try_take(detail::Core&) { return interval->try_tick(); }
    void arm(detail::Core&, const detail::SlotPtr& slot) { interval->arm(slot); }
};

template <class T>
struct SenderClosed {
    using output = Unit;
    mpsc::Sender<T>* tx;
    [[nodiscard]] bool enabled() const { return true; }
    std::optional<output> try_take(detail::Core&) {
        return tx->is_closed() ? std::optional<Unit>(Unit{}) : std::nullopt;
    }
    void arm(detail::Core&, const detail::SlotPtr& slot) { tx->shared_state().arm_closed(slot); }
};

struct Ready {
    using output = Unit;
    [[nodiscard]] bool enabled() const { return true; }
    std::optional<output> try_take(detail::Core&) { return Unit{}; }
    void arm(detail::Core&, const detail::SlotPtr& slot) { slot->wake(); }
};

template <class S>
struct When {
    using output = typename S::output;
    bool condition;
    S source;
    [[nodiscard]] bool enabled() const { return condition && source.enabled(); }
    std::optional<output> try_take(detail::Core& core) { return source.try_take(core); }
    void arm(detail::Core& core, const detail::SlotPtr& slot) { source.arm(core, slot); }
};

template <class T>
[[nodiscard]] MpscRecv<T> recv(mpsc::Receiver<T>& rx) {
    return {&rx};
}
template <class T>
[[nodiscard]] OneshotRecv<T> recv(oneshot::Receiver<T>& rx) {
    return {&rx};
}
template <class T>
[[nodiscard]] WatchChanged<T> changed(watch::Receiver<T>& rx) {
    return {&rx};
}
[[nodiscard]] inline Notified notified(Notify& notify) {
    return {&notify, notify.generation()};
}
[[nodiscard]] inline Deadline deadline(TimePoint at) {
    return {at};
}
[[nodiscard]] inline Tick tick(Interval& interval) {
    return {&interval};
}
template <class T>
[[nodiscard]] SenderClosed<T> closed(mpsc::Sender<T>& tx) {
    return {&tx};
}
[[nodiscard]] inline Ready ready() {
    return {};
}
template <class S>
[[nodiscard]] When<S> when(bool condition, S source) {
    return {condition, std::move(source)};
}

} // namespace on

namespace detail {

template <class Variant, class Tuple, std::size_t I>
bool poll_source(Tuple& sources, Core& core, std::optional<Variant>& out) {
    auto& source = std::get<I>(sources);
    if (!source.enabled())
        return false;
    if (auto v = source.try_take(core)) {
        out.emplace(std::in_place_index<I>, std::move(*v));
        return true;
    }
    return false;
}

template <class Variant, class Tuple, std::size_t... I>
bool poll_at(std::size_t index, Tuple& sources, Core& core, std::optional<Variant>& out,
             std::index_sequence<I...>) {
    bool hit = false;
    ((index == I ? (hit = poll_source<Variant, Tuple, I>(sources, core, out)) : false), ...);
    return hit;
}

template <class... S>
asio::awaitable<std::variant<typename S::output...>> select_impl(bool random_start, S... sources) {
    using Variant = std::variant<typename S::output...>;
    constexpr std::size_t n = sizeof...(S);
    static_assert(n > 0, "select needs at least one source");
    auto ex = co_await asio::this_coro::executor;
    Core& core = core_of(ex);
    std::tuple<S...> all(std::move(sources)...);
    const bool any_enabled = std::apply([](auto&... s) { return (s.enabled() || ...); }, all);
    if (!any_enabled)
        panic("select called with every source disabled");
    const std::size_t start = random_start ? core.random_below(n) : 0;
    for (;;) {
        std::optional<Variant> out;
        for (std::size_t k = 0; k < n; ++k)
            if (poll_at<Variant>((start + k) % n, all, core, out, std::index_sequence_for<S...>{}))
                co_return std::move(*out);
        auto* all_ptr = &all;
        auto* core_ptr = &core;
        co_await wait_for_wake([all_ptr, core_ptr](SlotPtr slot) {
            std::apply([&](auto&... s) { ((s.enabled() ? s.arm(*core_ptr, slot) : void()), ...); },
                       *all_ptr);
        });
    }
}

} // namespace detail

// The first ready source in the order given wins.
template <class... S>
asio::awaitable<std::variant<typename S::output...>> select_in_order(S... sources) {
    return detail::select_impl<S...>(false, std::move(sources)...);
}

// Sources are checked cyclically from a random first one, chosen anew per call.
template <class... S>
asio::awaitable<std::variant<typename S::output...>> select_from_random(S... sources) {
    return detail::select_impl<S...>(true, std::move(sources)...);
}

} // namespace base
