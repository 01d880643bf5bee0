/*
 * Runs one update from start to finish and then launches the agency program. Once it holds the
 * instance lock, start() runs the whole update synchronously. Each network wait and pause spins
 * its own event loop, so the window stays live before the application loop begins. The manifest is
 * fetched, its signature checked, and it is parsed and tested for freshness. Each entry is then
 * downloaded into a work file, verified, renamed into place and stamped with its manifest time,
 * and runUpdate ends by starting the timer whose handler starts the agency program and closes the
 * updater.
 */
#include "updater_controller.h"
#include "component_registrar.h"
#include "executable_names.h"
#include "instance_lock.h"
#include "pauser.h"
#include "core/program_starter.h"
#include "update_rules.h"
#include "updater_view.h"

#include "core/log.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace qx::updater {

namespace {

void logLine(const QString &routine, const QString &text)
{
    Log(QStringLiteral("[%1] %2").arg(routine, text));
}

// Sets the busy cursor for its lifetime; copying is deleted so that each set is undone exactly
// once, on every return path of download().
class BusyCursor {
public:
    explicit BusyCursor(UpdaterView &view) : m_view(view) { m_view.setBusyCursor(true); }
    ~BusyCursor() { m_view.setBusyCursor(false); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    UpdaterView &m_view;
};

// Lower-case hex of the whole file, or empty when it cannot be read; an empty digest never equals
// a non-empty manifest digest.
QByteArray sha256Hex(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result().toHex();
}

// Replaces the target in one step, so that it is never missing or partial.
bool replaceFile(const QString &source, const QString &target, QString &error)
{
    std::error_code code;
    // std::filesystem::rename overwrites an existing target, and UTF-16 paths carry non-ASCII
    // names through.
    std::filesystem::rename(std::filesystem::path(source.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), code);
    error = QString::fromStdString(code.message());
    return !code;
}

// A fresh work file has default permissions: it takes over those of the file
// it replaces, and a new program file must be executable to be started.
void takeOverPermissions(QFile &work, const TUpdateInfos &entry)
{
    const QFileInfo target(entry.full_path);
    if (target.exists())
        work.setPermissions(target.permissions());
    else if (isProgramFile(entry.dest_path))
        work.setPermissions(work.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup
                            | QFileDevice::ExeOther);
}

bool setLastWriteTime(const TUpdateInfos &entry)
{
    QFile file(entry.full_path);
    // QFile needs an open handle to set the time. The time is parsed as local time, the same zone
    // isUpToDate formats in, so the next run sees the file as current.
    return file.open(QIODevice::ReadOnly)
        && file.setFileTime(QDateTime::fromString(entry.file_time, FileTimeFormat), QFileDevice::FileModificationTime);
}

} // namespace

UpdaterController::UpdaterController(QString programDirectory, QString baseUrl, UpdaterParts parts, ManifestTrust trust,
                                     QObject *parent)
    : QObject(parent)
    , m_programDirectory(std::move(programDirectory))
    , m_baseUrl(std::move(baseUrl))
    , m_parts(parts)
    , m_trust(std::move(trust))
    , m_http(parts.network)
{
    m_tmExecute.setObjectName(QStringLiteral("tmExecute"));
    m_tmExecute.setInterval(ExecuteDelayMs);
    connect(&m_tmExecute, &QTimer::timeout, this, &UpdaterController::tmExecuteTimer);
}

bool UpdaterController::start()
{
    // On failure main() returns without entering the event loop, so nothing else runs.
    if (!m_parts.lock.tryAcquire()) {
        m_parts.view.showAlreadyRunning(AlreadyRunningText);
        return false;
    }
    // Runs to completion here, before the application event loop starts.
    runUpdate();
    return true;
}

void UpdaterController::runUpdate()
{
    m_parts.view.setStatus(CheckVersionText);
    const std::optional<QByteArray> manifest = fetchManifest();
    if (!manifest) {
        m_parts.view.setStatus(NotConnectionText);
    } else if (updateFiles(*manifest)) {
        m_parts.view.setStatus(StartingAgencyText);
        m_parts.view.showWaitLine();
    }
    // Shown in every case, and the timer starts the agency program even after a failed update.
    m_parts.view.showWindow();
    m_tmExecute.start();
}

std::optional<QByteArray> UpdaterController::fetchManifest()
{
    const QUrl url(m_baseUrl + ManifestName);
    // Two attempts, each with a fresh buffer, so a partial first answer is not kept.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        QBuffer answer;
        answer.open(QIODevice::WriteOnly);
        const HttpSession::Transfer transfer = m_http.get(url, answer, {}, MaxManifestBytes);
        // Only a complete answer counts; a cut-short or oversized one is retried just like a
        // refused one.
        if (transfer.outcome == HttpSession::Outcome::Complete)
            return answer.data();
        logLine(QStringLiteral("Updater.Manifest"),
                QStringLiteral("%1, try %2: %3").arg(url.toString()).arg(attempt).arg(transfer.error));
    }
    return std::nullopt;
}

