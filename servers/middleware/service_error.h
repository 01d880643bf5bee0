#pragma once
#include <QString>

namespace qx::mw {

// Error codes this server answers with; database failures carry the
// database layer's own codes ("9001", "9002"), so these stay apart from them.
namespace ServiceError {
inline const QString Ok = QStringLiteral("0000");
inline const QString BadFrame = QStringLiteral("8001");
inline const QString NotXml = QStringLiteral("8002");
inline const QString UnknownTemplate = QStringLiteral("8003");
inline const QString NoQuery = QStringLiteral("8004");
inline const QString AnswerTooLarge = QStringLiteral("8005");
inline const QString DatabaseError = QStringLiteral("8006"); // the database gave no code
} // namespace ServiceError

} // namespace qx::mw
