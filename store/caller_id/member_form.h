#pragma once
#include "caller_id_controller.h"

#include <QObject>

namespace qx::pos {
class PosDevices;
}

namespace qx::store {

// The point of sale's customer fields as a call fills them (edTel, edName,
// edAddr1, edAddr2, edLAT, edLON), with the lookup and the caller ticket.
// The point-of-sale main window holds one while it exists.
class MemberForm : public QObject, public PointOfSaleCallerSide {
    Q_OBJECT
public:
    MemberForm(const CustomerDirectory &directory, pos::PosDevices *devices, QObject *parent = nullptr);

    void ClearMemberForm() override;
    std::optional<Customer> MemberDataLoad(const QString &telephone) override;
    bool callPrintOn() const override;
    void CallMemberPrint() override;

    QString edTel, edName, edAddr1, edAddr2, edLAT, edLON;

signals:
    // The hand-over to the quick entry: phone|address|detail|lat,lon|0.
    void DeliveryRequest(const QString &text);

private:
    const CustomerDirectory &m_directory;
    pos::PosDevices *m_devices;
};

} // namespace qx::store
