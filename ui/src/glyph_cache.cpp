/*
 * Sets a process environment variable; a value already present, even an empty one, wins.
 */
#include "glyph_cache.h"

#include <QByteArray>
#include <QtGlobal>

namespace ui::detail {

void cache_large_glyphs() {
    constexpr const char* variable = "QT_MAX_CACHED_GLYPH_SIZE";
    if (!qEnvironmentVariableIsSet(variable))
        qputenv(variable, QByteArray::number(largest_cached_glyph));
}

} // namespace ui::detail
