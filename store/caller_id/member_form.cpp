/*
 * Adapts the point of sale's main window to the caller-ID controller. Form actions go to the
 * window, the caller card comes from the directory, and ticket printing goes to the devices.
 */
#include "member_form.h"

#include "pos/devices/pos_devices.h"
#include "pos/room/pos_main_controller.h"

namespace qx::store {

MemberForm::MemberForm(const CustomerDirectory &directory, pos::PosDevices *devices, pos::PosMainController &room)
    : m_directory(directory)
    , m_devices(devices)
    , m_room(room)
{
}

void MemberForm::ClearMemberForm()
{
    m_room.ClearMemberForm();
}

std::optional<Customer> MemberForm::MemberDataLoad(const QString &telephone)
{
    // The window fills its own fields first; the directory is then read separately to build the
    // caller card.
    m_room.MemberDataLoad(telephone);
    return m_directory.findByTelephone(telephone);
}

bool MemberForm::callPrintOn() const
{
    return m_devices && m_devices->settings().callPrint;
}

void MemberForm::CallMemberPrint()
{
    const pos::MemberForm &form = m_room.memberForm();
    if (m_devices)
        m_devices->CallMemberPrint(form.tel, form.addr1, form.addr2);
}

} // namespace qx::store
