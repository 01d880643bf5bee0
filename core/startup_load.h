#pragma once
#include "core/notice.h"
#include "core/session.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qx {

class Requests;

// Reference lists loaded once after the login and kept for the run, one
// record per answer row, in answer order. Field names are the legacy list
// names without their "sl".

// One of the store's favourite destinations (GSL_ST_MAP, the legacy TSTMAP).
struct StoreMapEntry {
    QString uid;
    QString addr;   // as shown in lists
    QString type;   // short memo
    QString sAddr;  // full address
    QString gps;    // "latitude,longitude"
    QString price;
    QString gpsLen; // km, already multiplied by the session's DisRate
};
// One distance band of the store's delivery fee (GSL_CHARGE, TCHARGE); the
// bands come ordered by start.
struct ChargeBand {
    QString dis_s; // start, km
    QString dis_e; // end, km
    QString price;
};
// One of the store's delivery areas (GSL_USERMAP, TUSERMAP).
struct DeliveryArea {
    QString sido;   // province code
    QString sidoNm; // province name
    QString ward;
    QString street;
};
// Address choices in the store's own province (GSL_USERADDR): districts
// after "선택하세요", neighbourhoods of the store's district after "전체".
// Two lists of their own, not kept in step.
struct TUSERADDR {
    QStringList slWard;
    QStringList slStreet;
};

// The neighbourhoods of the delivery areas, in list order.
QStringList streetsOf(const QList<DeliveryArea> &areas);

// Agency program: a common code of type "05".
struct SectionCode {
    QString name;
    QString code;
};

// The lists the start-up load fills, kept for the run (the legacy GSL_*).
struct StartupLists {
    QList<StoreMapEntry> stMap;
    QList<ChargeBand> charge;
    QList<DeliveryArea> userMap;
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
