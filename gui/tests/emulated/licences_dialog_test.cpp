// The Third-Party Licenses dialog of the whole application, opened by clicks
// from the start card through About: the notices wrap at the list's width
// with no sideways bar, every line shown whole inside the list, the last one
// reached by dragging the scroller, whose colour follows the pointer.
#include "gui/screen/modal/third_party_notices.h"
#include "gui/testing/emulated_app.h"
#include "gui_widget/style.h"
#include "ui/effects.h"
#include "ui/testing/user.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace merovane::testing {
namespace {

using ui::testing::key;
using ui::testing::PaintedText;
using ui::testing::text;

struct WindowSize {
    const char* name;
    ui::ScreenSize size;
};
const WindowSize window_sizes[] = {{"normal", ui::ScreenSize{1024, 768}},
                                   {"minimum", ui::ScreenSize{600, 600}}};

EmulatedAppOptions sized(ui::ScreenSize size) {
    EmulatedAppOptions o;
    o.window_size = size;
    return o;
}

// Help > About, then its licences button, as a user clicks them.
void open_licences(EmulatedApp& app) {
    ASSERT_TRUE(app.user().click(text("Help")));
    ASSERT_TRUE(app.user().click(text("About")));
    ASSERT_TRUE(app.gui().complete<ui::effect::QuerySystemInfo>(ui::SystemInfo{}));
    ASSERT_TRUE(app.user().click(text("View Third-Party Licenses")));
}

// The first line of the notices that starts with `prefix`.
std::string notices_line(std::string_view prefix) {
    const std::string_view all = screen::modal::third_party_notices();
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = std::min(all.find('\n', at), all.size());
        const std::string_view line = all.substr(at, end - at);
        if (line.starts_with(prefix))
            return std::string(line);
        at = end + 1;
    }
    return {};
}

// The last line of the notices that holds more than blanks.
std::string last_notices_line() {
    std::string_view all = screen::modal::third_party_notices();
    while (!all.empty() && std::isspace(static_cast<unsigned char>(all.back())))
        all.remove_suffix(1);
    return std::string(all.substr(all.rfind('\n') + 1));
}

std::string without_blanks(std::string_view s) {
    std::string out;
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c)))
            out += c;
    return out;
}

struct Licences {
    QScrollArea* area = nullptr;
    QWidget* notices = nullptr;
    ui::WindowId window{};
};

Licences shown_licences(EmulatedApp& app) {
    Licences l;
    if (auto ref = app.gui().find_key("licences-text"))
        l.area = qobject_cast<QScrollArea*>(ref->widget);
    if (l.area)
        l.notices = l.area->findChild<QLabel*>();
    if (auto place = app.user().find(key("licences-text")))
        l.window = place->window;
    return l;
}

// The lines of the notices the list shows now, top to bottom; each must be
// shown whole, inside the list (a line cut at the list's edge is shown
// narrower than the font lays it out).
std::vector<PaintedText> shown_lines(const Licences& l) {
    std::vector<PaintedText> lines;
    QWidget* window = l.notices->window();
    QWidget* port = l.area->viewport();
    const int right = port->mapTo(window, QPoint(port->width(), 0)).x();
    const QFontMetrics metrics(l.notices->font());
    for (auto& t : ui::testing::painted_texts(*window)) {
        if (t.widget != l.notices)
            continue;
        EXPECT_LE(t.rect.right(), right) << t.text;
        EXPECT_GE(t.rect.width() + 1, metrics.horizontalAdvance(QString::fromStdString(t.text)))
            << "cut at the list's edge: " << t.text;
        lines.push_back(std::move(t));
    }
    return lines;
}

// Whether the lines shown hold `line` whole, over one or more of them.
bool shows_whole(const std::vector<PaintedText>& lines, const std::string& line) {
    const std::string want = without_blanks(line);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string joined;
        for (std::size_t j = i; j < lines.size() && joined.size() < want.size(); ++j)
            joined += without_blanks(lines[j].text);
        if (joined == want)
            return true;
    }
    return false;
}

