/*
 * Turns the exception that ended a task into a warning, rethrowing it to reach its text; a null
 * pointer or a non-std exception logs "unknown exception".
 */
#include "base/async/task.h"

#include "base/log.h"

#include <exception>
#include <string>

namespace base::detail {

void log_task_exception(std::exception_ptr error) {
    std::string what = "unknown exception";
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    base::warn("base::async", "a task ended with an exception", base::field("error", what));
}

} // namespace base::detail
