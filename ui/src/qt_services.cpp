/*
 * Implements the application's services on Qt: clock and timers, text measuring, clipboard, links,
 * file dialogs and system facts, bundled by qt_services(). Timers and dialogs return at once and
 * answer later through callbacks run by the event loop, so they need a running one. Strings cross
 * between std::string and QString as UTF-8.
 */
#include "ui/qt_services.h"

#include "ui/system_probe.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPointer>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>

namespace ui {

namespace {

// Owns one pending call: destroying the handle before the deadline cancels it.
class QtTimerHandle final : public TimerHandle {
public:
    QtTimerHandle(std::chrono::milliseconds delay, std::function<void()> fn)
        : timer_(new QTimer()) {
        timer_->setSingleShot(true);
        timer_->setTimerType(Qt::PreciseTimer);
        // The timer is also the connection's context, so the callback is released together with
        // it.
        QObject::connect(timer_, &QTimer::timeout, timer_, std::move(fn));
        timer_->start(delay);
    }
    ~QtTimerHandle() override {
        if (timer_) {
            // deleteLater() leaves the timer alive until the event loop gets to it; stopping it
            // first keeps the callback from running after the handle is gone.
            timer_->stop();
            // The handle may be dropped from inside the timer's own callback.
            timer_->deleteLater();
        }
    }

private:
    QPointer<QTimer> timer_;
};

QFont font_of(const FontSpec& spec) {
    QFont f = QGuiApplication::font();
    if (!spec.family.empty())
        f.setFamily(QString::fromStdString(spec.family));
    // 13.5 becomes 14, while 0.2 rounds to 0 and is raised to 1, because Qt refuses pixel sizes of
    // zero or less.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(spec.pixel_size))));
    f.setBold(spec.bold);
    return f;
}

} // namespace

TimePoint QtClock::now() const {
    // A steady clock, so a change of the system time does not shift pending deadlines.
    return std::chrono::steady_clock::now();
}

std::unique_ptr<TimerHandle> QtClock::call_at(TimePoint deadline, std::function<void()> fn) {
    // Rounded up so that the call does not come before its deadline: 2.3 ms left becomes 3, where
    // truncation would give 2. A deadline 5 ms past gives -5, raised to 0 below, and the call
    // still waits for the event loop instead of running inside call_at().
    const auto delay = std::chrono::ceil<std::chrono::milliseconds>(deadline - now());
    return std::make_unique<QtTimerHandle>(std::max(delay, std::chrono::milliseconds(0)),
                                           std::move(fn));
}

double QtTextMeasurer::width(const std::string& text, const FontSpec& font) const {
    return QFontMetricsF(font_of(font)).horizontalAdvance(QString::fromStdString(text));
}

double QtTextMeasurer::line_height(const FontSpec& font) const {
    // Ascent plus descent, without the leading a font may ask for between lines.
    return QFontMetricsF(font_of(font)).height();
}

base::Result<void, std::string> QtClipboard::write(const std::string& text) {
    QClipboard* c = QGuiApplication::clipboard();
    if (!c)
        return base::Err(std::string("no clipboard is available"));
    c->setText(QString::fromStdString(text));
    return {};
}

std::optional<std::string> QtClipboard::read() const {
    QClipboard* c = QGuiApplication::clipboard();
    if (!c)
        return std::nullopt;
    // A clipboard that holds no text gives an empty string; nullopt means there is no clipboard at
    // all.
    return c->text().toStdString();
}

bool QtUrlOpener::open(const std::string& url) {
    // True means the desktop accepted the request, not that the page was loaded.
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

QtFileDialogs::QtFileDialogs()
    : folders_(
          std::make_shared<DialogFolders>(std::filesystem::path(QDir::homePath().toStdString()))) {}

// Shows the dialog and returns; `done` hears the chosen path, or nullopt when the dialog finishes
// without one.
void QtFileDialogs::pick(const FileDialogRequest& request,
                         std::function<void(std::optional<std::filesystem::path>)> done) {
    auto* dialog = new QFileDialog(nullptr, QString::fromStdString(request.title),
                                   QString::fromStdString(folders_->folder_for(request).string()));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    switch (request.mode) {
    case FileDialogMode::Open:
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case FileDialogMode::Save:
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        break;
    case FileDialogMode::Folder:
        dialog->setFileMode(QFileDialog::Directory);
        break;
    }
    if (!request.suggested_name.empty())
        dialog->selectFile(QString::fromStdString(request.suggested_name));
    QStringList filters;
    for (const auto& f : request.filters) {
        QStringList globs;
        for (const auto& e : f.extensions)
            globs << QStringLiteral("*.") + QString::fromStdString(e);
        // Builds Qt's filter syntax: the name "Images" with "png" and "jpg" gives "Images (*.png
        // *.jpg)". The extensions must come without a dot.
        filters << QString::fromStdString(f.name) + QStringLiteral(" (") + globs.join(' ') +
                       QStringLiteral(")");
    }
    if (!filters.isEmpty())
        dialog->setNameFilters(filters);
    // finished also follows a choice, so both handlers share this flag; without it `done` would
    // run a second time with nullopt. It relies on fileSelected coming first.
    auto answered = std::make_shared<bool>(false);
    // The folder memory is captured by shared pointer, so a dialog can still record its choice if
    // the QtFileDialogs that opened it is gone.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [done, answered, folders = folders_, request](const QString& file) {
                         *answered = true;
                         const std::filesystem::path chosen(file.toStdString());
                         folders->remember(request, chosen);
                         done(chosen);
                     });
    QObject::connect(dialog, &QDialog::finished, dialog, [done, answered](int) {
        if (!*answered)
            done(std::nullopt);
    });
    // Dialogs delete themselves on close, which nulls their entries; clearing these out here keeps
    // the list from growing with each pick.
    std::erase_if(open_, [](const QPointer<QFileDialog>& d) { return d.isNull(); });
    open_.emplace_back(dialog);
    // open() shows it without a nested event loop.
    dialog->open();
}

