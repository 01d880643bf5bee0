#pragma once
#include "core/settings.h"
#include "orderdesk/web_pages.h"

#include "orderdesk/ui/reusable_window.h"

class QWebEngineView;

namespace qx::orderdesk {

// The address finder `TfrmDaumZipcode` ("주소찾기"): the postcode page,
// loaded once at creation and kept loaded. A picked address is reported
// through `addressPicked` and the window hides itself; created hidden once and reused.
class TfrmDaumZipcode : public ReusableWindow {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 653;
    static constexpr int ClientHeight = 509;

    explicit TfrmDaumZipcode(const DeploymentSettings &settings, QWidget *owner = nullptr);

    QWebEngineView *browser() const { return WebBrowser1; }

    // WebBrowser1TitleChange.
    void titleChanged(const QString &title);

signals:
    void addressPicked(const qx::orderdesk::AddressPick &pick);

private:
    QWebEngineView *WebBrowser1;
};

} // namespace qx::orderdesk
