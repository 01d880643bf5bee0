/*
 * Builds the fixed-size updater window from absolutely placed child widgets and carries out the
 * view calls the controller makes. The progress bar is a plain coloured frame whose width is the
 * progress. It is drawn over a sunken track that is one pixel larger on each side.
 */
#include "eupdater.h"
#include "updater/update_rules.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>

namespace qx::updater {

namespace {
constexpr int BarLeft = 20;
constexpr int BarTop = 56;
constexpr int BarHeight = 10;
} // namespace

TfrmUpdater::TfrmUpdater(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint)
    , m_lblStatus(new QLabel(this))
    , m_imgSBar(new QFrame(this))
    , m_lblMsg(new QLabel(QStringLiteral("Wait..."), this))
{
    setObjectName(QStringLiteral("frmUpdater"));
    setWindowTitle(QStringLiteral("Runvane Update..."));
    setFixedSize(FormWidth, FormHeight);

    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::Box);
    panel->setGeometry(0, 0, FormWidth, FormHeight);
    // Lowered so the bordered panel stays behind every other child.
    panel->lower();
    auto *caption = new QLabel(QStringLiteral("업데이트를 진행합니다."), this);
    caption->setGeometry(BarLeft, 8, ProgressBarWidth, 18);

    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    m_lblStatus->setGeometry(BarLeft, 30, ProgressBarWidth, 18);

    auto *track = new QFrame(this);
    track->setFrameShape(QFrame::Panel);
    track->setFrameShadow(QFrame::Sunken);
    track->setGeometry(BarLeft - 1, BarTop - 1, ProgressBarWidth + 2, BarHeight + 2);
    m_imgSBar->setObjectName(QStringLiteral("imgSBar"));
    m_imgSBar->setStyleSheet(QStringLiteral("background-color: #2f6fd0;"));
    m_imgSBar->setGeometry(BarLeft, BarTop, 0, BarHeight);
    // The bar was created before the track, so without raise() the later track would cover it.
    m_imgSBar->raise();

    m_lblMsg->setObjectName(QStringLiteral("lblMsg"));
    m_lblMsg->setGeometry(FormWidth - 70, 70, 60, 16);
    m_lblMsg->hide();
}

void TfrmUpdater::setStatus(const QString &text)
{
    m_lblStatus->setText(text);
}

void TfrmUpdater::setProgressWidth(int pixels)
{
    // Clamped so that a width above 300 or below 0 cannot draw outside the track.
    m_imgSBar->resize(qBound(0, pixels, ProgressBarWidth), BarHeight);
}

void TfrmUpdater::showWaitLine()
{
    m_lblMsg->show();
}

void TfrmUpdater::showWindow()
{
    // Centred only when first shown; later calls, made once per downloaded entry, neither move it
    // nor show it again.
    if (isVisible())
        return;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
}

void TfrmUpdater::setBusyCursor(bool busy)
{
    // Override cursors stack, so every true must be matched by a false; the controller pairs them
    // through a scoped guard.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TfrmUpdater::showMessage(const QString &text)
{
    QMessageBox::information(this, QApplication::applicationName(), text);
}

void TfrmUpdater::showAlreadyRunning(const QString &text)
{
    // No parent: start() shows this before the window has ever been shown.
    QMessageBox::information(nullptr, QApplication::applicationName(), text, QMessageBox::Yes);
}

void TfrmUpdater::closeUpdater()
{
    close();
    // Quitting ends the application event loop that main() runs.
    QCoreApplication::quit();
}

} // namespace qx::updater
