#include "map_view.h"

#include "core/session.h"

#include <QVBoxLayout>
#include <QWebEngineView>

namespace qx::orderdesk {

TfrmMapView::TfrmMapView(DeploymentSettings settings, QWidget *owner)
    : ReusableWindow(owner)
    , m_settings(std::move(settings))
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
    Chromium1->load(mapPageUrl(m_settings, GT_USERIF.MapX, GT_USERIF.MapY));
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
