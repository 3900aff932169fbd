// What a view that changes little costs the shown window: only widgets whose
// look changed repaint, and the window is laid out again only when a text
// takes other room than before.
#include "ui/core_widget.h"
#include "ui/element.h"
#include "ui/testing/event_counter.h"
#include "ui/testing/mount.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace reconciler_update_cost_tests {

namespace {

using ui::testing::EventCounter;

using E = ui::Elements<int>;

class ReconcilerUpdateCostTest : public ::testing::Test {
protected:
    // The view pass alone: what it posts is counted by the settle after it.
    void render(const ui::Element<int>& root) { mount.realise(root); }
    void show() {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mount.window()));
        // The first realisation's paints and layouts are done before
        // anything is counted.
        mount.settle();
        QTest::qWait(50);
        settle();
    }
    static void settle() {
        // Showing posts a second round of layout requests.
        for (int i = 0; i < 2; ++i) {
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
        }
    }
    template <class W>
    W* keyed(std::string_view key) {
        auto* w = qobject_cast<W*>(mount.reconciler().widget_for_key(key));
        EXPECT_NE(w, nullptr) << "no widget for key " << key;
        return w;
    }

    ui::testing::Mount mount{ui::ScreenSize{400, 300}};
};

// The height of a wrapped label's lines at its width, measured afresh.
int lines_height(const QLabel& l) {
    return QFontMetrics(l.font())
        .boundingRect(QRect(0, 0, l.width(), 100000), Qt::TextWordWrap, l.text())
        .height();
}

ui::ButtonStyle flat(bool selected) {
    ui::ButtonStyle s;
    if (selected)
        s.background = ui::Color::rgb8(255, 255, 255, 0.05F);
    return s;
}

// A page of readings: a value beside a neighbour, a wrapped note in a
// column 160 wide over a text below it, and a styled button.
ui::Element<int> page(const std::string& value, const std::string& note, bool selected = false,
                      double note_size = 0) {
    auto note_text = E::text(note).wrap().width(ui::Length::fill()).key("note");
    if (note_size > 0)
        note_text = note_text.size(note_size);
    return E::column(
               {E::row({E::text(value).key("value"), E::text("next").key("next")}).spacing(8),
                E::row({E::column({note_text, E::text("below").key("below")})
                            .width(ui::Length::fixed(160))}),
                E::button("Page").key("button").on_press(1).style(
                    [selected](const ui::Theme&, ui::WidgetStatus) { return flat(selected); })})
        .spacing(8)
        .width(ui::Length::fill());
}

TEST_F(ReconcilerUpdateCostTest, AFrameThatChangesNothingWritesPaintsAndLaysOutNothing) {
    render(page("1,000", "Counts since the window opened"));
    show();
    EventCounter counter;
    // Every view builds new style functions; the look they give is the same.
    render(page("1,000", "Counts since the window opened"));
    settle();
    EXPECT_EQ(mount.stats().patched, 0U);
    EXPECT_EQ(mount.stats().created, 0U);
    EXPECT_TRUE(counter.paints.empty()) << counter.paints.size() << " widgets repainted";
    EXPECT_EQ(counter.layouts, 0);
}

TEST_F(ReconcilerUpdateCostTest, AButtonRepaintsWhenItsLookChanges) {
    render(page("1,000", "note"));
    show();
    auto* button = keyed<QPushButton>("button");
    EventCounter counter;
    render(page("1,000", "note", true));
    settle();
    EXPECT_GE(counter.paints_of(button), 1);
}

// A widget core showing a level, whose record also holds the message a press
// publishes (built anew by every view, as handlers are). With `Compares`,
// the core tells when a new record draws as the last one.
template <bool Compares>
struct LevelCore {
    struct Record {
        int level = 0;
        std::function<int()> on_press;
    };

    void update(const ui::WidgetEvent& e, const Record& r, ui::Shell& shell) {
        if (std::holds_alternative<ui::event::PointerPressed>(e))
            shell.publish(r.on_press());
    }
    void draw(QPainter&, const Record&, const ui::DrawState&) {}
    ui::SizeHint size_hint(const Record&) {
        return {{40, 20}, ui::Length::fixed(40), ui::Length::fixed(20)};
    }
    [[nodiscard]] bool draws_same(const Record& a, const Record& b) const requires Compares {
        return a.level == b.level;
    }
};

template <bool Compares>
ui::Element<int> level(int value, int message) {
    typename LevelCore<Compares>::Record r{value, [message] { return message; }};
    return ui::widget<LevelCore<Compares>, int>(std::move(r));
}

ui::Element<int> levels(int value, int message) {
    return E::column(
        {level<true>(value, message).key("compares"), level<false>(value, message).key("plain")});
}

TEST_F(ReconcilerUpdateCostTest, ACoreWidgetRepaintsOnlyWhenItsRecordDrawsOtherwise) {
    render(levels(1, 10));
    show();
    QWidget* compares = mount.reconciler().widget_for_key("compares");
    QWidget* plain = mount.reconciler().widget_for_key("plain");
    ASSERT_NE(compares, nullptr);
    ASSERT_NE(plain, nullptr);
    {
        EventCounter counter;
        render(levels(1, 11));
        settle();
        EXPECT_EQ(counter.paints_of(compares), 0) << "only its message is new";
        EXPECT_GE(counter.paints_of(plain), 1) << "a core that cannot tell redraws";
        EXPECT_EQ(counter.layouts, 0);
    }
    // The new record was kept: its message is the one published.
    ASSERT_TRUE(mount.user().click(ui::testing::key("compares")));
    ASSERT_EQ(mount.sent<int>(), std::vector<int>{11});
    {
        EventCounter counter;
        render(levels(2, 11));
        settle();
        EXPECT_GE(counter.paints_of(compares), 1) << "a new level";
    }
}

