#include "core/ui/notice_boxes.h"

namespace qx {

namespace {

// The one-letter message code that opens a box of `kind`.
QString codeOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Question:
        return QStringLiteral("Q");
    case MessageKind::Warning:
        return QStringLiteral("W");
    case MessageKind::Error:
        return QStringLiteral("E");
    case MessageKind::Information:
        break;
    }
    return QStringLiteral("I");
}

} // namespace

void presentNotice(const Notice &notice)
{
    GMessagebox(notice.text, codeOf(notice.kind));
}

bool BoxConfirmer::confirm(MessageKind kind, const QString &question)
{
    return GMessagebox(question, codeOf(kind)) == mrOk;
}

} // namespace qx