// Nothing when the server has no signature for the manifest.
std::optional<QByteArray> UpdaterController::fetchSignature()
{
    QBuffer answer;
    answer.open(QIODevice::WriteOnly);
    const HttpSession::Transfer transfer = m_http.get(QUrl(m_baseUrl + ManifestName + SignatureSuffix), answer, {},
                                                      MaxSignatureBytes);
    // Only an answer that never opened means there is no signature; a cut-short one is still
    // returned and goes to the check.
    if (transfer.outcome == HttpSession::Outcome::NotOpened)
        return std::nullopt;
    return answer.data();
}

bool UpdaterController::updateFiles(const QByteArray &manifestXml)
{
    // An empty manifest updates nothing and counts as success.
    if (manifestXml.isEmpty())
        return true;
    // Verified before parsing, on the exact bytes downloaded.
    const ManifestVerdict verdict = checkManifest(manifestXml, fetchSignature(), m_trust);
    if (verdict == ManifestVerdict::Refused) {
        logLine(QStringLiteral("Updater.Manifest"), QStringLiteral("refused: no valid signature by the trusted key"));
        return false;
    }
    const UpdateManifest manifest = parseManifest(manifestXml, m_baseUrl, m_programDirectory);
    if (!isFresh(manifest))
        return false;
    // Entries are applied in order; a false from processEntry stops the run and leaves the earlier
    // entries in place.
    for (const TUpdateInfos &entry : manifest.entries)
        if (!processEntry(entry, verdict))
            return false;
    // A read error still fails the run after the entries before it were applied, and the release
    // is then not recorded.
    if (!manifest.error.isEmpty()) {
        logLine(QStringLiteral("Updater.Manifest"), manifest.error);
        return false;
    }
    // Recorded only after every entry went through; a failure to record is logged, but the update
    // still counts as done.
    if (manifest.release && !recordInstalledRelease(m_programDirectory, *manifest.release))
        logLine(QStringLiteral("Updater.Manifest"), QStringLiteral("cannot record release %1 in %2")
                                                        .arg(*manifest.release).arg(m_programDirectory + InstalledReleaseFile));
    return true;
}

