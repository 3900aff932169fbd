/*
 * Builds the default context by pointing it at the logger's panic notice and sending log level
 * changes to the logger.
 */
#include "gui/app/context.h"

#include "gui/logger/logging.h"
#include "gui/logger/panic_handler.h"

namespace merovane::app {

AppContext default_context() {
    AppContext context;
    context.panic_notice = &logger::background_panic_notice();
    context.apply_log_level = [](std::optional<std::string_view> level) {
        logger::set_log_level(level);
    };
    return context;
}

} // namespace merovane::app
