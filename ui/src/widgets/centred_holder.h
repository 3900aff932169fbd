// The inside of a centred dialog's layer: holds one content widget at the
// size it asks for (a content that fills up to a greatest width: that width,
// or the room there is, never less than its least), centred while it fits
// and from the top-left corner when it does not, so the scroll area around
// it can reach every part.
#pragma once

#include <QPointer>
#include <QWidget>

class QScrollArea;

namespace ui::widgets {

class CentredHolder final : public QWidget {
public:
    explicit CentredHolder(QScrollArea& area);
    // Takes `content` as its child, replacing none (the layer owns the rest).
    void set_content(QWidget* content);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The content's size when `room` is the width there is.
    [[nodiscard]] QSize content_size(int room) const;
    void place();

    QScrollArea& area_;
    QPointer<QWidget> content_;
};

} // namespace ui::widgets