bool UpdaterController::isFresh(const UpdateManifest &manifest)
{
    const qint64 installed = installedRelease(m_programDirectory);
    switch (freshnessOf(manifest, installed, QDateTime::currentDateTimeUtc())) {
    case Freshness::Current:
        return true;
    case Freshness::Undated:
        // Undated manifests pass only with AllowUnsigned, even when they are signed.
        return m_trust.allowUnsigned
            || refuseManifest(UndatedManifestText, QStringLiteral("refused: no release number or expiry"));
    case Freshness::Expired:
        // The user sees the expiry in local time to the minute; the log gets the ISO text.
        return refuseManifest(ExpiredManifestText.arg(manifest.expires.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"))),
                              QStringLiteral("refused: expired at %1").arg(manifest.expires.toString(Qt::ISODate)));
    case Freshness::Older:
        return refuseManifest(OlderManifestText.arg(*manifest.release).arg(installed),
                              QStringLiteral("refused: release %1 is older than the installed %2").arg(*manifest.release).arg(installed));
    }
    return false;
}

// The installed files stay as they are; always false.
bool UpdaterController::refuseManifest(const QString &message, const QString &reason)
{
    logLine(QStringLiteral("Updater.Manifest"), reason);
    m_parts.view.showMessage(message);
    return false;
}

bool UpdaterController::processEntry(const TUpdateInfos &entry, ManifestVerdict verdict)
{
    // Returning true skips this entry and carries on with the next; only a failure to set the file
    // time returns false.
    if (!entry.isInsideProgramDirectory()) {
        logLine(QStringLiteral("Updater.Entry"),
                QStringLiteral("\"%1\" refused: it leads out of the program directory").arg(entry.dest_path));
        return true;
    }
    // A signed manifest vouches for a file only through its digest.
    if (verdict == ManifestVerdict::Signed && entry.sha256.isEmpty()) {
        logLine(QStringLiteral("Updater.Entry"), QStringLiteral("\"%1\" refused: the signed manifest gives no SHA-256")
                                                     .arg(entry.dest_path));
        return true;
    }
    // A file whose time already matches the manifest is left alone, with no download.
    if (isUpToDate(comparisonPath(entry, m_programDirectory), entry.file_time))
        return true;
    m_parts.view.setStatus(QStringLiteral("[%1] Downing...").arg(QFileInfo(entry.full_path).fileName()));
    m_parts.view.showWindow();
    // A failed download has already been logged or reported; the old file stays and the run goes
    // on.
    if (!download(entry))
        return true;
    m_parts.pauser.pause(TimeSetDelayMs);
    // Without the manifest time the file would never look up to date and would be downloaded again
    // on every run.
    if (!setLastWriteTime(entry)) {
        logLine(QStringLiteral("Updater.Entry"), QStringLiteral("cannot set the time of %1").arg(entry.full_path));
        return false;
    }
    if (needsRegistration(entry.full_path))
        m_parts.registrar.registerComponent(entry.full_path);
    return true;
}

bool UpdaterController::download(const TUpdateInfos &entry)
{
    const BusyCursor busy(m_parts.view);
    // Creates any missing directories of the destination so that the rename into place can
    // succeed.
    QDir().mkpath(QFileInfo(entry.full_path).absolutePath());
    // One work file, reused for every entry and truncated on open.
    const QString workPath = m_programDirectory + WorkFileName;
    QFile work(workPath);
    // Unbuffered, so that a failing write shows at once and not at close.
    if (!work.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        logLine(QStringLiteral("Updater.Download"), QStringLiteral("cannot create %1: %2").arg(workPath, work.errorString()));
        return false;
    }
    const QUrl url(entry.src_path);
    // The HEAD length sizes the progress bar and is later compared with the bytes received.
    const std::optional<qint64> total = m_http.announcedLength(url);
    const HttpSession::Transfer transfer = m_http.get(
        url, work, [&](qint64 received) { m_parts.view.setProgressWidth(progressWidth(received, total)); },
        m_trust.maxFileBytes);
    // Permissions are set while the work file is still open, before it is renamed over the target.
    takeOverPermissions(work, entry);
    work.close();

    QString replaceError;
    const bool accepted = acceptTransfer(transfer, total, entry, workPath);
    // Replaced only when the transfer was accepted; a rejected or unrenamable work file is
    // deleted, and the target stays untouched.
    const bool replaced = accepted && replaceFile(workPath, entry.full_path, replaceError);
    if (accepted && !replaced)
        logLine(QStringLiteral("Updater.Download"), QStringLiteral("cannot replace %1: %2").arg(entry.full_path, replaceError));
    if (!replaced)
        QFile::remove(workPath);
    m_parts.view.setProgressWidth(0);
    return replaced;
}

bool UpdaterController::acceptTransfer(const HttpSession::Transfer &transfer, std::optional<qint64> announced,
                                       const TUpdateInfos &entry, const QString &workPath)
{
    const QString routine = QStringLiteral("Updater.Download");
    // Only a failure to open shows a message to the user; the other rejections are only logged.
    if (transfer.outcome == HttpSession::Outcome::NotOpened) {
        logLine(routine, QStringLiteral("%1: %2").arg(entry.src_path, transfer.error));
        m_parts.view.showMessage(OpenUrlFailureText);
        return false;
    }
    QString shortfall;
    // With HEAD announcing 10000 bytes and the GET ending at 8192, the shortfall reads "8192 of
    // 10000 bytes"; without an announced length this check is skipped.
    if (transfer.outcome == HttpSession::Outcome::CutShort)
        shortfall = transfer.error;
    else if (announced && *announced != transfer.received)
        shortfall = QStringLiteral("%1 of %2 bytes").arg(transfer.received).arg(*announced);
    if (!shortfall.isEmpty()) {
        logLine(routine, QStringLiteral("%1 cut short (%2); %3 kept as it was").arg(entry.src_path, shortfall, entry.full_path));
        return false;
    }
    // No digest means no check; for a signed manifest this point is reached only with a digest,
    // because processEntry skips entries without one.
    if (entry.sha256.isEmpty())
        return true;
    const QByteArray digest = sha256Hex(workPath);
    // Case-insensitive, so an upper-case manifest digest matches the lower-case hex computed here.
    if (QString::fromLatin1(digest).compare(entry.sha256, Qt::CaseInsensitive) == 0)
        return true;
    logLine(routine, QStringLiteral("%1 discarded: SHA-256 %2, manifest says %3; %4 kept as it was")
                         .arg(entry.src_path, QString::fromLatin1(digest), entry.sha256, entry.full_path));
    return false;
}

void UpdaterController::tmExecuteTimer()
{
    // Stopped first so that the handler runs only once.
    m_tmExecute.stop();
    const QString program = m_programDirectory + platformFileName(AgencyProgramFile);
    // A start failure is only logged; the updater closes either way.
    if (!m_parts.starter.start(program, {}, m_programDirectory))
        logLine(QStringLiteral("Updater.Execute"), QStringLiteral("cannot start %1").arg(program));
    // Waits CloseDelayMs with events still running, then closes, which also quits the application.
    m_parts.pauser.pause(CloseDelayMs);
    m_parts.view.closeUpdater();
}

} // namespace qx::updater
