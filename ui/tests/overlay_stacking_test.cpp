// Which layer lies on top where a dialog, a notice (a toast) and a pop-up
// overlap: the one the pointer reaches there.
#include "ui/layer_order.h"
#include "ui/overlay_host.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace overlay_stacking_tests {
namespace {

// The kinds also key the map of open layers in the test, so a case can hold at most one layer of
// each kind.
enum class Kind : std::uint8_t { Dialog, Notice, Popup, Tip };

// Builds the spec a case opens a layer with. Notice and Tip change only the index and Dialog only
// the placement, while Popup keeps every default but the anchor, so the cases test the default
// stacking as well.
ui::LayerSpec spec_for(Kind kind) {
    ui::LayerSpec spec;
    spec.anchor = [] { return QRect(100, 100, 0, 0); };
    switch (kind) {
    case Kind::Dialog:
        spec.placement = ui::OverlayPlacement::Centered;
        break;
    case Kind::Notice:
        spec.index = ui::layer_order::notice;
        break;
    case Kind::Popup:
        break;
    case Kind::Tip:
        spec.index = ui::layer_order::tip;
        break;
    }
    return spec;
}

// One scenario: the kinds are opened in order, then some are closed. The kind in on_top must still
// be open at the end, because layers.at throws for a kind that is missing from the map.
struct Case {
    std::string name;
    std::vector<Kind> opened; // in this order
    std::vector<Kind> closed; // then these
    Kind on_top;
};

TEST(OverlayStacking, DialogsThenNoticesThenWhatTheUserOpenedLast) {
    const std::vector<Case> cases{
        {"a notice arriving over an open list stays under it",
         {Kind::Popup, Kind::Notice},
         {},
         Kind::Popup},
        {"a list opened while a notice shows lies over it",
         {Kind::Notice, Kind::Popup},
         {},
         Kind::Popup},
        {"a notice lies over a dialog", {Kind::Dialog, Kind::Notice}, {}, Kind::Notice},
        {"a notice lies over a dialog opened after it",
         {Kind::Notice, Kind::Dialog},
         {},
         Kind::Notice},
        {"a dialog covers a list opened before it", {Kind::Popup, Kind::Dialog}, {}, Kind::Dialog},
        {"a list in a dialog lies over the dialog and a notice",
         {Kind::Dialog, Kind::Notice, Kind::Popup},
         {},
         Kind::Popup},
        {"the list a closed dialog covered is on top again",
         {Kind::Notice, Kind::Popup, Kind::Dialog},
         {Kind::Dialog},
         Kind::Popup},
        {"a tip lies over the list it explains",
         {Kind::Popup, Kind::Tip, Kind::Notice},
         {},
         Kind::Tip},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.resize(400, 300);
        window.show();
        // Declared after the window, so it is destroyed before the widget it was given. Each case
        // gets a fresh pair and inherits no layers.
        ui::OverlayHost host(&window);
        std::map<Kind, ui::OverlayLayer*> layers;
        for (Kind k : c.opened) {
            auto content = std::make_unique<QWidget>();
            content->setFixedSize(120, 80);
            content->setAutoFillBackground(true);
            layers[k] = host.open(std::move(content), spec_for(k));
        }
        for (Kind k : c.closed) {
            host.close(layers[k]);
            // Erasing the entry keeps a closed layer's pointer from being used in the check below.
            layers.erase(k);
        }
        QApplication::processEvents();
        // A 120 by 80 box centred in the 400 by 300 window starts at (140, 110), so this point
        // lies on a dialog's left edge and also within a box of that size starting at the anchor
        // point (100, 100).
        const QWidget* top = window.childAt(QPoint(140, 130));
        ASSERT_NE(top, nullptr) << c.name;
        const ui::OverlayLayer* want = layers.at(c.on_top);
        // childAt gives the deepest widget at the point, which may be the content inside the
        // layer, so a descendant counts as a hit too.
        EXPECT_TRUE(top == want || want->isAncestorOf(top)) << c.name;
    }
}

} // namespace
} // namespace overlay_stacking_tests
