// Subscription<Msg>: the declarative set of message sources besides views
// and tasks. Each source has an identity made of its kind and parameters;
// after every batch the runtime starts new sources, stops gone ones and
// never restarts one that stays (a timer keeps its rhythm).
#pragma once

#include "ui/input.h"
#include "ui/services.h"
#include "ui/window.h"

#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace ui {

// Stops a running stream when destroyed.
using StreamStop = std::function<void()>;

// The pushing end of a stream source. Thread-safe and copyable; pushes made
// after the source has stopped (or the runtime has gone) are dropped.
template <class Msg>
class StreamSink {
public:
    explicit StreamSink(std::function<void(std::any)> push) : push_(std::move(push)) {}
    void push(Msg m) const { push_(std::any(std::move(m))); }

private:
    std::function<void(std::any)> push_;
};

namespace detail {

struct SourceSpec {
    enum class Kind : std::uint8_t { Timer, Keys, GlobalKeys, LayerlessKeys, WindowEvents, Stream };
    Kind kind = Kind::Timer;
    std::string identity;
    Duration period{};
    // Each returns the message (already lifted by every map) or nothing.
    std::function<std::any(TimePoint)> on_tick;
    std::function<std::any(const KeyPress&, WindowId)> on_key;
    std::function<std::any(WindowId, const WindowEvent&)> on_window;
    std::function<StreamStop(std::function<void(std::any)>)> start_stream;
    std::function<std::any(std::any)> lift; // stream items: applies the maps
};

template <class T>
std::any optional_any(std::optional<T> v) {
    return v ? std::any(std::move(*v)) : std::any();
}

} // namespace detail

template <class Msg>
class Subscription {
public:
    using Message = Msg;

    Subscription() = default;
    static Subscription none() { return {}; }
    static Subscription batch(std::vector<Subscription> subs) {
        Subscription out;
        for (auto& s : subs)
            for (auto& src : s.sources_)
                out.sources_.push_back(std::move(src));
        return out;
    }

    // Lifts the messages; the identities stay as they are.
    template <class F>
    Subscription<std::invoke_result_t<F, Msg>> map(F f) const {
        using Out = std::invoke_result_t<F, Msg>;
        auto lift = std::make_shared<F>(std::move(f));
        auto wrap = [lift](std::any in) -> std::any {
            if (!in.has_value())
                return {};
            return std::any(Out((*lift)(std::any_cast<Msg&&>(std::move(in)))));
        };
        std::vector<detail::SourceSpec> out;
        for (auto src : sources_) {
            if (src.on_tick)
                src.on_tick = [g = src.on_tick, wrap](TimePoint t) { return wrap(g(t)); };
            if (src.on_key)
                src.on_key = [g = src.on_key, wrap](const KeyPress& k, WindowId w) {
                    return wrap(g(k, w));
                };
            if (src.on_window)
                src.on_window = [g = src.on_window, wrap](WindowId w, const WindowEvent& e) {
                    return wrap(g(w, e));
                };
            if (src.lift)
                src.lift = [g = src.lift, wrap](std::any in) { return wrap(g(std::move(in))); };
            out.push_back(std::move(src));
        }
        return Subscription<Out>::from_sources(std::move(out));
    }

    [[nodiscard]] const std::vector<detail::SourceSpec>& sources() const { return sources_; }
    static Subscription from_sources(std::vector<detail::SourceSpec> s) {
        Subscription out;
        out.sources_ = std::move(s);
        return out;
    }

private:
    std::vector<detail::SourceSpec> sources_;
};

// A tick every `period`, the first one period after the source starts; the
// message is `f(instant of the tick)`. `tag` tells apart two timers of the
// same period.
template <class F>
auto every(Duration period, F f, std::string tag = {})
    -> Subscription<std::invoke_result_t<F, TimePoint>> {
    using Msg = std::invoke_result_t<F, TimePoint>;
    detail::SourceSpec s;
    s.kind = detail::SourceSpec::Kind::Timer;
    s.period = period;
    s.identity =
        "every:" +
        std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(period).count()) + ":" +
        tag;
    s.on_tick = [f = std::move(f)](TimePoint t) { return std::any(Msg(f(t))); };
    return Subscription<Msg>::from_sources({std::move(s)});
}

// The key presses (auto-repeats included) of every window that no widget
// and no layer captured: a focused field keeps its Escape, an open
// drop-down its arrows. `f(key, window) -> std::optional<Msg>`.
template <class Msg, class F>
Subscription<Msg> on_key_press(F f, std::string tag = {}) {
    detail::SourceSpec s;
    s.kind = detail::SourceSpec::Kind::Keys;
    s.identity = "keys:" + tag;
    s.on_key = [f = std::move(f)](const KeyPress& k, WindowId w) {
        return detail::optional_any<Msg>(f(k, w));
    };
    return Subscription<Msg>::from_sources({std::move(s)});
}

// Every key press of every window, before any widget or layer sees it, for
// the rare key that must work whatever has the focus.
template <class Msg, class F>
Subscription<Msg> on_global_key_press(F f, std::string tag = {}) {
    detail::SourceSpec s;
    s.kind = detail::SourceSpec::Kind::GlobalKeys;
    s.identity = "global-keys:" + tag;
    s.on_key = [f = std::move(f)](const KeyPress& k, WindowId w) {
        return detail::optional_any<Msg>(f(k, w));
    };
    return Subscription<Msg>::from_sources({std::move(s)});
}

// The key presses of every window that no layer captured (an open list or
// pop-up, a menu, a dialog keeping the keyboard from what lies beneath it),
// whether or not the focused field then uses the key too: Escape in a text
// field still reaches the window, while Escape on an open list only closes
// the list. Sent before the focused widget handles the key.
template <class Msg, class F>
Subscription<Msg> on_key_press_past_layers(F f, std::string tag = {}) {
    detail::SourceSpec s;
    s.kind = detail::SourceSpec::Kind::LayerlessKeys;
    s.identity = "layerless-keys:" + tag;
    s.on_key = [f = std::move(f)](const KeyPress& k, WindowId w) {
        return detail::optional_any<Msg>(f(k, w));
    };
    return Subscription<Msg>::from_sources({std::move(s)});
}

// Every window event; `f(window, event) -> std::optional<Msg>`.
template <class Msg, class F>
Subscription<Msg> on_window_event(F f, std::string tag = {}) {
    detail::SourceSpec s;
    s.kind = detail::SourceSpec::Kind::WindowEvents;
    s.identity = "window:" + tag;
    s.on_window = [f = std::move(f)](WindowId w, const WindowEvent& e) {
        return detail::optional_any<Msg>(f(w, e));
    };
    return Subscription<Msg>::from_sources({std::move(s)});
}

// A stream of messages from any thread: `start(sink)` is called on the GUI
// thread when the source joins the set and returns what stops it; it is
// called again only after the source has left the set.
template <class Msg, class F>
Subscription<Msg> stream(std::string id, F start) {
    detail::SourceSpec s;
    s.kind = detail::SourceSpec::Kind::Stream;
    s.identity = "stream:" + id;
    s.start_stream = [start = std::move(start)](std::function<void(std::any)> push) {
        return StreamStop(start(StreamSink<Msg>(std::move(push))));
    };
    s.lift = [](std::any in) { return in; };
    return Subscription<Msg>::from_sources({std::move(s)});
}

} // namespace ui
