/*
 * Answers requests that arrive as files in a watched folder. A change in the folder starts a look,
 * which takes the number from `request`, deletes that file and writes input counts, places of
 * elements and texts, the window list and a picture of each window into a partial folder. The
 * folder gets its answer name only when all of it is written. An event filter on the application
 * keeps the input counts from construction on.
 */
#include "ui/probe/window_probe.h"

#include "ui/probe/painted_texts.h"
#include "ui/reconciler.h"
#include "ui/shell.h"

#include <QApplication>
#include <QEvent>
#include <QFileSystemWatcher>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <fmt/format.h>
#include <fstream>
#include <set>
#include <string>
#include <system_error>

namespace ui::probe {

namespace {

// One field of a tab-separated line: the separators cannot appear in it.
std::string field(std::string s) {
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return s;
}

std::string rect_fields(const QRect& r) {
    return fmt::format("{}\t{}\t{}\t{}", r.x(), r.y(), r.width(), r.height());
}

// The same hex id begins the lines of both place and window tables and names the picture, so a
// reader can join them.
std::string window_id(const QWidget& w) {
    return fmt::format("{:x}", static_cast<unsigned long long>(w.winId()));
}

} // namespace

// Counts the pointer and key input the windows were sent, so that a
// test can tell its input has arrived (the request and the input come by
// different ways).
class InputCount final : public QObject {
public:
    bool eventFilter(QObject* target, QEvent* event) override {
        // The filter sits on the application, so one press passes it for the QWindow and again for
        // the widgets it is delivered to. Counting at the QWindow alone counts it once, and
        // spontaneous() leaves out events the program sent itself.
        if (target->isWindowType() && event->spontaneous()) {
            if (event->type() == QEvent::MouseButtonPress)
                ++presses;
            else if (event->type() == QEvent::MouseButtonRelease)
                ++releases;
            else if (event->type() == QEvent::Wheel)
                ++wheels;
            else if (event->type() == QEvent::KeyPress)
                ++key_presses;
            else if (event->type() == QEvent::KeyRelease)
                ++key_releases;
        }
        return false;
    }
    long presses = 0;
    long releases = 0;
    long wheels = 0;
    long key_presses = 0;
    long key_releases = 0;
};

struct WindowProbe::Impl {
    RuntimeCore& core;
    std::filesystem::path folder;
    QFileSystemWatcher watcher;
    InputCount input;

    Impl(RuntimeCore& c, std::filesystem::path f) : core(c), folder(std::move(f)) {
        QCoreApplication::instance()->installEventFilter(&input);
    }

    void look() {
        const std::filesystem::path request = folder / "request";
        std::ifstream in(request);
        // The probe's own deletes, creates and renames also change the watched folder; those looks
        // find no request and end here.
        if (!in)
            return;
        std::string number;
        in >> number;
        in.close();
        std::error_code ec;
        std::filesystem::remove(request, ec);
        // The number becomes part of a folder name, so only digits pass: "12" leads to answer-12,
        // "1a" to nothing. The request is already deleted, so a malformed one is not read again.
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
            return;
        const std::filesystem::path partial = folder / ("partial-" + number);
        std::filesystem::remove_all(partial, ec);
        std::filesystem::create_directories(partial, ec);
        answer(partial);
        // The streams in answer() are closed when it returns, so whoever waits for the answer name
        // finds complete files under it.
        std::filesystem::rename(partial, folder / ("answer-" + number), ec);
    }

    void answer(const std::filesystem::path& into) {
        // The key columns run releases first, then presses, the reverse of the button columns.
        std::ofstream(into / "input.tsv")
            << input.presses << '\t' << input.releases << '\t' << input.wheels << '\t'
            << input.key_releases << '\t' << input.key_presses << '\n';
        std::set<const QWidget*> runtime_windows;
        std::ofstream places(into / "places.tsv");
        for (WindowId id : core.windows()) {
            QWidget* window = core.window(id);
            const Reconciler* reconciler = core.reconciler(id);
            if (!window || !window->isVisible() || !reconciler)
                continue;
            runtime_windows.insert(window);
            const std::string wid = window_id(*window);
            for (const ElementRef& e : reconciler->elements()) {
                if (!e.widget || !e.widget->isVisible() || e.widget->width() <= 0)
                    continue;
                // Places are relative to the window, while windows.tsv gives global ones: an
                // element at 20,30 in a window at 100,50 lies at 120,80 on the screen.
                const QRect r(e.widget->mapTo(window, QPoint(0, 0)), e.widget->size());
                if (!r.intersects(window->rect()))
                    continue;
                if (!e.key.empty())
                    places << wid << "\tkey\t" << field(e.key) << '\t' << rect_fields(r) << '\n';
                if (e.node && !e.node->text.empty())
                    places << wid << "\ttext\t" << field(e.node->text) << '\t' << rect_fields(r)
                           << '\n';
            }
            // Texts that widgets paint themselves are in no node, so they are added here. A node's
            // text may therefore be listed twice, with the element's rectangle and with the
            // painted one.
            for (const PaintedText& t : painted_texts(*window))
                if (t.rect.intersects(window->rect()))
                    places << wid << "\ttext\t" << field(t.text) << '\t' << rect_fields(t.rect)
                           << '\n';
        }
        std::ofstream windows(into / "windows.tsv");
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Asking winId() of a widget without a native window would create one, so such widgets
            // are passed over first.
            if (!w->isVisible() || !w->windowHandle())
                continue;
            const std::string wid = window_id(*w);
            const QRect g(w->mapToGlobal(QPoint(0, 0)), w->size());
            windows << wid << '\t' << (runtime_windows.contains(w) ? "runtime" : "other") << '\t'
                    << w->metaObject()->className() << '\t' << rect_fields(g) << '\n';
            // Drawn from nothing, as the test user's screen check draws its
            // reference: a cache the screen was painted from would agree
            // with a stale screen.
            w->setProperty(uncached_render_property, true);
            const QImage fresh = w->grab().toImage();
            // An invalid QVariant removes the dynamic property, so it is set for this grab only.
            w->setProperty(uncached_render_property, QVariant());
            fresh.save(QString::fromStdString((into / (wid + ".png")).string()));
        }
    }
};

WindowProbe::WindowProbe(RuntimeCore& core, std::filesystem::path folder)
    : impl_(std::make_unique<Impl>(core, std::move(folder))) {
    std::error_code ec;
    // The folder must exist before addPath(), as the watcher cannot watch a missing path.
    std::filesystem::create_directories(impl_->folder, ec);
    impl_->watcher.addPath(QString::fromStdString(impl_->folder.string()));
    // The raw pointer cannot dangle in the callback: the watcher is a member of Impl, and its
    // connections end with it.
    Impl* impl = impl_.get();
    QObject::connect(&impl_->watcher, &QFileSystemWatcher::directoryChanged,
                     [impl](const QString&) { impl->look(); });
    // A request written before the watch began raises no signal, so it is looked for once here.
    impl->look();
}

WindowProbe::~WindowProbe() = default;

} // namespace ui::probe
