/*
 * Shows the management web server's map page in a browser filling the window. The page is loaded
 * only in `showMapSearch`, each time from the session's coordinates at that moment. Every title
 * change becomes the caption, and titles that parse as a place are also emitted as `placePicked`.
 */
#include "map_view.h"

#include <QVBoxLayout>
#include <QWebEngineView>

namespace qx::orderdesk {

TfrmMapView::TfrmMapView(DeploymentSettings settings, const TUSER_INFO &session, QWidget *owner)
    : ReusableWindow(owner)
    , m_settings(std::move(settings))
    , m_session(session)
    , Chromium1(new QWebEngineView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Chromium1);
    resize(WindowWidth, WindowHeight);
    connect(Chromium1, &QWebEngineView::titleChanged, this, &TfrmMapView::titleChanged);
}

void TfrmMapView::showMapSearch()
{
    // The session is held by reference, so MapX and MapY are read at each call, not at
    // construction.
    Chromium1->load(mapPageUrl(m_settings, m_session.MapX, m_session.MapY));
    centreOnOwner();
    show();
    raise();
    activateWindow();
}

void TfrmMapView::titleChanged(const QString &title)
{
    setWindowTitle(title);
    if (const std::optional<MapPick> pick = parseMapTitle(title))
        emit placePicked(*pick);
}

} // namespace qx::orderdesk
