/*
 * Punctuates error texts: "Failed" becomes "Failed.", but "Failed!" stays, since '!' sorts before
 * '.'.
 */
#include "platform/ui/message_boxes.h"

namespace redeem::ui {

QString errorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QChar(u'.'))
        return message + u'.';
    return message;
}

} // namespace redeem::ui
