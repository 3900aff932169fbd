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
    bool held_ = false;
};

} // namespace ui::widgets
