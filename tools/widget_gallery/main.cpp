// The widget gallery: every gui_widget widget in its states, interactive on
// a display, or written to a picture with `--png FILE` (offscreen).
//
//   widget_gallery [--png FILE] [--size WIDTHxHEIGHT] [--page TITLE] [--scale F]
#include "gallery.h"
#include "gui_widget/style.h"
#include "ui/element.h"
#include "ui/overlay_host.h"
#include "ui/press_broadcast.h"
#include "ui/qt_services.h"
#include "ui/reconciler.h"
#include "ui/testing/fakes.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QPalette>
#include <QScrollArea>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <string>

namespace {

// Turns command-line options into one scrolling grid of labelled sample widgets. Each sample gets
// a host with its own reconciler, while the clock, text measurer, press broadcast and overlay host
// are shared locals of main that must outlive the hosts. A message published by a sample goes
// through the host's sink to the sample's handler, and a queued view then rebuilds its widget.
// Staging runs after the window is shown and its events processed, since it acts on widgets
// already realised. The run then ends with a saved picture or enters the event loop.
struct Options {
    std::optional<QString> png;
    int width = 760;
    int height = 900;
    std::optional<std::string> page;
    double scale = 1.0;
};

// Gives nothing on an unknown word or an option without its value: a final "--png" has no value,
// matches no branch and lands in the last else. A repeated option keeps its last value.
std::optional<Options> parse(const QStringList& args) {
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool has_value = i + 1 < args.size();
        if (a == "--png" && has_value) {
            o.png = args[++i];
        } else if (a == "--size" && has_value) {
            // "800x600" splits into "800" and "600". "800" gives one part and "1x2x3" three, so
            // both are refused before wh is indexed.
            const QStringList wh = args[++i].split('x');
            bool ok_w = false;
            bool ok_h = false;
            if (wh.size() != 2)
                return std::nullopt;
            o.width = wh[0].toInt(&ok_w);
            o.height = wh[1].toInt(&ok_h);
            if (!ok_w || !ok_h || o.width <= 0 || o.height <= 0)
                return std::nullopt;
        } else if (a == "--page" && has_value) {
            o.page = args[++i].toStdString();
        } else if (a == "--scale" && has_value) {
            bool ok = false;
            o.scale = args[++i].toDouble(&ok);
            if (!ok)
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return o;
}

using gallery::qcolor;

// One sample's widget, realised by a reconciler of its own and viewed again
// after each message it publishes.
class SampleHost final : public QWidget {
public:
    SampleHost(gallery::Sample sample, ui::ReconcilerEnv env, ui::Scale scale)
        : sample_(std::move(sample)), scale_(scale) {
        // The sink must be set before env is moved into the reconciler. The timer has this host as
        // its context, so a view still queued when the host is destroyed is dropped.
        env.sink = [this](std::any m) {
            if (sample_.on_message)
                sample_.on_message(m);
            // Viewed again after the event that published, as the runtime does.
            QTimer::singleShot(0, this, [this] { view(); });
        };
        reconciler_ = std::make_unique<ui::Reconciler>(this, std::move(env));
        setFixedWidth(scale_.px(sample_.width));
        view();
    }

    // Relies on the constructor's view having realised the element keyed "sample"; without such a
    // widget nothing is staged.
    void stage() {
        if (!sample_.stage)
            return;
        if (QWidget* w = reconciler_->widget_for_key("sample"))
            sample_.stage(*w);
    }

private:
    void view() {
        if (sample_.view)
            reconciler_->reconcile(sample_.view(), scale_);
    }

    gallery::Sample sample_;
    ui::Scale scale_;
    // Declared last, so it is destroyed first, while the sample and the underlying QWidget it was
    // built on still exist.
    std::unique_ptr<ui::Reconciler> reconciler_;
};

// Needs the QApplication to exist. A face that fails to load is ignored, and without the family
// installed or loaded Qt's default font stays.
void load_fonts() {
    for (const char* face : {"OpenSans-Regular.ttf", "OpenSans-Bold.ttf"})
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/open-sans/") +
                                          face);
    if (QFontDatabase::families().contains("Open Sans")) {
        QFont f("Open Sans");
        f.setPixelSize(15);
        QApplication::setFont(f);
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const auto options = parse(QApplication::arguments());
    if (!options) {
        std::fprintf(stderr, "usage: widget_gallery [--png FILE] [--size WIDTHxHEIGHT] "
                             "[--page TITLE] [--scale FACTOR]\n");
        return 2;
    }
    load_fonts();

    // Pictures use a clock that stands still, so the caret is always shown.
    ui::testing::FakeServices fakes;
    ui::QtClock real_clock;
    ui::QtTextMeasurer measurer;
    // The cast gives both branches the common type ui::Clock, so the reference binds to the chosen
    // clock itself.
    ui::Clock& clock = options->png ? static_cast<ui::Clock&>(*fakes.clock) : real_clock;
    ui::PressBroadcast presses;
    gallery::PageEnv env{clock, measurer, *fakes.clipboard};

    const auto& theme = gui_widget::Theme::dark();
    QPalette pal;
    pal.setColor(QPalette::Window, qcolor(theme.base().background));
    pal.setColor(QPalette::WindowText, qcolor(theme.base().text));
    pal.setColor(QPalette::Base, qcolor(theme.base().background));
    pal.setColor(QPalette::Text, qcolor(theme.base().text));
    QApplication::setPalette(pal);

    QScrollArea window;
    // Pop-ups and drop-downs of the samples are laid over the window.
    ui::OverlayHost overlays(&window);
    // The samples' reconcilers close their layers (tooltips) in the host, so
    // the samples go before it.
    struct DropSamples {
        QScrollArea& window;
        // takeWidget hands ownership back to the caller, hence the delete. Locals are destroyed in
        // reverse order, so this runs before overlays goes.
        ~DropSamples() { delete window.takeWidget(); }
    } drop_samples{window};
    window.setWindowTitle("Merovane widget gallery");
    window.setWidgetResizable(true);
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    // Borrowed pointers: the grid's parent widget owns the hosts.
    std::vector<SampleHost*> hosts;
    int row = 0;
    const ui::Scale scale(options->scale);
    for (const gallery::Page& page : gallery::pages()) {
        if (options->page && *options->page != page.title)
            continue;
        auto* title = new QLabel(QString::fromStdString(page.title));
        QFont bold = title->font();
        bold.setBold(true);
        bold.setPixelSize(scale.px(18));
        title->setFont(bold);
        grid->addWidget(title, row++, 0, 1, 2);
        for (gallery::Sample& sample : page.samples(env)) {
            // The label text is read here because the sample is moved into its host below.
            auto* label = new QLabel(QString::fromStdString(sample.label));
            ui::ReconcilerEnv renv;
            renv.clock = &clock;
            renv.text = &measurer;
            renv.presses = &presses;
            renv.overlays = &overlays;
            auto* host = new SampleHost(std::move(sample), std::move(renv), scale);
            hosts.push_back(host);
            grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
            grid->addWidget(host, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
            ++row;
        }
    }
    // row is now one past the last used row; stretching it takes up spare height and keeps the
    // samples packed at the top.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    window.setWidget(content);
    window.resize(options->width, options->height);
    window.show();
    QApplication::processEvents();
    for (SampleHost* host : hosts)
        host->stage();
    // Lets the changes made by staging be handled before the window is grabbed.
    QApplication::processEvents();

    if (options->png) {
        // The grab covers the window at its set size, so content scrolled out of view is left out.
        if (!window.grab().save(*options->png)) {
            std::fprintf(stderr, "widget_gallery: cannot write %s\n",
                         options->png->toLocal8Bit().constData());
            return 1;
        }
        return 0;
    }
    return QApplication::exec();
}
