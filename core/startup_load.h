#pragma once
#include "core/notice.h"
#include "core/session.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qx {

class Requests;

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

// Agency program: a common code of type "05".
struct SectionCode {
    QString name;
    QString code;
};

// The lists the start-up load fills, kept for the run (the legacy GSL_*).
struct StartupLists {
    TSTMAP stMap;
    TCHARGE charge;
    TUSERMAP userMap;
    TUSERADDR userAddr;
    QList<SectionCode> sections; // in code order
};

struct StartupLoadHooks {
    // Called before each load with a short description, for the window's
    // detail memo.
    std::function<void(const QString &step)> progress;
    // Store program, after all loads succeeded: the main window computes the
    // waiting-call status (proc_DelayChk).
    std::function<void()> proc_DelayChk;
};

// What a start-up load brought: the lists, also those loaded before it
// ended early, whether it went to its end and, when a server error ended
// it, what the person is told before the abnormal end.
struct StartupLoad {
    StartupLists lists;
    bool completed = false;
    std::optional<Notice> failure;
};

// Performs the program's loads in order for the session's user. A load
// without an answer leaves its lists empty and the next one follows. An
// answer that does not parse or carries an error code (its error text in
// `failure`) ends the sequence, not completed: the caller then ends with
// Proc_Ending(false).
StartupLoad loadStartupLists(Program program, Requests &requests, const TUSER_INFO &user,
                             const StartupLoadHooks &hooks = {});

// One program's start-up load as its window runs it: where it loads from and
// where the lists go.
struct StartupLoadJob {
    Program program;
    Requests &requests;
    const TUSER_INFO &user;
    StartupLists &lists;
};

// The message of an abnormal end ("ZEMKI"), shown by Proc_Ending(false)
// before the window closes.
QString abnormalEndMessage(Program program);

} // namespace qx
