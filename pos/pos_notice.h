#pragma once
// What the point of sale's controllers tell the person and what they ask:
// the client's notice and confirmer seam (core/notice.h). Controllers report
// and ask through these; only the windows in ui/ open the boxes.
#include "core/notice.h"

#include <QString>

namespace qx::pos {

using PosNotice = qx::Notice;
using PosConfirmer = qx::Confirmer;
using NoticeSource = qx::NoticeSource;

// The person's texts when a statement failed; the driver's reason is logged.
inline const QString ReadFailedText = QStringLiteral("자료를 불러오지 못했습니다.");
inline const QString WriteFailedText = QStringLiteral("자료를 저장하지 못했습니다.");

} // namespace qx::pos
