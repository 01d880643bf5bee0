#pragma once
#include "request_executor.h"
#include "server_config.h"
#include "worker_pool.h"

namespace qx::mw {

// The database settings of the configuration, in the database layer's terms.
qx::db::DbConfig toDbConfig(const ServerConfig &config);

// Opens one CentralDb per worker thread.
ExecutorFactory centralDbFactory(const qx::db::DbConfig &config);

} // namespace qx::mw
