#include "ui/testing/scroll_bar_look.h"

#include "widgets/scaled_controls.h"

#include <QScrollBar>
#include <QStyle>
#include <cstring>

namespace ui::testing {

bool wears_default_look(const QScrollBar& bar) {
    if (const auto* styled = dynamic_cast<const widgets::ScrollBar*>(&bar))
        return !styled->styled();
    // A style sheet on the bar or above it draws through Qt's sheet style.
    return std::strcmp(bar.style()->metaObject()->className(), "QStyleSheetStyle") != 0;
}

} // namespace ui::testing
