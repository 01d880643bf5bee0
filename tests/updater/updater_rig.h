#pragma once
#include "fake_update_server.h"
#include "tests/support/recording_seams.h"

#include "updater/component_registrar.h"
#include "updater/instance_lock.h"
#include "updater/pauser.h"
#include "core/program_starter.h"
#include "updater/updater_controller.h"
#include "updater/updater_view.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// Records what the update run shows instead of showing it.
class RecordingView : public qx::updater::UpdaterView {
public:
    QStringList statuses;
    QList<int> widths;
    QStringList messages;
    QStringList alreadyRunning;
    bool waitLineShown = false;
    bool windowShown = false;
    bool closed = false;
    int busyDepth = 0;

    void setStatus(const QString &text) override { statuses << text; }
    void setProgressWidth(int pixels) override { widths << pixels; }
    void showWaitLine() override { waitLineShown = true; }
    void showWindow() override { windowShown = true; }
    void setBusyCursor(bool busy) override { busyDepth += busy ? 1 : -1; }
    void showMessage(const QString &text) override { messages << text; }
    void showAlreadyRunning(const QString &text) override { alreadyRunning << text; }
    void closeUpdater() override { closed = true; }
};

class RecordingRegistrar : public qx::updater::ComponentRegistrar {
public:
    QStringList registered;
    void registerComponent(const QString &full_path) override { registered << full_path; }
};

class RecordingPauser : public qx::updater::Pauser {
public:
    QList<int> pauses;
    void pause(int ms) override { pauses << ms; }
};

// One manifest entry as the server writes it.
struct ManifestEntry {
    QString src;
    QString dest;
    QString time;
    QString sha256 = {}; // left out of the entry when empty
};

// What a signed manifest says of itself; nothing for an old manifest.
struct ManifestStamp {
    qint64 release = 1;
    QString expires = QStringLiteral("2100-01-01T00:00:00Z");
};

// filecnt defaults to the number of entries.
QByteArray manifestXml(const QList<ManifestEntry> &entries, int filecnt = -1,
                       const std::optional<ManifestStamp> &stamp = ManifestStamp());
QString sha256Of(const QByteArray &data);

// A program directory inside a scratch root (so that escapes can be seen),
// the fake server, the recording doubles and the log of the run.
class UpdaterRig {
public:
    UpdaterRig();

    QString root() const { return m_root.path() + QLatin1Char('/'); }
    QString programDirectory() const { return root() + QStringLiteral("app/"); }
    QString path(const QString &name) const { return programDirectory() + name; }

    // Writes a file in the program directory with the given last-write time.
    void writeFile(const QString &name, const QByteArray &content, const QDateTime &time);
    QByteArray readFile(const QString &name) const;
    QString fileTime(const QString &name) const; // "yyyy-MM-dd hh:mm:ss", empty when missing
    QString logText() const;

    qx::updater::UpdaterController &controller(qx::updater::UpdaterView &view, qx::updater::InstanceLock &lock);
    qx::updater::UpdaterController &controller() { return controller(view, freeLock); }
    // Runs the update with the manifest served as QXADM.xml on a new controller.
    qx::updater::UpdaterController &run(const QByteArray &manifest);

    FakeUpdateServer server;
    RecordingView view;
    RecordingStarter starter;
    RecordingRegistrar registrar;
    RecordingPauser pauser;
    QString baseUrl;
    // Old unsigned manifests allowed, as the settings may say: the run's
    // other rules are tested with them; signed runs set a key and clear this.
    qx::updater::ManifestTrust trust{{}, true};

    class FreeLock : public qx::updater::InstanceLock {
    public:
        bool tryAcquire() override { return true; }
    } freeLock;

private:
    QTemporaryDir m_root;
    QNetworkAccessManager m_network;
    std::vector<std::unique_ptr<qx::updater::UpdaterController>> m_controllers;
};
