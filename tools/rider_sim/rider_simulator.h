#pragma once
#include <QDateTime>
#include <QString>

// Stands in for the riders' own application: it answers forced assignments
// and moves orders on from 5 to 6, 7 and 8, through the middleware like any
// client. Used by the demo and by tests.
namespace qx::tools {

struct RiderStep {
    int assignmentsAnswered = 0;
    int assigned = 0; // accepted orders taken without an agency's assignment
    int moved = 0;
};

class RiderSimulator {
public:
    // Seconds an order stays in a state before the rider moves it on.
    int dwellSeconds = 20;
    // Also take accepted orders (state 4) nobody assigned, as riders on duty
    // would when no agency desk is running.
    bool takeUnassigned = false;
    // Only orders of this agency, or all when empty.
    QString agencyId;

    // One pass over today's orders at the database time.
    RiderStep step();

private:
    QDateTime databaseNow();
    int answerAssignments();
    int takeAcceptedOrders(const QDateTime &now);
    int moveOrders(const QDateTime &now);
};

} // namespace qx::tools
