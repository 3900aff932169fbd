// A mount for one element tree: a real runtime window (its reconciler, its
// overlay host, the runtime's input filter, press broadcast and frame clock)
// over the fake services, shown on the offscreen platform, whose view is the
// tree the test shows. Users act on it through `user()` (testing/user.h) with
// real Qt events at the element's place on the window; every message the
// widgets send is recorded instead of being handled.
//
//   ui::testing::Mount mount(ui::Size{400, 300});
//   mount.show(E::button("Save").on_press(Msg::Save));
//   ASSERT_TRUE(mount.user().click(ui::testing::text("Save")));
//   EXPECT_EQ(mount.sent<Msg>(), std::vector<Msg>{Msg::Save});
//
// - `show(element, scale)` realises the tree (patching what the last one
//   realised, as the runtime does for a new view) and shows the window;
//   `stats()` are that reconcile's counts. A message sent makes the runtime
//   draw the same tree again, as after any update.
// - `show_following(view)` shows `view(messages)` instead, drawn again with
//   every message of its type the widgets send: a program whose state is
//   what the user did, for controls whose value the application holds (a
//   field shows what was typed, a spin box its new value).
// - `sent<Msg>()` are the messages so far as the element's message type
//   (lifted by its maps), `sent_any()` as they came, `clear_sent()` forgets
//   them.
// - `find_key` / `find_text` give the realised element (its node, widget
//   and message sender), `widget<W>(key)` its widget as W; `shown<R>()`
//   every shown element whose record is R (a spin box, a pick list), in
//   tree order, and `place(element)` where it lies on the window, for
//   controls that carry no key of their own.
// - Time is the fakes' manual clock: `advance(d)` runs the timers due in
//   `d` (tooltip delays, toasts, animations, frames) and settles after each;
//   `settle()` handles what is queued and posted. Layers open at the next
//   settle after the event that asks for them.
// - `fakes()` are the services (clipboard, URLs, file dialogs, clock).
//
// Must be used on the GUI thread with a QApplication; one mount at a time
// per test is the norm, though several may coexist.
#pragma once

#include "ui/element.h"
#include "ui/runtime.h"
#include "ui/testing/fakes.h"
#include "ui/testing/user.h"

#include <QWidget>
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace ui::testing {

struct MountOptions {
    ScreenSize size{640, 480};
    RuntimeSettings settings;
    // Measures texts with the real fonts instead of the fake measurer
    // (every character half the font size wide).
    std::shared_ptr<TextMeasurer> text = {};
};

class Mount final : private RuntimeCore::Program {
public:
    explicit Mount(MountOptions options = {});
    // A window of that size, with the rest of the options as they come.
    explicit Mount(ScreenSize size);
    ~Mount() override;
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;

    template <class Msg>
    void show(const Element<Msg>& root, Scale scale = Scale(1.0)) {
        show_node(root.node(), scale);
    }
    void show_node(detail::NodePtr root, Scale scale = Scale(1.0));
    template <class Msg, class View>
    void show_following(View view, Scale scale = Scale(1.0)) {
        auto seen = std::make_shared<std::vector<Msg>>();
        follow_ = [seen, view = std::move(view)](const std::any* message) {
            if (message)
                seen->push_back(std::any_cast<Msg>(*message));
            return Element<Msg>(view(std::as_const(*seen))).node();
        };
        show_followed(scale);
    }
    // Only the view pass: reconciles the tree now and leaves the events it
    // posted (layout, paint, layers) for the next settle; what a benchmark
    // of one view pass times.
    template <class Msg>
    void realise(const Element<Msg>& root, Scale scale = Scale(1.0)) {
        realise_node(root.node(), scale);
    }
    void realise_node(detail::NodePtr root, Scale scale = Scale(1.0));

    [[nodiscard]] User& user() { return user_; }
    [[nodiscard]] WindowId id() const { return window_; }
    // The top-level window.
    [[nodiscard]] QWidget& window() const;
    [[nodiscard]] const Reconciler& reconciler() const;
    [[nodiscard]] const ReconcileStats& stats() const { return reconciler().stats(); }
    [[nodiscard]] RuntimeCore& core() { return *core_; }
    [[nodiscard]] FakeServices& fakes() { return fakes_; }
    [[nodiscard]] ManualExecutor& background() { return *background_; }

    [[nodiscard]] std::optional<ElementRef> find_key(std::string_view key) const;
    [[nodiscard]] std::optional<ElementRef> find_text(std::string_view text) const;
    template <class W>
    [[nodiscard]] W* widget(std::string_view key) const {
        return dynamic_cast<W*>(reconciler().widget_for_key(key));
    }
    template <class Record>
    [[nodiscard]] std::vector<ElementRef> shown() const {
        std::vector<ElementRef> out;
        for (ElementRef& e : reconciler().elements())
            if (e.node && e.widget && e.widget->isVisible() &&
                std::any_cast<Record>(&e.node->record))
                out.push_back(std::move(e));
        return out;
    }
    [[nodiscard]] Place place(const ElementRef& element) const;

    [[nodiscard]] const std::vector<std::any>& sent_any() const { return sent_; }
    template <class Msg>
    [[nodiscard]] std::vector<Msg> sent() const {
        std::vector<Msg> out;
        for (const auto& m : sent_)
            out.push_back(std::any_cast<Msg>(m));
        return out;
    }
    void clear_sent() { sent_.clear(); }

    void settle();
    void advance(Duration d);

private:
    void show_followed(Scale scale);
    void pointer_outside();
    detail::TaskPtr update(std::any message) override;
    void after_update() override {}
    std::vector<detail::SourceSpec> subscription() override { return {}; }
    detail::NodePtr view(WindowId) override { return root_; }
    std::string title(WindowId) override { return {}; }
    double scale_factor(WindowId) override { return scale_.factor(); }

    FakeServices fakes_;
    std::shared_ptr<ManualExecutor> background_;
    detail::NodePtr root_;
    // The view of the messages so far, given the one just sent (or none).
    std::function<detail::NodePtr(const std::any*)> follow_;
    Scale scale_{1.0};
    std::vector<std::any> sent_;
    std::unique_ptr<RuntimeCore> core_;
    WindowId window_;
    bool pointer_placed_ = false;
    User user_;
};

} // namespace ui::testing
