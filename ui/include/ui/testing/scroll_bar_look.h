// How a shown scroll bar is drawn, for tests that look for Qt's own plain
// bar (light, with arrows) among the program's styled ones.
#pragma once

class QScrollBar;

namespace ui::testing {

// Whether `bar` draws Qt's default look: neither a scroll area's bar drawn
// from its style nor one a style sheet draws.
[[nodiscard]] bool wears_default_look(const QScrollBar& bar);

} // namespace ui::testing
