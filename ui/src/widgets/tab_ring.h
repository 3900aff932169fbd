// The focus ring of a row of tabs: a widget laid over the current tab,
// above its content, that takes no input and paints the ring only while
// its row has the focus and the keyboard put it there.
#pragma once

#include <QWidget>

namespace ui::widgets {

class TabRing final : public QWidget {
public:
    explicit TabRing(QWidget* row);
    void set_scale(double scale);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double scale_ = 1.0;
};

} // namespace ui::widgets
