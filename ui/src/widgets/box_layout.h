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

    // A row that folds: given less width than its items take side by side
    // without breaking a word (with the spacing and margins; a text's
    // longest word even where a scroll area lays it at the view's width),
    // it lays them one under another instead, each across the whole width,
    // a fixed-width item no wider than the row, so none is squeezed below
    // its least width (a text cut or wrapped within a word).
    void set_folds(bool on);
    // The least width this layout's items take without breaking a word.
    [[nodiscard]] int unbroken_width() const;
    [[nodiscard]] QSize sizeHint() const override;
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
    // Folded into `inner` pixels, the items of a fixed width wider than it
    // are let down to it; side by side (or given room) they get it back.
    // True when one changed.
    bool fit_fixed_items(int inner, bool folded);

    bool held_ = false;
    bool folds_ = false;
};

} // namespace ui::widgets
