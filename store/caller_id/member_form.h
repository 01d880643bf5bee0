#pragma once
#include "caller_id_controller.h"

namespace qx::pos {
class PosDevices;
class PosMainController;
}

namespace qx::store {

// What a call does to the point of sale's main window: it empties the
// window's own customer fields (edTel, edName, edAddr1, edAddr2, edLAT,
// edLON), puts the caller's number in and looks it up there, so that a
// known customer fills them and goes to the board's quick entry; the
// caller card is read from the directory and the caller ticket printed
// from those same fields.
class MemberForm final : public PointOfSaleCallerSide {
public:
    MemberForm(const CustomerDirectory &directory, pos::PosDevices *devices, pos::PosMainController &room);

    void ClearMemberForm() override;
    std::optional<Customer> MemberDataLoad(const QString &telephone) override;
    bool callPrintOn() const override;
    void CallMemberPrint() override;

private:
    const CustomerDirectory &m_directory;
    pos::PosDevices *m_devices;
    pos::PosMainController &m_room;
};

} // namespace qx::store
