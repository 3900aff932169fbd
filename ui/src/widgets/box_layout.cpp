#include "widgets/box_layout.h"

namespace ui::widgets {

void BoxLayout::invalidate() {
    if (!held_)
        QBoxLayout::invalidate();
}

} // namespace ui::widgets
