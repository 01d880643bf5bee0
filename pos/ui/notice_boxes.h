#pragma once
// The boxes behind the point of sale's notices and questions: the client's
// own (presentNotice, BoxConfirmer).
#include "core/ui/notice_boxes.h"
#include "pos/pos_notice.h"
