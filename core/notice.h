#pragma once
// What the client's controllers tell the person and what they ask.
// Controllers report and ask through these; only the windows in ui/ and the
// mains open the boxes.
#include "core/answer.h"
#include "core/message_box.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

namespace qx {

struct Notice {
    MessageKind kind = MessageKind::Information;
    QString text;  // what the person reads
    QString cause; // the driver's or server's reason behind a failure; empty otherwise
    bool operator==(const Notice &) const = default;
};

// What the person reads when a read of the server failed: a refusal shows
// the server's error text as an error; no answer or an unreadable one says
// nothing (the screen keeps what it had).
std::optional<Notice> readNotice(const AnswerState &answer);
// The same for a statement sent to be run: an unreadable answer also says
// that it failed.
std::optional<Notice> statementNotice(const AnswerState &outcome);
inline const QString StatementFailedText = QStringLiteral("실패했습니다.");

// Asks before a controller goes on; true when the person answered OK.
// `kind` is Question or Warning, as the box shows it.
class Confirmer {
public:
    virtual ~Confirmer() = default;
    virtual bool confirm(MessageKind kind, const QString &question) = 0;
};

// A controller that reports through `notice`.
class NoticeSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void notice(const qx::Notice &notice);

protected:
    void tell(const QString &text, MessageKind kind = MessageKind::Information);
    // Something failed: `cause` goes to the log under `where`, the person
    // reads `text`.
    void failed(const QString &where, const QString &cause, const QString &text);
    // Tells `notice` when there is one.
    void report(const std::optional<Notice> &notice);
    // Tell what a failed read or statement means to the person (readNotice,
    // statementNotice); true when it succeeded.
    bool reportRead(const AnswerState &answer);
    bool reportStatement(const AnswerState &outcome);
};

} // namespace qx

Q_DECLARE_METATYPE(qx::Notice)
