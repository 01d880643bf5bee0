#pragma once
#include <QString>

namespace qx::mw {

// Error codes this server answers with; database failures carry the
// database layer's own codes ("9001" refused text, "9002" database error,
// "9003" time limit, "9004" answer limit), so these stay apart from them.
namespace ServiceError {
inline const QString Ok = QStringLiteral("0000");
inline const QString BadFrame = QStringLiteral("8001");
inline const QString NotXml = QStringLiteral("8002");
inline const QString UnknownTemplate = QStringLiteral("8003");
inline const QString NoQuery = QStringLiteral("8004");
inline const QString AnswerTooLarge = QStringLiteral("8005");
inline const QString DatabaseError = QStringLiteral("8006"); // the database gave no code
inline const QString OutOfMemory = QStringLiteral("8007");
// Logins: too many failed passwords lately (the text says in how many
// seconds to try again), or too many logins waiting for a check.
inline const QString LoginThrottled = QStringLiteral("8008");
inline const QString LoginBusy = QStringLiteral("8009");
inline const QString LoginThrottledText = QStringLiteral("로그인에 여러 번 실패했습니다. %1초 후에 다시 시도하세요.");
inline const QString LoginBusyText = QStringLiteral("로그인 요청이 많습니다. 잠시 후 다시 시도하세요.");
// What a desk is told of a database failure; the database's own text, which
// may quote the statement, stays in the server's log.
inline const QString DatabaseErrorText = QStringLiteral("데이터베이스 오류로 요청을 처리하지 못했습니다.");
inline const QString UntranslatableText = QStringLiteral("데이터베이스가 처리할 수 없는 요청입니다.");
} // namespace ServiceError

// Refusals of the statement firewall, with the message the programs show.
namespace FirewallError {
inline const QString NotAllowed = QStringLiteral("8101");     // shape not on the allow-list
inline const QString NeverRuns = QStringLiteral("8102");      // DDL, ATTACH, PRAGMA, file functions ...
inline const QString LoginRequired = QStringLiteral("8103");  // no valid session token
inline const QString OutsideCircle = QStringLiteral("8104");  // names another store's or agency's data
inline const QString CircleUnknown = QStringLiteral("8105");  // the session's circle could not be read
inline const QString RoleRefused = QStringLiteral("8106");    // a statement another role sends
inline const QString NotAllowedText = QStringLiteral("허용되지 않은 요청입니다. 프로그램을 최신 버전으로 업데이트하세요.");
inline const QString NeverRunsText = QStringLiteral("실행할 수 없는 명령입니다.");
inline const QString LoginRequiredText = QStringLiteral("로그인 정보가 없거나 만료되었습니다. 프로그램을 다시 실행하세요.");
inline const QString OutsideCircleText = QStringLiteral("다른 업체의 정보는 조회하거나 변경할 수 없습니다.");
inline const QString CircleUnknownText = QStringLiteral("사용자 정보를 확인할 수 없습니다. 잠시 후 다시 시도하세요.");
inline const QString RoleRefusedText = QStringLiteral("이 계정으로는 사용할 수 없는 요청입니다.");
} // namespace FirewallError

} // namespace qx::mw
