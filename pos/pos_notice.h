#pragma once
// What the point of sale's controllers tell the person and what they ask.
// Controllers report and ask through these; only the windows in ui/ open
// the boxes.
#include "core/message_box.h"

#include <QMetaType>
#include <QObject>
#include <QString>

namespace qx::pos {

struct PosNotice {
    MessageKind kind = MessageKind::Information;
    QString text;  // what the person reads
    QString cause; // the driver's reason behind a failed statement; empty otherwise
};

// The person's texts when a statement failed; the driver's reason is logged.
inline const QString ReadFailedText = QStringLiteral("자료를 불러오지 못했습니다.");
inline const QString WriteFailedText = QStringLiteral("자료를 저장하지 못했습니다.");

// Asks before a controller goes on; true when the person answered OK.
// `kind` is Question or Warning, as the box shows it.
class PosConfirmer {
public:
    virtual ~PosConfirmer() = default;
    virtual bool confirm(MessageKind kind, const QString &question) = 0;
};

// A controller that reports through `notice`.
class NoticeSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void notice(const qx::pos::PosNotice &notice);

protected:
    void tell(const QString &text);
    // A statement failed: the driver's reason goes to the log under `where`,
    // the person reads `text`.
    void failed(const QString &where, const QString &cause, const QString &text);
};

} // namespace qx::pos

Q_DECLARE_METATYPE(qx::pos::PosNotice)
