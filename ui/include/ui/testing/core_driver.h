// Runs a widget core in a test without any QWidget: sends events, records
// what the core asked of its shell, and draws it into an image.
#pragma once

#include "ui/testing/fakes.h"
#include "ui/widget_core.h"

#include <QImage>
#include <any>
#include <optional>
#include <vector>

namespace ui::testing {

// A shell that records every request. `focused`, `bounds`, `scale` and the
// layer state answer the core's queries and follow its own requests.
class RecordingShell final : public Shell {
public:
    explicit RecordingShell(const Clock& clock, const TextMeasurer& text)
        : clock_(clock), text_(text) {}

    void publish(std::any message) override { published.push_back(std::move(message)); }
    void capture() override { status_ = Status::Captured; }
    [[nodiscard]] Status status() const override { return status_; }
    void redraw() override { ++redraws; }
    void redraw_at(TimePoint at) override;
    void request_frame() override { frame_requested = true; }
    void read_clipboard() override { ++clipboard_reads; }
    void write_clipboard(std::string text) override { clipboard_writes.push_back(std::move(text)); }
    void set_cursor(CursorShape shape) override { cursor = shape; }
    void request_focus() override { focused_ = true; }
    void release_focus() override { focused_ = false; }
    void set_ime(std::optional<ImeRequest> request) override { ime = std::move(request); }
    void open_layer(const LayerRequest& request) override { layer = request; }
    void close_layer() override { layer.reset(); }

    [[nodiscard]] TimePoint now() const override { return clock_.now(); }
    [[nodiscard]] Size bounds() const override { return size; }
    [[nodiscard]] Scale scale() const override { return zoom; }
    [[nodiscard]] bool focused() const override { return focused_; }
    [[nodiscard]] bool layer_open() const override { return layer.has_value(); }
    [[nodiscard]] Surface surface() const override { return surface_; }
    [[nodiscard]] const TextMeasurer& text() const override { return text_; }

    // Starts the next event.
    void begin(Surface s) {
        status_ = Status::Ignored;
        surface_ = s;
    }
    void set_focused(bool f) { focused_ = f; }

    std::vector<std::any> published;
    int redraws = 0;
    std::optional<TimePoint> redraw_due; // the earliest timed redraw not yet delivered
    bool frame_requested = false;
    int clipboard_reads = 0;
    std::vector<std::string> clipboard_writes;
    CursorShape cursor = CursorShape::None;
    std::optional<ImeRequest> ime;
    std::optional<LayerRequest> layer;
    Size size{100, 30};
    Scale zoom;

private:
    const Clock& clock_;
    const TextMeasurer& text_;
    Status status_ = Status::Ignored;
    Surface surface_ = Surface::Widget;
    bool focused_ = false;
};

template <WidgetCore Core>
class CoreDriver {
public:
    using Record = typename Core::Record;

    explicit CoreDriver(Record record, Size size = {100, 30})
        : record_(std::move(record)), shell_(*clock_, text_) {
        shell_.size = size;
    }

    // Hands the core one event; returns whether it captured it.
    Status send(const WidgetEvent& e, Surface surface = Surface::Widget) {
        shell_.begin(surface);
        if (const auto* f = std::get_if<event::FocusGained>(&e); f)
            shell_.set_focused(true);
        if (const auto* f = std::get_if<event::FocusLost>(&e); f)
            shell_.set_focused(false);
        core_.update(e, record_, shell_);
        return shell_.status();
    }
    // Delivers the frame the core asked for, at the clock's current instant.
    bool frame() {
        if (!shell_.frame_requested)
            return false;
        shell_.frame_requested = false;
        send(event::Frame{clock_->now()});
        return true;
    }
    // Advances the clock by `d`, delivering a due timed redraw on the way.
    void advance(Duration d) {
        const TimePoint end = clock_->now() + d;
        if (shell_.redraw_due && *shell_.redraw_due <= end) {
            const TimePoint at = *shell_.redraw_due;
            clock_->advance_to(at);
            shell_.redraw_due.reset();
            send(event::Frame{at});
        }
        clock_->advance_to(end);
    }
    void set_record(Record r) { record_ = std::move(r); }

    // The published messages, as Msg (the message type of the handlers).
    template <class Msg>
    [[nodiscard]] std::vector<Msg> messages() const {
        std::vector<Msg> out;
        for (const auto& m : shell_.published)
            out.push_back(std::any_cast<const Msg&>(m));
        return out;
    }
    [[nodiscard]] SizeHint size_hint() {
        MeasureContext m{&text_, 15.0, {}};
        if constexpr (requires { core_.size_hint(record_, m); })
            return core_.size_hint(record_, m);
        else
            return core_.size_hint(record_);
    }
    // Draws the widget (or its layer) at the shell's size and zoom on a
    // transparent image. Needs a QGuiApplication for text.
    [[nodiscard]] QImage render(Surface surface = Surface::Widget,
                                std::optional<Size> size = std::nullopt);

    [[nodiscard]] Core& core() { return core_; }
    [[nodiscard]] const Record& record() const { return record_; }
    [[nodiscard]] RecordingShell& shell() { return shell_; }
    [[nodiscard]] ManualClock& clock() { return *clock_; }
    [[nodiscard]] TimePoint now() const { return clock_->now(); }

private:
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    FakeTextMeasurer text_;
    Core core_;
    Record record_;
    RecordingShell shell_;
};

// Paints `draw` on an image of `size` logical pixels at `scale`.
QImage render_core(Size size, Scale scale, const std::function<void(QPainter&)>& draw);

template <WidgetCore Core>
QImage CoreDriver<Core>::render(Surface surface, std::optional<Size> size) {
    DrawState d;
    d.surface = surface;
    d.size = size ? *size
                  : (surface == Surface::Layer && shell_.layer ? shell_.layer->size : shell_.size);
    d.scale = shell_.zoom;
    d.now = clock_->now();
    d.focused = shell_.focused();
    d.text = &text_;
    return render_core(d.size, d.scale, [&](QPainter& p) {
        if (surface == Surface::Layer) {
            if constexpr (requires { core_.draw_layer(p, record_, d); })
                core_.draw_layer(p, record_, d);
        } else {
            core_.draw(p, record_, d);
        }
    });
}

} // namespace ui::testing