TEST(LicencesDialog, NoticesWrapAtTheListWidthWithNoSidewaysBar) {
    const std::string long_line = notices_line("libqt6core6 ");
    ASSERT_FALSE(long_line.empty());
    for (const WindowSize& size : window_sizes) {
        SCOPED_TRACE(size.name);
        EmulatedApp app(sized(size.size));
        open_licences(app);
        const Licences l = shown_licences(app);
        ASSERT_TRUE(l.area && l.notices);
        QWidget* port = l.area->viewport();
        EXPECT_FALSE(l.area->horizontalScrollBar()->isVisible());
        EXPECT_EQ(l.area->horizontalScrollBar()->maximum(), 0);
        EXPECT_LE(l.notices->width(), port->width());
        // The library's line is wider than the list, so it takes more than
        // one line; a few notches of the wheel bring all of it into view.
        ASSERT_GT(
            QFontMetrics(l.notices->font()).horizontalAdvance(QString::fromStdString(long_line)),
            port->width());
        bool whole = shows_whole(shown_lines(l), long_line);
        for (int notch = 0; notch < 6 && !whole; ++notch) {
            ASSERT_TRUE(app.user().scroll(key("licences-text"), -1));
            whole = shows_whole(shown_lines(l), long_line);
        }
        EXPECT_TRUE(whole) << long_line;
    }
}

QColor qcolor(const gui_widget::Color& c) {
    return QColor::fromRgbF(c.r, c.g, c.b, c.a);
}

// Whether two colours differ by at most one step in each component.
bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 &&
           std::abs(a.blue() - b.blue()) <= 1;
}

TEST(LicencesDialog, DraggingTheScrollerReachesTheLastLineAndTheScrollerFollowsThePointer) {
    for (const WindowSize& size : window_sizes) {
        SCOPED_TRACE(size.name);
        EmulatedApp app(sized(size.size));
        open_licences(app);
        const Licences l = shown_licences(app);
        ASSERT_TRUE(l.area && l.notices);
        QScrollBar* bar = l.area->verticalScrollBar();
        ASSERT_TRUE(bar->isVisible());
        QWidget* window = l.notices->window();
        const QRect on_window(bar->mapTo(window, QPoint(0, 0)), bar->size());
        EXPECT_EQ(on_window.width(), 10);
        const int x = on_window.center().x();
        // The scroller starts at the top, as long as it is wide: 10 px.
        const QPoint top(x, on_window.top() + 5);
        const gui_widget::Color strongest =
            gui_widget::Theme::dark().extended().shade(gui_widget::Shade::S20).color;
        const gui_widget::Color over_bar = gui_widget::deviate(strongest, 0.05F);
        auto scroller_colour = [&] { return app.grab().pixelColor(top); };

        app.user().move_to(l.window, top);
        app.user().press_at(l.window, top);
        EXPECT_TRUE(near(scroller_colour(), qcolor(strongest)))
            << "held: " << scroller_colour().name().toStdString();
        app.user().release_at(l.window, top);
        EXPECT_TRUE(near(scroller_colour(), qcolor(over_bar)))
            << "over the bar: " << scroller_colour().name().toStdString();
        // Over the text the scroller is the list's hovered one, not the bar's.
        app.user().move_to(l.window, l.area->viewport()->mapTo(window, QPoint(40, 40)));
        EXPECT_FALSE(near(scroller_colour(), qcolor(over_bar)));

        // Dragged down past the bar's end (or the window's), the list shows
        // its last line.
        app.user().move_to(l.window, top);
        app.user().press_at(l.window, top);
        app.user().move_to(l.window,
                           QPoint(x, std::min(on_window.bottom() + 40, window->height() - 1)));
        app.user().release_at(l.window,
                              QPoint(x, std::min(on_window.bottom() + 40, window->height() - 1)));
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_TRUE(shows_whole(shown_lines(l), last_notices_line())) << last_notices_line();
    }
}

} // namespace
} // namespace merovane::testing
