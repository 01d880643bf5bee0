#pragma once
#include "core/session.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace qx {

// Reference lists loaded once after the login and kept for the run. Each
// record holds index-parallel lists filled in answer order.

// The store's favourite destinations.
struct TSTMAP {
    QStringList slUid;
    QStringList slAddr;  // as shown in lists
    QStringList slType;  // short memo
    QStringList slSAddr; // full address
    QStringList slGps;   // "latitude,longitude"
    QStringList slPrice;
    QStringList slGpsLen; // km, already multiplied by the session's DisRate
    QStringList slMsg;    // filled by the order board
};
// Distance bands of the store's delivery fee, ordered by start.
struct TCHARGE {
    QStringList slDis_s;
    QStringList slDis_e;
    QStringList slPrice;
};
// The store's delivery areas.
struct TUSERMAP {
    QStringList slSido;   // province code
    QStringList slSidoNm; // province name
    QStringList slWard;
    QStringList slStreet;
};
// Address choices in the store's own province: districts after
// "선택하세요", neighbourhoods of the store's district after "전체".
struct TUSERADDR {
    QStringList slWard;
    QStringList slStreet;
};

extern TSTMAP GSL_ST_MAP;
extern TCHARGE GSL_CHARGE;
extern TUSERMAP GSL_USERMAP;
extern TUSERADDR GSL_USERADDR;
// Agency program: common codes of type "05", in code order.
// The start-up lists a screen reads, handed to it in one piece.
struct StartupLists {
    const TSTMAP &stMap;
    const TCHARGE &charge;
    const TUSERMAP &userMap;
};
// The program's own lists: GSL_ST_MAP, GSL_CHARGE, GSL_USERMAP.
StartupLists programStartupLists();

extern QStringList GSL_SECTION_NAME;
extern QStringList GSL_SECTION_CODE;

// Empties every list above (the main window frees them at shutdown).
void clearStartupLists();

struct StartupLoadHooks {
    // Called before each load with a short description, for the window's
    // detail memo.
    std::function<void(const QString &step)> progress;
    // Store program, after all loads succeeded: the main window computes the
    // waiting-call status (proc_DelayChk).
    std::function<void()> proc_DelayChk;
};

// Performs the program's loads in order from the session (GT_USERIF). A load
// without an answer leaves its lists empty and the next one follows. An
// answer that does not parse or carries an error code (shown with "ZEMKE")
// ends the sequence; the lists loaded so far are kept. Returns false in that
// case: the caller then ends with Proc_Ending(false).
bool Proc_LoginData_List(Program program, const StartupLoadHooks &hooks = {});

// The message of an abnormal end ("ZEMKI"), shown by Proc_Ending(false)
// before the window closes.
QString abnormalEndMessage(Program program);

} // namespace qx
