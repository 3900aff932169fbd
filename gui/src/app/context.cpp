#include "gui/app/context.h"

#include "gui/logger/panic_handler.h"

namespace merovane::app {

AppContext default_context() {
    AppContext context;
    context.panic_notice = &logger::background_panic_notice();
    return context;
}

} // namespace merovane::app
