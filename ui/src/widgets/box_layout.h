// The box layout under rows, columns and containers. A child whose size
// cannot have changed (a text replaced by one that takes the same room)
// holds it while it changes, so the window is not laid out again for it.
#pragma once

#include <QBoxLayout>

namespace ui::widgets {

class BoxLayout final : public QBoxLayout {
public:
    BoxLayout(Direction direction, QWidget* parent) : QBoxLayout(direction, parent) {}
    void invalidate() override;

    // A row that folds: given less width than its items' least widths
    // (with the spacing and margins) take side by side, it lays them one
    // under another instead, each across the whole width, so none is
    // squeezed below its least width (a text cut or wrapped).
    void set_folds(bool on);
    void setGeometry(const QRect& rect) override;
    [[nodiscard]] QSize minimumSize() const override;
    [[nodiscard]] bool hasHeightForWidth() const override;
    [[nodiscard]] int heightForWidth(int width) const override;

    // While one lives, the layout keeps what it has worked out.
    class Hold {
    public:
        explicit Hold(BoxLayout& layout) : layout_(layout), was_(layout.held_) {
            layout_.held_ = true;
        }
        ~Hold() { layout_.held_ = was_; }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        BoxLayout& layout_;
        bool was_;
    };

private:
    // The least width the items take side by side, margins included.
    [[nodiscard]] int row_width() const;
    [[nodiscard]] Direction direction_for(int width) const;

    bool held_ = false;
    bool folds_ = false;
};

} // namespace ui::widgets
