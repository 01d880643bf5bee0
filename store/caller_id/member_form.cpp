#include "member_form.h"

#include "pos/devices/pos_devices.h"

namespace qx::store {

MemberForm::MemberForm(const CustomerDirectory &directory, pos::PosDevices *devices, QObject *parent)
    : QObject(parent)
    , m_directory(directory)
    , m_devices(devices)
{
}

void MemberForm::ClearMemberForm()
{
    for (QString *field : {&edTel, &edName, &edAddr1, &edAddr2, &edLAT, &edLON})
        field->clear();
}

std::optional<Customer> MemberForm::MemberDataLoad(const QString &telephone)
{
    edTel = telephone;
    std::optional<Customer> customer = m_directory.findByTelephone(telephone);
    if (!customer)
        return customer;
    edName = customer->name;
    edAddr1 = customer->address;
    edAddr2 = customer->addressDetail;
    edLAT = customer->latitude;
    edLON = customer->longitude;
    emit DeliveryRequest(QStringList{edTel, edAddr1, edAddr2, edLAT + QLatin1Char(',') + edLON, QStringLiteral("0")}
                             .join(QLatin1Char('|')));
    return customer;
}

bool MemberForm::callPrintOn() const
{
    return m_devices && m_devices->settings().callPrint;
}

void MemberForm::CallMemberPrint()
{
    if (m_devices)
        m_devices->CallMemberPrint(edTel, edAddr1, edAddr2);
}

} // namespace qx::store
