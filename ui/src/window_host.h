// One top-level window of the runtime: the content the reconciler fills,
// the overlay host over it, and its window events. It never closes by
// itself: a close request is reported and ignored.
#pragma once

#include "ui/overlay_host.h"
#include "ui/reconciler.h"
#include "ui/window.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

namespace ui {

class WindowHost final : public QWidget {
public:
    // Under `positions` NotGiven the window is not placed and its moves are
    // not reported: what Qt reports there is no place the window lies at.
    WindowHost(WindowId id, const WindowSettings& settings, WindowPositions positions,
               ReconcilerEnv env, std::function<void(WindowId, const WindowEvent&)> on_event);
    ~WindowHost() override;

    [[nodiscard]] WindowId id() const { return id_; }
    [[nodiscard]] Reconciler& reconciler() { return *reconciler_; }
    [[nodiscard]] OverlayHost& overlays() { return overlays_; }
    void set_title(const std::string& title);
    // Hears the key presses no widget of the window captured.
    void set_on_uncaptured_key(std::function<void(const QKeyEvent&)> fn) {
        on_uncaptured_key_ = std::move(fn);
    }

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab and Shift+Tab follow the order the view reads.
    bool focusNextPrevChild(bool next) override;

private:
    WindowId id_;
    WindowPositions positions_;
    QWidget* content_;
    OverlayHost overlays_;
    std::unique_ptr<Reconciler> reconciler_;
    std::function<void(WindowId, const WindowEvent&)> on_event_;
    std::function<void(const QKeyEvent&)> on_uncaptured_key_;
    std::string title_;
};

} // namespace ui
