/*
 * Fills the summary by position, so the order must match its fields; no record gives a
 * value-initialized summary.
 */
#include "gui/vocabulary/app_action.h"

namespace merovane::app::app_action {

SelfResetSummary
self_reset_summary(const std::optional<dsp_device::capability::SelfResetRecord>& record) {
    if (!record)
        return {};
    return {record->word_8, record->word_4, record->byte_1, record->kind, record->raw_kind};
}

} // namespace merovane::app::app_action
