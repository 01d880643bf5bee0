#pragma once
#include "store/caller_id/caller_id_controller.h"

#include <QTimer>
#include <QWidget>

class QLabel;

namespace qx::store {

// `TfrmCIDPOPUP`: the full-screen violet notice of an incoming call, on top
// of every window and taking the focus back each second; any key closes it.
// With a known customer it also shows the caller card.
class TfrmCIDPOPUP : public QWidget {
    Q_OBJECT
public:
    static constexpr int RefocusMs = 1000;

    explicit TfrmCIDPOPUP(QWidget *parent = nullptr);

    // Fills the labels and shows the window.
    void showCall(const CallerPopup &popup);

    QTimer Timer1;

    // One tick of Timer1: back on top, focus taken.
    void Timer1Timer();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *lbInfo = nullptr;
    QLabel *lbCallNo = nullptr;
    QLabel *lbAddress = nullptr;
    QLabel *lbHint = nullptr;
    QLabel *lbCard = nullptr;

    void placeLabels();
};

// The caller card as the pop-up prints it.
QString callerCardText(const CallerCard &card);

} // namespace qx::store
