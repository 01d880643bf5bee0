/*
 * Wraps a browser in a reusable window of fixed client size. `openWebWindow` creates a new window
 * on each call and loads the page into it, so pages opened that way never share a window.
 */
#include "web_window.h"

#include <QVBoxLayout>
#include <QWebEngineView>

namespace qx {

TfrmWeb::TfrmWeb(QWidget *owner)
    : ReusableWindow(owner)
    , m_browser(new QWebEngineView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(ClientWidth, ClientHeight);
}

void TfrmWeb::openPage(const QString &caption, const QUrl &url)
{
    setWindowTitle(caption);
    // The address is set on every openPage, so reopening an existing window loads the page again.
    m_browser->setUrl(url);
    centreOnOwner();
    show();
    raise();
    activateWindow();
}

TfrmWeb *openWebWindow(QWidget *owner, const QString &caption, const QUrl &url)
{
    auto *window = new TfrmWeb(owner);
    window->openPage(caption, url);
    return window;
}

} // namespace qx
