// The inside of a scroll area that scrolls only up and down: holds one
// content widget at exactly the holder's width, however wide the content
// would rather be, and as tall as the content needs at that width.
#pragma once

#include <QPointer>
#include <QWidget>

class QScrollArea;

namespace ui::widgets {

class FitWidthHolder final : public QWidget {
public:
    explicit FitWidthHolder(QScrollArea& area);
    // Takes `content` as its child; none lets go of the one it held.
    void set_content(QWidget* content);
    [[nodiscard]] QWidget* content() const { return content_; }

    [[nodiscard]] QSize sizeHint() const override;
    // No width of its own: the area's view gives it.
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QScrollArea& area_;
    QPointer<QWidget> content_;
};

} // namespace ui::widgets
