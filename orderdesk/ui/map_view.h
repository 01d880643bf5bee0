#pragma once
#include "core/session.h"
#include "core/settings.h"
#include "orderdesk/web_pages.h"

#include "orderdesk/ui/reusable_window.h"

class QWebEngineView;

namespace qx::orderdesk {

// The map search window `TfrmMapView`: the management web server's map page
// around the store, 1024 x 768, centred on its owner. The caption follows
// the page title; a title that names a place reports it through
// `placePicked`, and the window stays open. Created hidden once and reused.
class TfrmMapView : public ReusableWindow {
    Q_OBJECT
public:
    static constexpr int WindowWidth = 1024;
    static constexpr int WindowHeight = 768;

    TfrmMapView(DeploymentSettings settings, const TUSER_INFO &session, QWidget *owner = nullptr);

    // Loads the map page afresh around the store's coordinates (`MapX`,
    // `MapY` of the session, known only after the login) and shows it.
    void showMapSearch();
    QWebEngineView *browser() const { return Chromium1; }

    // Chromium1TitleChange.
    void titleChanged(const QString &title);

signals:
    void placePicked(const qx::orderdesk::MapPick &pick);

private:
    DeploymentSettings m_settings;
    const TUSER_INFO &m_session;
    QWebEngineView *Chromium1;
};

} // namespace qx::orderdesk
