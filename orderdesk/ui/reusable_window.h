#pragma once
#include <QPoint>
#include <optional>
#include <QWidget>

namespace qx::orderdesk {

// A window created hidden once and reused: the user's close only hides it;
// `closeForGood` (at shutdown) closes and frees it.
class ReusableWindow : public QWidget {
    Q_OBJECT
public:
    explicit ReusableWindow(QWidget *owner, Qt::WindowFlags flags = Qt::Window);

    void closeForGood();
    // Shows the window centred on its owner the first time, and afterwards
    // where the user last left it.
    void showPlaced();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Centres the window on its owner's window, when it has one, kept whole
    // on the owner's screen.
    void centreOnOwner();
    void keepOnOwnersScreen();
    // Runs on every close, the hiding ones included.
    virtual void closed() {}

    void hideEvent(QHideEvent *event) override;

private:
    bool m_closingForGood = false; // the form's Tag 1
    std::optional<QPoint> m_lastPosition;
};

} // namespace qx::orderdesk
