// Large texts drawn the same wherever they are drawn. Qt draws glyphs
// larger than 64 device pixels as filled outlines instead of from its glyph
// cache, and an outline filled again at another place (the strip a scroll
// exposes, a partial repaint) does not always come out as the same pixels:
// at the highest zooms the screen then differs from a full repaint around
// the largest texts.
#pragma once

namespace ui::detail {

// Every text a view asks for at the highest zoom, on a screen of twice the
// density, and a margin: 26 logical pixels at zoom 3.0 is 78.
inline constexpr int largest_cached_glyph = 256;

// Has Qt draw glyphs up to `largest_cached_glyph` from its cache, unless the
// environment already chose (QT_MAX_CACHED_GLYPH_SIZE). Qt reads the choice
// when it draws its first text, so this must run before then; it sets the
// process's environment variable.
void cache_large_glyphs();

} // namespace ui::detail
