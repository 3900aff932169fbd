// Gallery pages of the feedback and menu widgets: spinner, peak meters,
// button groups, tooltip, toasts, pick lists, overlay buttons and the menu
// bar. Open states (lists, pop-ups, tooltips, toasts) are scenes: the
// widgets' own cores driven by scripted events and painted with their own
// paint lists, the layer drawn where the window's overlay would show it.
#include "gallery.h"
#include "gui_widget/feedback_cores.h"
#include "gui_widget/overlay_button.h"
#include "gui_widget/paint_qt.h"
#include "gui_widget/placed_widget.h"
#include "gui_widget/tooltip.h"
#include "ui/custom_widget.h"
#include "ui/element.h"
#include "ui/testing/fakes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

// A namespace of its own, so that the using-directive below stays in this
// file when the sources are compiled together.
namespace feedback_pages {
namespace {

using namespace gui_widget;
using namespace std::chrono_literals;

using gallery::NoMessage;
using E = ui::Elements<NoMessage>;

// The icon font the application embeds, built next to the gallery.
void load_icon_font() {
    // The view functions made by scene() and live() call this on each view, so the flag keeps the
    // font from being added again. It is raised before the load, so a load that fails is not tried
    // a second time.
    static bool done = false;
    if (done)
        return;
    done = true;
    // The path starts at the executable's directory, so the font is found whatever the working
    // directory is. Loading waits until the first view because applicationDirPath() and the font
    // database need the application object.
    QFontDatabase::addApplicationFont(QCoreApplication::applicationDirPath() +
                                      "/../../gui/fonts/icons.ttf");
}

// What one scene shows. `paint` runs again at each paint event, so it has to build its state from
// scratch and give the same list every time; the scene functions below do this with local state
// and fixed times. An empty function leaves the scene blank.
struct SceneRecord {
    double height = 60;
    std::function<PaintList(const ui::TextMeasurer&)> paint;
};

// Paints a scene's list over the gallery's background.
class Scene final : public QWidget, public ui::CustomWidget {
public:
    using Record = SceneRecord;
    explicit Scene(std::shared_ptr<ui::WidgetContext> ctx) : ctx_(std::move(ctx)) {}
    // The any must hold exactly a SceneRecord: the cast to a reference throws std::bad_any_cast
    // otherwise. The record is stored first, since both the new height and the redraw read it.
    void set_record(const std::any& any) override {
        record_ = std::any_cast<const SceneRecord&>(any);
        setFixedHeight(static_cast<int>(record_.height));
        ctx_->redraw(*this);
    }
    // Uses the same cast to int as set_record, so the hint and the fixed height agree for heights
    // with a fraction too.
    [[nodiscard]] QSize sizeHint() const override {
        return {300, static_cast<int>(record_.height)};
    }

protected:
    // The list is built here, not in set_record, so that the text is measured with the widget's
    // own context when it is drawn.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (record_.paint)
            paint(p, record_.paint(ctx_->text()));
    }

private:
    std::shared_ptr<ui::WidgetContext> ctx_;
    SceneRecord record_;
};

// Makes a sample whose picture comes from `paint_fn`. The height travels in the record and fixes
// the widget's height, while the width belongs to the sample. Scenes built for a window size, such
// as toasts() with 360 by 330, repeat the numbers given here, so change both together.
gallery::Sample scene(std::string label, double width, double height,
                      std::function<PaintList(const ui::TextMeasurer&)> paint_fn) {
    gallery::Sample s;
    s.label = std::move(label);
    s.width = width;
    s.view = [height, paint_fn] {
        load_icon_font();
        return E::custom<Scene>(SceneRecord{height, paint_fn}).key("sample").node();
    };
    return s;
}

// Makes a sample from the real widget of a core, which handles its own events. The view captures a
// copy of the record and no on_message is set, so a new view starts from the same record again,
// whatever was clicked.
template <class Core>
gallery::Sample live(std::string label, typename Core::Record record, double width = 220) {
    gallery::Sample s;
    s.label = std::move(label);
    s.width = width;
    s.view = [record] {
        load_icon_font();
        return placed_widget<Core, NoMessage>(record).key("sample").node();
    };
    return s;
}

// Takes the second list by value so that its entries can be moved out. They land behind those
// already in `out`; callers therefore add an open list after the field or bar it belongs to.
void append(PaintList& out, PaintList more) {
    for (auto& op : more)
        out.push_back(std::move(op));
}

// A fixed start time for the scenes, so that their pictures do not depend on when they are drawn.
// The hour keeps it apart from a default-constructed time point.
const ui::TimePoint t0 = ui::TimePoint{} + 1h;

// Builds a scripted pointer event. The position is in the scene's coordinates, the same as the
// boxes handed to the cores, and the cores also get it as a separate Point, so callers must pass
// the same numbers twice.
ui::PointerEvent pointer_at(ui::PointerEvent::Kind kind, double x, double y,
                            ui::PointerButton button = ui::PointerButton::None) {
    ui::PointerEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.button = button;
    return e;
}
const ui::Color text_color = inherited_text_color();

// Meters.

PaintList meters(const ui::TextMeasurer& text) {
    PaintList out;
    // Six plain levels rising from -60 to 0, then two with the hot flag, to compare the two
    // colourings in one picture.
    const struct {
        float db;
        bool hot;
    } rows[] = {{-60, false}, {-42, false}, {-24, false}, {-9, false},
                {-3, false},  {0, false},   {-20, true},  {-2, true}};
    // Top edge of the current bar. With eight rows 18 apart, the last bar starts at 4 + 7 * 18 =
    // 130 and ends at 138, inside the scene's height of 150; more rows need a taller scene.
    double y = 4;
    for (const auto& row : rows) {
        PeakMeterRecord r;
        r.level = row.db;
        r.hot = row.hot;
        // Each row gets a fresh state, so nothing carries over from the row above. The layout
        // width of 200 must match the width of the box painted below.
        PeakMeterState s = peak_meter_state(r);
        peak_meter_layout(s, r, 200);
        (void)peak_meter_tick(s, t0);
        const std::string label =
            (row.hot ? "hot " : "") + std::to_string(static_cast<int>(row.db)) + " dBFS";
        // The label box starts 4 above the bar and is 16 high, so its middle is at y + 4, which is
        // also the middle of the 8 high bar. It is 80 wide and the bar starts at 84, leaving a gap
        // of 4.
        out.emplace_back(TextOp{label,
                                {"", 12, false},
                                {0, y - 4, 80, 16},
                                ui::Align::Start,
                                ui::Align::Center,
                                text_color,
                                std::nullopt});
        append(out, peak_meter_paint(s, r, {84, y, 200, 8}));
        y += 18;
    }
    (void)text;
    return out;
}

// A meter whose marker holds above a falling bar.
PaintList falling_meter(const ui::TextMeasurer&) {
    // One state is carried through both levels, because the fall depends on what the meter showed
    // before. The first layout and tick bring it to 0.
    PeakMeterRecord r;
    r.level = 0;
    PeakMeterState s = peak_meter_state(r);
    peak_meter_layout(s, r, 200);
    (void)peak_meter_tick(s, t0);
    // Minus infinity is the decibel value of silence. The next tick repeats t0, so no time passes
    // while the level drops; the last tick is 1200 ms later, which gives the bar time to fall
    // while the marker still holds.
    r.level = -INFINITY;
    peak_meter_layout(s, r, 200);
    (void)peak_meter_tick(s, t0);
    (void)peak_meter_tick(s, t0 + 1200ms);
    return peak_meter_paint(s, r, {4, 6, 200, 8});
}

// Button groups.

ButtonGroupRecord mute_invert(bool horizontal) {
    // Shared by the live button group samples, which differ in direction: false stacks the
    // buttons.
    ButtonGroupRecord r;
    r.options = {{"Mute", {}, false}, {"Invert", {}, true}};
    r.horizontal = horizontal;
    return r;
}

PaintList hovered_group(const ui::TextMeasurer& text) {
    ButtonGroupRecord r;
    r.options = {{"Off", {}, false}, {"On", {}, true}, {"Auto", {}, false}};
    ButtonGroupState s;
    // The layout has to come first: it fills in s.size, from which the box for the update and the
    // paint is made.
    button_group_layout(s, r, {{0, 0}, {400, 100}, false}, text);
    // Offset by 4 to keep a margin around the group. The pointer then goes to x = 4 + 5 = 9, y =
    // 10, just inside the left end.
    const Box b{4, 4, s.size.w, s.size.h};
    (void)button_group_update(s, r, pointer_at(ui::PointerEvent::Kind::Moved, b.x + 5, 10),
                              Point{b.x + 5, 10}, b);
    return button_group_paint(s, r, b, {0, 0, 1000, 1000}, text_color, ui::Scale{});
}

// Tooltip: a button with a long, two-paragraph tip shown to its right,
// wrapped within the tooltip box.

gallery::Sample tooltip_sample(gallery::PageEnv& env) {
    // This one is a real widget and not a painted scene, so the tip has to be brought up by
    // `stage` once the widget exists.
    gallery::Sample s;
    s.label = "Tooltip shown";
    s.width = 420;
    s.view = [] {
        using E = ui::Elements<NoMessage>;
        TooltipConfig right;
        right.position = TooltipPosition::Right;
        return tooltip<NoMessage>(
                   E::button("Save").padding(ui::Padding::xy(5, 10)),
                   "\u2022 Output Channel 3 biquads limit exceeded (used: 300; max: 256)\n"
                   "\u2022 FIR taps limit exceeded on every output channel of the unit",
                   right)
            .key("sample")
            .node();
    };
    // The stage runs after this function has returned, so it captures a pointer to the clock
    // itself and not the `env` parameter. The clock must outlive the sample.
    ui::Clock* clock = &env.clock;
    // The order matters: sendEvent delivers the move before it returns, so the hover begins at the
    // old time and the advance after it counts towards the delay. Were the clock moved first, no
    // time would have passed since the hover. With a clock of another type the cast gives null and
    // the delay runs by itself.
    s.stage = [clock](QWidget& w) {
        const QPointF at(5, 5);
        QMouseEvent move(QEvent::MouseMove, at, w.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&w, &move);
        // Pictures run on a clock that stands still: let the delay pass.
        if (auto* manual = dynamic_cast<ui::testing::ManualClock*>(clock))
            manual->advance(std::chrono::milliseconds(1100));
    };
    return s;
}

// Toasts: three stacked, two seconds after they appeared.

PaintList toasts(const ui::TextMeasurer& text) {
    ToastLayerRecord r;
    r.bottom_offset = 20;
    // Ids that differ in their first byte, the rest being zero. Fixed ids keep the scene the same
    // at each paint.
    auto id = [](std::uint8_t n) {
        ToastId i{};
        i[0] = n;
        return i;
    };
    r.cards = {toast_entry(id(1), "Profile saved", std::nullopt, nullptr),
               toast_entry(id(2),
                           "The unit Kestavo-8 (0123-4567-89AB-CDEF) was disconnected while "
                           "its settings were being read",
                           std::nullopt, nullptr),
               toast_entry(id(3), "Firmware v1.9 is available", std::nullopt, nullptr)};
    // The cards enter the state at t0 and a frame event moves it on to two seconds later; the
    // layout follows, so that it places the cards as they stand at that time. The size is that of
    // the scene in feedback_samples().
    ToastLayerState s;
    toast_layer_diff(s, r, t0);
    (void)toast_layer_update(s, r, FrameEvent{t0 + 2s}, std::nullopt, t0 + 2s);
    toast_layer_layout(s, r, {360, 330}, text);
    return toast_layer_paint(s, text_color);
}

// Pick lists.

PickListRecord rates(std::optional<int> selected) {
    // Used by the live list and by the open one, with different selections. The labels come from
    // the value, so 96000 reads "96000 Hz"; the pick handler returns an empty any, as no sample
    // here acts on a pick.
    return make_pick_list<int>(
        {44100, 48000, 88200, 96000, 192000}, selected,
        [](int v) { return std::to_string(v) + " Hz"; }, [](int) { return std::any(); });
}

PaintList open_pick_list(const ui::TextMeasurer& text) {
    PickListRecord r = rates(96000);
    PickListState s;
    pick_list_layout(s, r, {{0, 0}, {300, 100}, false}, text);
    const Box field{4, 4, s.size.w, s.size.h};
    // Stands for the window that the open list has to fit in, with the same size as the scene.
    const Size window{300, 200};
    // Plays one pointer event the way a window would: the core takes it, the list is laid out for
    // the state that results, then a frame passes at the same position. The layout has to follow
    // the update, since the next call reads s.list to find its target.
    auto send = [&](ui::PointerEvent::Kind kind, double x, double y) {
        const ui::PointerEvent e = pointer_at(kind, x, y, ui::PointerButton::Left);
        (void)pick_list_update(s, r, e, Point{x, y}, field);
        pick_list_list_layout(s, r, field, window);
        (void)pick_list_update(s, r, FrameEvent{t0}, Point{x, y}, field);
    };
    // A press inside the field opens the list and fills in s.list for the next line.
    send(ui::PointerEvent::Kind::Pressed, 10, 10);
    // One and a half entry heights below the top of the list is the middle of the second entry, so
    // the hover sits on 48000 Hz while 96000 Hz is selected, and the picture shows both marks.
    send(ui::PointerEvent::Kind::Moved, 20, s.list.bounds.y + s.list.entry_height * 1.5);
    PaintList out = pick_list_paint(s, r, Theme::dark(), field, {0, 0, 300, 200});
    append(out, pick_list_list_paint(s, r, Theme::dark()));
    return out;
}

PaintList narrow_pick_list(const ui::TextMeasurer& text) {
    PickListRecord r = make_pick_list<std::string>(
        {"Left, front speaker", "Right, front speaker", "Sub"}, std::string("Left, front speaker"),
        [](const std::string& v) { return v; }, [](const std::string&) { return std::any(); });
    // Narrower than the longest label needs, which is what makes the text get cut.
    r.width = ui::Length::fixed(150);
    PickListState s;
    pick_list_layout(s, r, {{0, 0}, {300, 100}, false}, text);
    return pick_list_paint(s, r, Theme::dark(), {4, 4, s.size.w, s.size.h}, {0, 0, 300, 100});
}

// Overlay button with its pop-up open below it.

PaintList overlay_button_scene(const ui::TextMeasurer& text) {
    OverlayButtonRecord r;
    r.label = "Select Device...";
    r.padding = ui::Padding::all(15);
    OverlayButtonState s;
    // The size from this layout gives the button's box, and the release at (10, 10) must fall
    // inside that box to open the pop-up.
    overlay_button_layout(s, r, {{0, 0}, {300, 200}, false}, text);
    const Box button{4, 4, s.size.w, s.size.h};
    (void)overlay_button_update(
        s, r, pointer_at(ui::PointerEvent::Kind::Released, 10, 10, ui::PointerButton::Left),
        Point{10, 10}, button);
    (void)overlay_button_update(s, r, FrameEvent{t0}, Point{10, 10}, button);
    PaintList out = overlay_button_paint(s, r, Theme::dark(), button, {0, 0, 300, 200});
    // The pop-up's content is drawn by hand here, so its size is chosen to fit: 5 above, two rows
    // of 30 and 5 below make 70. Its place still comes from the widget's own function.
    const Size popup{200, 70};
    const Point at = overlay_button_popup_position(r, button, popup, {300, 150});
    FillOp panel;
    panel.rect = {at.x, at.y, popup.w, popup.h};
    panel.background = ui::Color::rgb8(40, 40, 40);
    panel.border_color = ui::Color::rgb8(102, 102, 102);
    panel.border_width = 1;
    panel.radii = Radii::all(5);
    out.emplace_back(panel);
    // Rows start 5 below the panel's top and are inset by 10 on both sides, hence popup.w - 20.
    double y = at.y + 5;
    for (const char* unit : {"Kestavo-8 0123-4567", "Kestavo-4 89AB-CDEF"}) {
        out.emplace_back(TextOp{unit,
                                {"", 15, false},
                                {at.x + 10, y, popup.w - 20, 30},
                                ui::Align::Start,
                                ui::Align::Center,
                                text_color,
                                std::nullopt});
        y += 30;
    }
    return out;
}

// The menu bar with "View" open and "Zoom Out" hovered.

MenuRecord app_menu() {
    // Shared by the live menu bars and the open scene. The numbers merely tell the items apart.
    // open_menu() finds "View" and "Zoom Out" by index, so a change of order here has to be
    // followed there.
    MenuRecord r;
    r.entries = {
        {"File",
         {{false, "Preferences", {}, std::any(1)},
          MenuItem::make_separator(),
          {false, "Exit", {}, std::any(2)}}},
        {"View",
         {{false, "Zoom In", "Ctrl + =", {}},
          {false, "Zoom Out", "Ctrl + -", std::any(4)},
          {false, "Reset Zoom", {}, std::any(5)}}},
        {"Help",
         {{false, "Visit Homepage...", {}, std::any(6)},
          {false, "Show Safety Message", {}, std::any(7)},
          {false, "Check for Updates", {}, std::any(8)},
          MenuItem::make_separator(),
          {false, "About", {}, std::any(9)}}},
    };
    return r;
}

PaintList open_menu(const ui::TextMeasurer& text) {
    const MenuRecord r = app_menu();
    MenuState s;
    menu_layout(s, r, {{0, 0}, {360, 100}, false}, text);
    const Box bar{0, 0, s.size.w, s.size.h};
    const Size window{360, 190};
    // The list is laid out after each event, because the event may open or switch a menu and the
    // next position is read from the new layout.
    auto send = [&](ui::PointerEvent::Kind kind, double x, double y) {
        const ui::PointerEvent e = pointer_at(kind, x, y, ui::PointerButton::Left);
        (void)menu_update(s, r, e, Point{x, y}, bar);
        menu_list_layout(s, r, bar, window, text);
    };
    // Falls on "File", the first title, and opens its menu; moving over another title then
    // switches to that one.
    send(ui::PointerEvent::Kind::Pressed, 10, 10);
    const Box view = s.entry_slots[1];
    send(ui::PointerEvent::Kind::Moved, view.x + 5, 10);
    // items[1] is read after the move to "View" has laid out that menu, where it is "Zoom Out".
    // Read one step earlier it would be the separator in "File".
    send(ui::PointerEvent::Kind::Moved, view.x + 20, s.list.items[1].y + 5);
    PaintList out = menu_paint(s, r, bar, {0, 0, 360, 190}, text_color);
    append(out, menu_list_paint(s, r, text_color));
    return out;
}

std::vector<gallery::Sample> feedback_samples(gallery::PageEnv& env) {
    std::vector<gallery::Sample> out;
    out.push_back(live<SpinnerCore>("Spinner", SpinnerRecord{}, 40));
    out.push_back(scene("Peak meters and the hot gradient", 300, 150, meters));
    out.push_back(scene("Meter falling, marker holding", 220, 20, falling_meter));
    out.push_back(live<ButtonGroupCore>("Button group", mute_invert(true)));
    out.push_back(live<ButtonGroupCore>("Button group, stacked", mute_invert(false)));
    // As Tab leaves it; the only sample on the page holding the focus.
    gallery::Sample tabbed =
        live<ButtonGroupCore>("Button group, reached by Tab", mute_invert(true));
    // Does what a Tab press would: the window is activated because a widget gets the keyboard
    // focus in an active window, and the attribute is the mark Qt sets on a window when focus
    // moves by keyboard. The reason passed to setFocus tells the widget that Tab brought it there.
    tabbed.stage = [](QWidget& w) {
        w.window()->activateWindow();
        w.window()->setAttribute(Qt::WA_KeyboardFocusChange);
        w.setFocus(Qt::TabFocusReason);
    };
    out.push_back(std::move(tabbed));
    out.push_back(scene("Button group, hovered", 220, 40, hovered_group));
    out.push_back(tooltip_sample(env));
    out.push_back(scene("Three toasts", 360, 330, toasts));
    return out;
}

std::vector<gallery::Sample> menu_samples(gallery::PageEnv&) {
    std::vector<gallery::Sample> out;
    out.push_back(live<PickListCore>("Pick list", rates(48000)));
    out.push_back(scene("Pick list, open, hovered", 300, 200, open_pick_list));
    out.push_back(scene("Pick list, text cut", 300, 40, narrow_pick_list));
    out.push_back(scene("Overlay button, open", 300, 150, overlay_button_scene));
    out.push_back(live<MenuCore>("Menu bar", app_menu(), 360));
    // Reached by Tab and moved on to "View" with the arrow key; the only
    // sample on the page holding the focus.
    gallery::Sample tabbed = live<MenuCore>("Menu bar, reached by Tab", app_menu(), 360);
    // The focus must be set before the key is sent, since the arrow moves on from the entry that
    // Tab reached. The key goes straight to this widget, so it arrives even if the window has not
    // become active yet.
    tabbed.stage = [](QWidget& w) {
        w.window()->activateWindow();
        w.window()->setAttribute(Qt::WA_KeyboardFocusChange);
        w.setFocus(Qt::TabFocusReason);
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &right);
    };
    out.push_back(std::move(tabbed));
    out.push_back(scene("Menu, open with hover", 360, 190, open_menu));
    return out;
}

// Constructing these adds the pages during static initialisation. The orders 20 and 21 keep the
// two pages next to each other.
const gallery::Registration feedback{gallery::Page{"Feedback", 20, feedback_samples}};
const gallery::Registration menus{gallery::Page{"Drop-downs and menus", 21, menu_samples}};

} // namespace
} // namespace feedback_pages