void QtFileDialogs::close_all() {
    // A rejected dialog answers none and deletes itself on close.
    auto open = std::move(open_);
    // reject() runs callbacks that may call pick() and add to open_, so the loop walks a list
    // moved out beforehand.
    open_.clear();
    for (const QPointer<QFileDialog>& dialog : open)
        if (dialog)
            dialog->reject();
}

SystemInfo QtSystemInfo::query() const {
    SystemInfo info;
    info.os = QSysInfo::prettyProductName().toStdString();
    info.kernel = QSysInfo::kernelVersion().toStdString();
    // /proc files report no size, so they are read by the probe, which
    // reads to their end rather than to their size.
    const HostFacts host = probe_host();
    info.cpu = host.cpu_model.value_or(QSysInfo::currentCpuArchitecture().toStdString());
    // An unknown memory size is reported as 0, whereas the processor and system names fall back to
    // what Qt knows.
    info.memory_bytes = host.total_memory_bytes.value_or(0);
    info.graphics_backend = "Qt raster";
    info.os_name = host.os.name.value_or(QSysInfo::productType().toStdString());
    info.os_version = host.os.version.value_or(QSysInfo::productVersion().toStdString());
    info.cpu_cores = host.cpu_cores;
    info.used_memory_bytes = host.resident_bytes;
    // Qt's platform name is the window system's plug-in, not the adapter.
    info.graphics_adapter =
        host.graphics_adapters.empty() ? std::string("Unknown") : host.graphics_adapters;
    return info;
}

WindowPositions platform_window_positions() {
    // "wayland", "wayland-egl" and the like: the client sees no global
    // coordinates and cannot move its windows.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"))
               ? WindowPositions::NotGiven
               : WindowPositions::Given;
}

Services qt_services() {
    Services s;
    s.clock = std::make_shared<QtClock>();
    s.text = std::make_shared<QtTextMeasurer>();
    s.clipboard = std::make_shared<QtClipboard>();
    s.urls = std::make_shared<QtUrlOpener>();
    s.file_dialogs = std::make_shared<QtFileDialogs>();
    s.system_info = std::make_shared<QtSystemInfo>();
    return s;
}

// Always queued, so even a call from the GUI thread returns before `fn` runs. Without an
// application object `fn` is dropped.
void post_to_gui_thread(std::function<void()> fn) {
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

} // namespace ui
