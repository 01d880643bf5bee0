#include "session.h"

namespace qx {
TUSER_INFO GT_USERIF;
} // namespace qx
