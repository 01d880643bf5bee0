#pragma once
// The dining room and the deliveries of the point of sale, without widgets:
// the two floors of tables with their open lines, moving and merging
// tables, the strip of open deliveries, the customer quick entry and the
// day closing. `TfrmPOSMain` is a thin view over it.
#include "core/session.h"
#include "core/settings.h"
#include "orderdesk/web_pages.h"
#include "orderdesk/geocoding.h"
#include "pos/customer_store.h"
#include "pos/order_store.h"
#include "pos/pos_notice.h"
#include "pos/table_store.h"

#include <QList>
#include <QString>

namespace qx::pos {

class TmsDB;

struct TableLine {
    QString menuName;
    QString price; // with thousands separators, as the frame shows it
    bool operator==(const TableLine &) const = default;
};

struct DiningTable {
    int floor = 1;
    int position = 0; // shown as position + 1
    int top = 0;
    int left = 0;
    QList<TableLine> lines;
    qint64 total = 0;
    QString dateText; // first line's time, or the time the frame was built
};

struct DeliveryFrame {
    int deliveryNo = 0;
    qint64 total = 0;
    bool bowl = false; // delivered in the store's dishes
    QString dateText;
    Customer customer;
};

// The quick entry's edits (`edTel`, `edName`, `edAddr1`, `edAddr2`, `edLAT`, `edLON`).
struct MemberForm {
    QString tel;
    QString name;
    QString addr1;
    QString addr2;
    QString lat;
    QString lon;
};

enum class TableMode { Select, Move, Merge };

class PosMainController : public NoticeSource {
    Q_OBJECT
public:
    static constexpr int FloorCount = 2;

    PosMainController(const TUSER_INFO &session, TmsDB &db, orderdesk::HttpGetter &geocoding,
                      DeploymentSettings settings, PosConfirmer &confirmer, QObject *parent = nullptr);

    // FormShow: both floors, the open lines of the shown floor, the deliveries.
    void FormShow();

    const QList<DiningTable> &tables(int floor) const;
    const QList<DeliveryFrame> &deliveries() const { return m_deliveries; }
    int currentFloor() const { return m_currentFloor; }
    int currentTable() const { return m_currentTable; }
    bool currentIsDelivery() const { return m_currentIsDelivery; }
    TableMode mode() const { return m_mode; }
    const MemberForm &memberForm() const { return m_form; }

    // Tab change: the floor's totals and dates are read again.
    void setCurrentFloor(int floor);
    // The sticky toggles "자리이동" and "합석"; pressing one releases the other.
    void setMode(TableMode mode);
    // A press on a table frame: selects it, or takes part in a move or merge.
    void pressTable(int floor, int position);
    // A press on a delivery frame (index in the strip).
    void pressDelivery(int index);

    // The shown floor's open lines read again.
    void reloadFloor();
    void loadDeliveries();

    void setMemberForm(const MemberForm &form);
    // An address picked in the address window; located at once.
    void addressPicked(const orderdesk::AddressPick &pick);
    // "회원정보\r등록".
    void saveMember();
    // "배달 주문\r추가".
    void addDelivery();
    // The caller's number in `edTel` looked up; a known customer goes to the order board.
    void MemberDataLoad(const QString &tel);
    void ClearMemberForm();
    // "업무 마감".
    void closeDay();

signals:
    void tablesChanged(int floor);
    void deliveriesChanged();
    void selectionChanged();
    void modeChanged();
    void memberFormChanged();
    void orderViewRequested(const qx::pos::OrderTarget &target);
    // `DeliveryRequest` text for the store order board's quick entry.
    void deliveryRequested(const QString &text);
    // The order window handed an order to the delivery side: the board is
    // brought to the front with its quick entry (a caller's lookup only fills it).
    void boardRequested();

private:
    void loadFloor(int floor);
    void loadOpenLines(int floor);
    bool tableHasLines(int floor, int position) const;
    void finishMoveOrMerge(int floor, int position);
    void resetMove();
    bool saveMemberSilently();
    bool locateAddress();
    std::optional<MemberRecord> findMember(const QString &tel);
    int nextDeliveryNumber();

    const TUSER_INFO &m_session;
    OrderStore m_orders;
    CustomerStore m_customers;
    TableStore m_tableStore;
    orderdesk::HttpGetter &m_geocoding;
    DeploymentSettings m_settings;
    PosConfirmer &m_confirmer;
    QList<DiningTable> m_tables[FloorCount];
    QList<DeliveryFrame> m_deliveries;
    int m_currentFloor = 1;
    int m_currentTable = -1;
    bool m_currentIsDelivery = false;
    TableMode m_mode = TableMode::Select;
    // Source of a pending move or merge (`TableMoveFloor1`, `TableMoveTableNo1`).
    int m_moveFloor = 1;
    int m_moveTable = -1;
    MemberForm m_form;
};

// "yyyy-MM-dd hh:mm", the date label of a frame that has no line yet.
QString frameTimeText();

} // namespace qx::pos