// Each case changes one text of the page; every change must show, and one
// that takes other room must move what sits beside or below it.
struct TextChange {
    const char* name;
    std::string value_before, value_after;
    std::string note_before, note_after;
    double note_size_after = 0;
    bool takes_other_room = false;
};

void PrintTo(const TextChange& c, std::ostream* os) {
    *os << c.name;
}

class TextChangeTest : public ReconcilerUpdateCostTest,
                       public ::testing::WithParamInterface<TextChange> {};

TEST_P(TextChangeTest, IsShownAndLaysTheWindowOutOnlyWhenItTakesOtherRoom) {
    const TextChange& c = GetParam();
    render(page(c.value_before, c.note_before));
    show();
    auto* value = keyed<QLabel>("value");
    auto* note = keyed<QLabel>("note");
    auto* next = keyed<QLabel>("next");
    auto* below = keyed<QLabel>("below");
    EXPECT_GE(note->height(), lines_height(*note)) << "before the change";
    const QRect value_was = value->geometry();
    const QRect note_was = note->geometry();

    EventCounter counter;
    render(page(c.value_after, c.note_after, false, c.note_size_after));
    settle();

    EXPECT_EQ(value->text().toStdString(), c.value_after);
    EXPECT_EQ(note->text().toStdString(), c.note_after);
    const bool changed_value = c.value_before != c.value_after;
    EXPECT_GE(counter.paints_of(changed_value ? value : note), 1) << "the new text is drawn";
    if (c.takes_other_room)
        EXPECT_GT(counter.layouts, 0);
    else
        EXPECT_EQ(counter.layouts, 0) << "the window was laid out again";
    // Wherever it went, the text has its room and its neighbours make way.
    EXPECT_GE(value->width(), value->sizeHint().width());
    EXPECT_GE(next->x(), value->geometry().right());
    EXPECT_GE(note->height(), lines_height(*note));
    EXPECT_GE(below->y(), note->geometry().bottom());
    if (!c.takes_other_room) {
        EXPECT_EQ(value->geometry(), value_was);
        EXPECT_EQ(note->geometry(), note_was);
    }
}

const std::string note_short = "Counted 1,000 times";
const std::string note_long =
    "Counted 1,000 times since the window opened, or since the unit changed, whichever came last";

INSTANTIATE_TEST_SUITE_P(
    Changes, TextChangeTest,
    ::testing::Values(
        TextChange{"DigitsOfAReading", "1,000,017", "1,000,018", note_short, note_short},
        TextChange{"DigitsOfAWrappedReading", "1", "1", note_long,
                   "Counted 9,876 times since the window opened, or since the unit changed, "
                   "whichever came last"},
        TextChange{"ALongerReading", "1", "1,000,000 (+1 since opened)", note_short, note_short, 0,
                   true},
        TextChange{"WiderLettersOfTheSameCount", "iiiiii", "WWWWWW", note_short, note_short, 0,
                   true},
        TextChange{"AWrappedTextGrowingIntoMoreLines", "1", "1", note_short, note_long, 0, true},
        TextChange{"AWrappedTextShrinkingToOneLine", "1", "1", note_long, note_short, 0, true},
        TextChange{"ALargerTextSize", "1", "1", note_long, note_long, 20, true}),
    [](const ::testing::TestParamInfo<TextChange>& info) { return info.param.name; });

// Counts the widgets Qt takes out of their parents while it lives.
class ParentChanges : public QObject {
public:
    ParentChanges() { QApplication::instance()->installEventFilter(this); }
    ~ParentChanges() override { QApplication::instance()->removeEventFilter(this); }
    ParentChanges(const ParentChanges&) = delete;
    ParentChanges& operator=(const ParentChanges&) = delete;
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ParentChange && watched->isWidgetType())
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// Buttons `from` to `to` (less one), keyed by their numbers, in a list.
ui::Element<int> buttons(int from, int to) {
    auto column = E::column({});
    for (int i = from; i < to; ++i)
        column = column.push(E::button(std::to_string(i)).key("b" + std::to_string(i)).on_press(i));
    return E::scrollable(column);
}

TEST_F(ReconcilerUpdateCostTest, RemovedWidgetsLeaveTheWindowOnlyAsTheyAreDeleted) {
    // Taking a widget out of its parent walks the window's whole focus
    // chain, so a long list emptied so took time in the square of its
    // length; removed widgets are hidden and deleted, parent and all.
    render(buttons(0, 200));
    show();
    auto* first = keyed<QPushButton>("b0");
    ASSERT_NE(first, nullptr);
    first->setFocus();
    const QPointer<QPushButton> removed = first;
    ParentChanges moved;
    render(buttons(150, 200));
    EXPECT_EQ(moved.count, 0);
    EXPECT_EQ(mount.stats().destroyed, 150U);
    ASSERT_FALSE(removed.isNull()) << "deleted while the view was being realised";
    EXPECT_FALSE(removed->isVisible());
    EXPECT_FALSE(removed->hasFocus());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    EXPECT_TRUE(removed.isNull());
    EXPECT_EQ(mount.window().findChildren<QPushButton*>().size(), 50);
    // What stays lies in its order from the top, as if it had been alone.
    auto* kept = keyed<QPushButton>("b150");
    auto* next = keyed<QPushButton>("b151");
    ASSERT_TRUE(kept && next);
    EXPECT_TRUE(kept->isVisible());
    EXPECT_EQ(kept->y(), 0);
    EXPECT_EQ(next->y(), kept->geometry().bottom() + 1);
}

} // namespace

} // namespace reconciler_update_cost_tests
