#pragma once
#include "core/settings.h"

#include <QDialog>

class QWebEngineView;

namespace qx::store {

class QuickEntryController;

// Shows the map search page; a place picked there fills the quick entry.
class MapSearch {
public:
    virtual ~MapSearch() = default;
    // Shows the window (loading the page afresh).
    virtual void showMapSearch() = 0;
};

// The map search window of the quick entry: the management web server's map
// page, whose title reports the picked place. Created once, only hidden when
// closed.
class MapSearchDialog final : public QDialog, public MapSearch {
    Q_OBJECT
public:
    MapSearchDialog(QuickEntryController &controller, DeploymentSettings settings, QWidget *parent = nullptr);
    void showMapSearch() override;

private:
    QuickEntryController &m_controller;
    DeploymentSettings m_settings;
    QWebEngineView *m_view;
};

} // namespace qx::store
