#pragma once
#include "http_session.h"
#include "manifest_trust.h"
#include "update_manifest.h"

#include <QObject>
#include <QTimer>

#include <optional>

class QNetworkAccessManager;

namespace qx {
class ProgramStarter;
}

namespace qx::updater {

class UpdaterView;
class InstanceLock;
class ComponentRegistrar;
class Pauser;

// What the update run talks to; each is a seam with a real implementation.
struct UpdaterParts {
    UpdaterView &view;
    ProgramStarter &starter;
    InstanceLock &lock;
    ComponentRegistrar &registrar;
    Pauser &pauser;
    QNetworkAccessManager &network;
};

// Texts the user sees.
inline const QString AlreadyRunningText = QStringLiteral("이미 프로그램이 실행중입니다.\r\n");
inline const QString CheckVersionText = QStringLiteral("Check Version...");
inline const QString NotConnectionText = QStringLiteral("Not Connection Err.");
inline const QString StartingAgencyText = QStringLiteral("QX ADM Update...");
inline const QString OpenUrlFailureText = QStringLiteral("Failure during InternetOpenUrl ");
inline const QString WorkFileName = QStringLiteral("DNTemp.ems");
// A manifest that would take the program back, or that is past its expiry,
// is not acted on; the installed program starts as it is.
inline const QString OlderManifestText = QStringLiteral(
    "서버의 업데이트(릴리스 %1)가 설치된 릴리스 %2보다 오래되었습니다. 설치된 프로그램을 그대로 실행합니다. 관리자에게 문의하세요.");
inline const QString ExpiredManifestText = QStringLiteral(
    "서버의 업데이트 정보가 %1에 만료되었습니다. 설치된 프로그램을 그대로 실행합니다. 관리자에게 문의하세요.");
inline const QString UndatedManifestText = QStringLiteral(
    "서버의 업데이트 정보에 릴리스 번호와 유효기간이 없습니다. 설치된 프로그램을 그대로 실행합니다. 관리자에게 문의하세요.");

// Brings the agency program's files up to date from the manifest and then
// starts the agency program. Only a manifest signed with the trusted key is
// acted on (an unsigned one only where the settings allow it), and a file is
// only ever replaced by a download that arrived complete, within the size
// bound, and matches the digest the signed manifest gives for it.
class UpdaterController : public QObject {
    Q_OBJECT
public:
    static constexpr int ExecuteDelayMs = 500;
    static constexpr int TimeSetDelayMs = 500;
    static constexpr int CloseDelayMs = 100;

    // `programDirectory` ends with "/", `baseUrl` is the server's UpdatePath.
    UpdaterController(QString programDirectory, QString baseUrl, UpdaterParts parts, ManifestTrust trust,
                      QObject *parent = nullptr);

    // Program start: when another updater holds the lock, tells the user and
    // returns false (the caller ends); otherwise runs the update.
    bool start();
    // Reads the manifest, downloads what changed and arms tmExecute.
    void runUpdate();
    // tmExecute fired: starts the agency program and ends the updater.
    void tmExecuteTimer();

    const QTimer &tmExecute() const { return m_tmExecute; }

private:
    std::optional<QByteArray> fetchManifest();
    std::optional<QByteArray> fetchSignature();
    // False when an error ended the run of the entries.
    bool updateFiles(const QByteArray &manifestXml);
    bool isFresh(const UpdateManifest &manifest);
    bool refuseManifest(const QString &message, const QString &reason);
    bool processEntry(const TUpdateInfos &entry, ManifestVerdict verdict);
    bool download(const TUpdateInfos &entry);
    bool acceptTransfer(const HttpSession::Transfer &transfer, std::optional<qint64> announced, const TUpdateInfos &entry,
                        const QString &workPath);

    QString m_programDirectory;
    QString m_baseUrl;
    UpdaterParts m_parts;
    ManifestTrust m_trust;
    HttpSession m_http;
    QTimer m_tmExecute;
};

} // namespace qx::updater
