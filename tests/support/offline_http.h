#pragma once
// A web getter with no network: every request fails as when the shop is
// offline, so address look-ups answer nothing.
#include "orderdesk/geocoding.h"

class OfflineHttp : public qx::orderdesk::HttpGetter {
public:
    QByteArray get(const QUrl &, QString *error) override
    {
        *error = QStringLiteral("offline");
        return {};
    }
};
