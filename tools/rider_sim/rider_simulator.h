#pragma once
#include <QDateTime>
#include <QString>

// Stands in for the riders' own application: it answers forced assignments
// and moves orders on from 5 to 6, 7 and 8, through the middleware like any
// client. Used by the demo and by tests.
namespace qx {
class Requests;
struct ProgramSession;
}

namespace qx::tools {

struct RiderStep {
    int assignmentsAnswered = 0;
    int assigned = 0; // accepted orders taken without an agency's assignment
    int moved = 0;
    int positioned = 0;  // riders whose GPS_X/GPS_Y moved on
    int clockChanges = 0; // GOTOWORK rows written
};

// The riders' service's own login: its session token, kept in the session,
// goes with every later request. False when the middleware refuses the
// account or does not answer.
bool logInAsRidersService(Requests &requests, ProgramSession &session, const QString &id, const QString &password);

class RiderSimulator {
public:
    explicit RiderSimulator(Requests &requests) : m_requests(requests) {}

    // Seconds an order stays in a state before the rider moves it on.
    int dwellSeconds = 20;
    // Also take accepted orders (state 4) nobody assigned, as riders on duty
    // would when no agency desk is running.
    bool takeUnassigned = false;
    // Only orders of this agency, or all when empty.
    QString agencyId;
    // Share of the remaining way to the store (states 5, 6) or to the
    // customer (state 7) a rider covers in one pass.
    double stride = 0.35;
    // Every so many passes one rider of the agency clocks in or out (an
    // idle rider on duty goes home, a rider off duty comes in); 0 never.
    int shiftEveryPasses = 0;

    // One pass over today's orders at the database time.
    RiderStep step();

private:
    QDateTime databaseNow();
    int answerAssignments();
    int takeAcceptedOrders(const QDateTime &now);
    int moveOrders(const QDateTime &now);
    int moveRiders();
    int changeShift();

    Requests &m_requests;
    int m_passes = 0;
};

} // namespace qx::tools
