/*
 * Compares boxed update messages by the payload each box holds, so two boxes made separately count
 * as equal when their payloads do.
 */
#include "gui/vocabulary/message.h"

#include "gui/app/self_update_messages.h"

namespace merovane::app {

bool operator==(const BoxedMessage<UpdateCheckFinished>& a,
                const BoxedMessage<UpdateCheckFinished>& b) {
    return *a == *b;
}
bool operator==(const BoxedMessage<UpdateDownload>& a, const BoxedMessage<UpdateDownload>& b) {
    return *a == *b;
}
bool operator==(const BoxedMessage<UpdateStaged>& a, const BoxedMessage<UpdateStaged>& b) {
    return *a == *b;
}
bool operator==(const BoxedMessage<UpdateDialogInput>& a,
                const BoxedMessage<UpdateDialogInput>& b) {
    return *a == *b;
}

} // namespace merovane::app
