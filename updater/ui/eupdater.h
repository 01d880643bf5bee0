#pragma once
#include "updater/updater_view.h"

#include <QWidget>

class QFrame;
class QLabel;

namespace qx::updater {

// The updater's only window: a borderless 341 x 90 panel with the status
// line, the progress bar and the "Wait..." line. All logic is in
// UpdaterController; this only shows what it is told.
class TfrmUpdater final : public QWidget, public UpdaterView {
    Q_OBJECT
public:
    static constexpr int FormWidth = 341;
    static constexpr int FormHeight = 90;

    explicit TfrmUpdater(QWidget *parent = nullptr);

    void setStatus(const QString &text) override;
    void setProgressWidth(int pixels) override;
    void showWaitLine() override;
    void showWindow() override;
    void setBusyCursor(bool busy) override;
    void showMessage(const QString &text) override;
    void showAlreadyRunning(const QString &text) override;
    void closeUpdater() override;

private:
    QLabel *m_lblStatus;
    QFrame *m_imgSBar;
    QLabel *m_lblMsg;
};

} // namespace qx::updater
