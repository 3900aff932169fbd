// The widget gallery's page registry: each pages file registers the samples
// of its widget group with a static `gallery::Registration`; the gallery
// window shows every page in order, each sample in a row of its own. Also
// the little the pages files share.
#pragma once

#include "ui/metrics.h"
#include "ui/node.h"
#include "ui/services.h"

#include <QColor>
#include <QWidget>
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui::testing {
class ManualClock;
class FakeClipboard;
} // namespace ui::testing

namespace gallery {

// What the samples are built with. The clock stands still unless the
// gallery runs interactively, so pictures always show the caret.
struct PageEnv {
    ui::Clock& clock;
    const ui::TextMeasurer& text;
    ui::Clipboard& clipboard;
};

// One widget in one state. `view` builds the element (its root is given
// the key "sample"); messages it publishes go to `on_message`, after which
// the sample is viewed again, so samples stay interactive. `stage` runs
// once after the first view and drives the realised widget into the state
// the row shows (hover, focus, selection), with QTest events.
struct Sample {
    std::string label;
    std::function<ui::detail::NodePtr()> view;
    std::function<void(const std::any&)> on_message;
    std::function<void(QWidget& widget)> stage;
    double width = 220; // logical pixels given to the widget
};

struct Page {
    std::string title;
    int order = 0; // pages are shown by ascending order, then title
    std::function<std::vector<Sample>(PageEnv&)> samples;
};

// Adds a page; call it through a static Registration in a pages file.
void add_page(Page page);
[[nodiscard]] const std::vector<Page>& pages();

struct Registration {
    explicit Registration(Page page) { add_page(std::move(page)); }
};

// The message type of samples that publish none.
struct NoMessage {};

inline QColor qcolor(const ui::Color& c) {
    QColor q;
    q.setRgbF(c.r, c.g, c.b, c.a);
    return q;
}

} // namespace gallery
