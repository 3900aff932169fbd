// Gallery pages of the editing widgets and their colours: the theme's
// palette, OkLCh gradients, the managed spin box and the text input.
#include "gallery.h"
#include "gui_widget/style.h"
#include "ui/custom_widget.h"
#include "ui/element.h"

#include <QPainter>
#include <QWidget>

namespace {

QColor qcolor(const ui::Color& c) {
    QColor q;
    q.setRgbF(c.r, c.g, c.b, c.a);
    return q;
}

// A strip of colour swatches, or a gradient when `gradient` is set.
struct SwatchRecord {
    std::vector<gui_widget::PaletteSlot> cells;
    std::optional<gui_widget::Gradient> gradient;
};

class Swatches final : public QWidget, public ui::CustomWidget {
public:
    using Record = SwatchRecord;
    explicit Swatches(std::shared_ptr<ui::WidgetContext> ctx) : ctx_(std::move(ctx)) {
        setMinimumHeight(28);
    }
    void set_record(const std::any& any) override {
        record_ = std::any_cast<const SwatchRecord&>(any);
        update();
    }
    [[nodiscard]] QSize sizeHint() const override { return {220, 28}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (record_.gradient) {
            QLinearGradient g(0, 0, width(), 0);
            for (const auto& stop : *record_.gradient)
                g.setColorAt(stop.offset, qcolor(stop.color));
            p.fillRect(rect(), g);
            return;
        }
        const int n = static_cast<int>(record_.cells.size());
        for (int i = 0; i < n; ++i) {
            const QRect cell(i * width() / n, 0, width() / n, height());
            p.fillRect(cell, qcolor(record_.cells[static_cast<std::size_t>(i)].color));
            p.setPen(qcolor(record_.cells[static_cast<std::size_t>(i)].text));
            p.drawText(cell, Qt::AlignCenter, "Aa");
        }
    }

private:
    std::shared_ptr<ui::WidgetContext> ctx_;
    SwatchRecord record_;
};

struct NoMessage {};

gallery::Sample swatch_sample(std::string label, SwatchRecord record) {
    gallery::Sample s;
    s.label = std::move(label);
    s.view = [record] { return ui::Elements<NoMessage>::custom<Swatches>(record).node(); };
    return s;
}

std::vector<gallery::Sample> colour_samples(gallery::PageEnv&) {
    const auto& p = gui_widget::Theme::dark().extended();
    std::vector<gallery::Sample> out;
    out.push_back(swatch_sample("Background shades",
                                SwatchRecord{{p.background.begin(), p.background.end()}, {}}));
    out.push_back(swatch_sample("Primary, weak, strong",
                                SwatchRecord{{p.primary, p.primary_weak, p.primary_strong}, {}}));
    const auto green = gui_widget::to_oklch(ui::Color::rgb8(40, 200, 90));
    const auto red = gui_widget::to_oklch(ui::Color::rgb8(230, 40, 40));
    out.push_back(swatch_sample("OkLCh mix, green to red",
                                SwatchRecord{{}, gui_widget::mix_oklch(0.0F, green, red)}));
    return out;
}

const gallery::Registration colours{gallery::Page{"Colours", 0, colour_samples}};

} // namespace
