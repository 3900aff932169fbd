/*
 * Tests a custom widget in three layers: a plain record with the values and the handler, a core
 * that turns pointer events into effects, and a QWidget that carries those effects out. One test
 * drives the core alone, the other mounts the widget, shows successive views and clicks it. A
 * click runs from the Qt mouse handlers through the core to the record's handler, and the
 * resulting message passes through the view's map before it is sent. The core leaves the count
 * alone and answers with the next value, so a new view has to bring that value back in.
 */
#include "ui/element.h"
#include "ui/press_broadcast.h"
#include "ui/reconciler.h"
#include "ui/testing/mount.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace custom_widget_tests {

namespace {

// A small custom widget built the way the application's widgets are: the
// record holds values and handlers, a Qt-free core decides, and a thin
// QWidget forwards events and draws.
struct TallyRecord {
    int count = 0;
    std::string label;
    ui::Handler<int> on_tally; // not compared: handlers are rebuilt every view
};

// The two effects are independent: a press asks for a redraw and publishes nothing, so the caller
// has to test publish before reading it.
struct TallyEffects {
    std::optional<int> publish;
    bool redraw = false;
};

// Counts a press and its release over the widget as one tally.
struct TallyCore {
    bool pressed = false;
    TallyEffects handle(const ui::PointerEvent& e, const TallyRecord& record, ui::TimePoint) {
        if (e.kind == ui::PointerEvent::Kind::Pressed) {
            pressed = true;
            return {std::nullopt, true};
        }
        // The flag ties a release to an earlier press. A lone release falls through to the empty
        // effects, and clearing the flag stops a second release from counting again.
        if (e.kind == ui::PointerEvent::Kind::Released && pressed) {
            pressed = false;
            // The record stays as it is: with a count of 4 this answers 5, and 5 again on the next
            // click unless a new record has arrived in between.
            return {record.count + 1, true};
        }
        return {};
    }
};

class TallyWidget final : public QWidget, public ui::CustomWidget {
public:
    using Record = TallyRecord;
    explicit TallyWidget(std::shared_ptr<ui::WidgetContext> ctx) : ctx_(std::move(ctx)) {}

    void set_record(const std::any& any) override {
        const auto& r = std::any_cast<const TallyRecord&>(any);
        const bool changed = r.count != record_.count || r.label != record_.label;
        // Stored even when count and label are equal, so the fresh handler replaces the old one
        // without a repaint. The comparison has to come first, as this line overwrites the old
        // values.
        record_ = r;
        if (changed) {
            ++invalidations;
            update();
        }
    }
    void set_scale(ui::Scale s) override { scale = s; }
    [[nodiscard]] QSize sizeHint() const override { return {scale.px(80), scale.px(24)}; }

    // Counts changed records alone; a redraw asked for by the core calls update() without touching
    // it.
    int invalidations = 0;
    ui::Scale scale;
    const TallyRecord& record() const { return record_; }

protected:
    void mousePressEvent(QMouseEvent* e) override { forward(ui::PointerEvent::Kind::Pressed, e); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        forward(ui::PointerEvent::Kind::Released, e);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawText(rect(), QString::fromStdString(record_.label));
    }

private:
    void forward(ui::PointerEvent::Kind kind, QMouseEvent* e) {
        ui::PointerEvent pe;
        pe.kind = kind;
        pe.x = e->position().x();
        pe.y = e->position().y();
        TallyEffects fx = core_.handle(pe, record_, ctx_->clock().now());
        // A record without a handler drops the tally, yet the redraw below still happens.
        if (fx.publish && record_.on_tally)
            ctx_->publish(record_.on_tally(*fx.publish));
        if (fx.redraw)
            update();
    }

    std::shared_ptr<ui::WidgetContext> ctx_;
    TallyRecord record_;
    TallyCore core_;
};

struct Tallied {
    int n;
    friend bool operator==(const Tallied&, const Tallied&) = default;
};
struct Outer {
    Tallied inner;
    friend bool operator==(const Outer&, const Outer&) = default;
};

TEST(CustomWidget, CoreDecidesOnATallyWithoutQt) {
    TallyCore core;
    TallyRecord rec{4, "x", {}};
    ui::PointerEvent press;
    press.kind = ui::PointerEvent::Kind::Pressed;
    ui::PointerEvent release;
    release.kind = ui::PointerEvent::Kind::Released;
    EXPECT_FALSE(core.handle(release, rec, {}).publish) << "a release without a press is no tally";
    EXPECT_FALSE(core.handle(press, rec, {}).publish);
    EXPECT_EQ(core.handle(release, rec, {}).publish, 5);
}

TEST(CustomWidget, RecordGoesOverThroughTheSetterAndMessagesThroughTheMapChain) {
    ui::testing::Mount mount(ui::ScreenSize{200, 100});
    using I = ui::Elements<Tallied>;
    auto view = [](int count, std::string label) {
        TallyRecord rec{count, std::move(label),
                        ui::handler<Tallied, int>([](int n) { return Tallied{n}; })};
        return I::custom<TallyWidget>(rec).key("tally").map([](Tallied t) { return Outer{t}; });
    };

    mount.show(view(1, "one"));
    auto* w = mount.widget<TallyWidget>("tally");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->invalidations, 1);

    mount.show(view(1, "one"));
    EXPECT_EQ(w->invalidations, 1) << "an equal record must not invalidate";
    mount.show(view(2, "two"), ui::Scale(1.5));
    EXPECT_EQ(mount.widget<TallyWidget>("tally"), w);
    EXPECT_EQ(w->invalidations, 2);
    EXPECT_EQ(w->record().label, "two");
    EXPECT_EQ(w->scale, ui::Scale(1.5));

    // The last record holds 2, so press and release give 3; the handler makes Tallied{3} and the
    // map wraps it in Outer.
    ASSERT_TRUE(mount.user().click(ui::testing::key("tally")));
    EXPECT_EQ(mount.sent<Outer>(), (std::vector<Outer>{Outer{Tallied{3}}}));
    EXPECT_TRUE(mount.sent_any().size() == 1u) << "the setter itself never publishes";
}

} // namespace

} // namespace custom_widget_tests
