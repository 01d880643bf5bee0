/*
 * Builds the map search dialog as a web view filling the whole window with no margins. Each page
 * title change sets the window caption and is passed on to the controller, which reads the picked
 * place from it.
 */
#include "map_search.h"

#include "store/quick_entry/quick_entry_controller.h"

#include <QVBoxLayout>
#include <QWebEngineView>

namespace qx::store {

MapSearchDialog::MapSearchDialog(QuickEntryController &controller, DeploymentSettings settings, QWidget *parent)
    : QDialog(parent), m_controller(controller), m_settings(std::move(settings)), m_view(new QWebEngineView(this))
{
    resize(1024, 768);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_view, &QWebEngineView::titleChanged, this, [this](const QString &title) {
        setWindowTitle(title);
        m_controller.mapTitleChanged(title);
    });
}

void MapSearchDialog::showMapSearch()
{
    // The store's position is known only after the login.
    m_view->load(QuickEntryController::mapSearchUrl(m_settings));
    // Centres the dialog on the parent's top-level window; without a parent its position is left
    // as it is.
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    // Raise and activate bring a window that is already open but behind others to the front.
    show();
    raise();
    activateWindow();
}

} // namespace qx::store
