#pragma once
#include "core/session.h"
#include "core/settings.h"

#include <QString>
#include <QUrl>

namespace qx::store {

// The management web server's pages that the store program shows.
enum class StorePage { Notice, StoreSettlement, ChargeAndFees, SalesManagement };

struct PageLink {
    QString caption; // the web window's caption
    QUrl url;
};

// Base address "http://host:port" of the management web server from the
// deployment settings.
QString managementServerBase(const DeploymentSettings &settings);

// The page for the logged-in store (its IDs in the query). Query values are
// percent-encoded, so an ID cannot add keys of its own.
PageLink storePage(StorePage page, const TUSER_INFO &user, const QString &base);

// The agency's load-state file, posted to with an empty form.
QUrl delayCheckUrl(const QString &agencyId, const QString &base);

} // namespace qx::store
