#pragma once
#include "orderdesk/ui/reusable_window.h"

#include <QString>
#include <QUrl>

class QWebEngineView;

namespace qx {

// The plain web page window of both programs (notice, settlement and
// management pages of the management web server): one browser filling a
// 1000 x 572 client area, centred on its owner. Closing only hides it; it is
// released with its owner. Pages cannot open windows of their own.
class TfrmWeb : public orderdesk::ReusableWindow {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 1000;
    static constexpr int ClientHeight = 572;

    explicit TfrmWeb(QWidget *owner);

    // Sets the caption and the address, centres the window on its owner and
    // shows it, modeless.
    void openPage(const QString &caption, const QUrl &url);
    QWebEngineView *browser() const { return m_browser; }

private:
    QWebEngineView *m_browser;
};

// Every opening creates another window owned by `owner`.
TfrmWeb *openWebWindow(QWidget *owner, const QString &caption, const QUrl &url);

} // namespace qx
