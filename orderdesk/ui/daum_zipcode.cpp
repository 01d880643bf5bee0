/*
 * Shows the management web server's postcode page in a browser filling the window and watches its
 * title. A title carrying a picked address is turned into an `AddressPick` and reported through
 * `addressPicked`, and the window then hides itself for its next use.
 */
#include "daum_zipcode.h"

#include <QVBoxLayout>
#include <QWebEngineView>

namespace qx::orderdesk {

TfrmDaumZipcode::TfrmDaumZipcode(const DeploymentSettings &settings, QWidget *owner)
    : ReusableWindow(owner)
    , WebBrowser1(new QWebEngineView(this))
{
    setWindowTitle(QStringLiteral("주소찾기"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WebBrowser1);
    resize(ClientWidth, ClientHeight);
    connect(WebBrowser1, &QWebEngineView::titleChanged, this, &TfrmDaumZipcode::titleChanged);
    WebBrowser1->load(postcodePageUrl(settings));
}

void TfrmDaumZipcode::titleChanged(const QString &title)
{
    // Any title that does not parse as an address is ignored, and the window stays open.
    const std::optional<AddressPick> pick = parseAddressTitle(title);
    if (!pick)
        return;
    emit addressPicked(*pick);
    hide();
}

} // namespace qx::orderdesk
