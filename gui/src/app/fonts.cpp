/*
 * Registers the built-in font resources with Qt and returns how many loaded; one that fails is
 * logged and skipped.
 */
#include "gui/app/fonts.h"

#include "base/log.h"

#include <QFontDatabase>
#include <QString>

namespace merovane::app {

int register_fonts() {
    int registered = 0;
    for (std::string_view resource : font_resources) {
        const QString path =
            QString::fromUtf8(resource.data(), static_cast<qsizetype>(resource.size()));
        // Qt answers -1 on failure and otherwise an id counted from 0, so 0 is a success.
        if (QFontDatabase::addApplicationFont(path) < 0) {
            base::warn("merovane", "Built-in font could not be loaded",
                       base::field("resource", std::string(resource)));
            continue;
        }
        ++registered;
    }
    return registered;
}

} // namespace merovane::app
