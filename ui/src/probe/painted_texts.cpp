// The texts are found by rendering each widget into a device whose engine
// paints nothing and keeps every text item with its place, so the texts of
// widgets that paint their own (a menu bar, a list, a segmented control)
// are found as a user reads them.
#include "ui/probe/painted_texts.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <QWidget>

namespace ui::probe {

namespace {

class RecordingEngine final : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& s) override {
        if (s.state() & QPaintEngine::DirtyTransform)
            transform_ = s.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
    }
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        const QString text = item.text();
        if (text.trimmed().isEmpty())
            return;
        const QRectF box(at.x(), at.y() - item.ascent(), item.width(),
                         item.ascent() + item.descent());
        const QRect drawn = transform_.mapRect(box).toAlignedRect();
        texts.push_back({text.toStdString(), drawn, nullptr, item.font(), drawn});
    }
    [[nodiscard]] Type type() const override { return QPaintEngine::User; }

    std::vector<PaintedText> texts;

private:
    QTransform transform_;
};

class RecordingDevice final : public QPaintDevice {
public:
    explicit RecordingDevice(QSize size) : size_(size) {}
    [[nodiscard]] QPaintEngine* paintEngine() const override { return &engine_; }
    [[nodiscard]] std::vector<PaintedText> take() { return std::move(engine_.texts); }

protected:
    [[nodiscard]] int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            return size_.width() * 254 / 960;
        case PdmHeightMM:
            return size_.height() * 254 / 960;
        case PdmNumColors:
            return 1 << 24;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize size_;
    mutable RecordingEngine engine_;
};

} // namespace

std::vector<PaintedText> painted_texts(QWidget& window) {
    // Each shown widget alone, parents before children, so every text knows
    // the widget that painted it; what the parents clip away is left out.
    std::vector<QWidget*> widgets{&window};
    for (QWidget* w : window.findChildren<QWidget*>())
        widgets.push_back(w);
    std::vector<PaintedText> out;
    for (QWidget* w : widgets) {
        if (!w->isVisible() || w->isWindow() != (w == &window))
            continue;
        const QRegion visible = w->visibleRegion();
        if (visible.isEmpty())
            continue;
        // Only what shows is painted: a long text in a scroll area (a
        // licence) would otherwise lay out every line of it for each look.
        RecordingDevice device(w->size());
        {
            QPainter painter(&device);
            w->render(&painter, QPoint(), visible, QWidget::RenderFlags());
        }
        // The shown part was painted from the device's corner.
        const QPoint painted_at = visible.boundingRect().topLeft();
        const QPoint origin = w->mapTo(&window, QPoint(0, 0));
        for (PaintedText& t : device.take()) {
            t.rect.translate(painted_at);
            t.drawn.translate(painted_at);
            const QRect shown = visible.intersected(t.rect).boundingRect();
            if (shown.isEmpty())
                continue;
            t.rect = shown.translated(origin);
            t.drawn.translate(origin);
            t.widget = w;
            out.push_back(std::move(t));
        }
    }
    return out;
}

} // namespace ui::probe
