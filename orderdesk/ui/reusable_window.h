#pragma once
#include <QWidget>

namespace qx::orderdesk {

// A window created hidden once and reused: the user's close only hides it;
// `closeForGood` (at shutdown) closes and frees it.
class ReusableWindow : public QWidget {
    Q_OBJECT
public:
    explicit ReusableWindow(QWidget *owner, Qt::WindowFlags flags = Qt::Window);

    void closeForGood();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Centres the window on its owner's window, when it has one.
    void centreOnOwner();
    // Runs on every close, the hiding ones included.
    virtual void closed() {}

private:
    bool m_closingForGood = false; // the form's Tag 1
};

} // namespace qx::orderdesk
