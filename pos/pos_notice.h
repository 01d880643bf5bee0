#pragma once
// What the point of sale's controllers tell the person and what they ask.
// Controllers report and ask through these; only the windows in ui/ open
// the boxes.
#include "core/notice.h"

#include <QObject>
#include <QString>

namespace qx::pos {

class TmsDB;

using PosNotice = qx::Notice;
using PosConfirmer = qx::Confirmer;

// The person's texts when a statement failed; the driver's reason is logged.
inline const QString ReadFailedText = QStringLiteral("자료를 불러오지 못했습니다.");
inline const QString WriteFailedText = QStringLiteral("자료를 저장하지 못했습니다.");

// A controller that reports through `notice`.
class NoticeSource : public qx::NoticeSource {
    Q_OBJECT
public:
    using qx::NoticeSource::NoticeSource;

protected:
    using qx::NoticeSource::failed;
    // A statement of `db` failed: its reason goes to the log under `where`,
    // the person reads `text`.
    void failed(const TmsDB &db, const QString &where, const QString &text);
};

} // namespace qx::pos
