#include "allow_list.h"

namespace qx::mw {

AllowList::AllowList(std::span<const AllowedShape> shapes)
{
    for (const AllowedShape &shape : shapes)
        m_byFingerprint.insert(QByteArray(shape.fingerprint), &shape);
}

const AllowedShape *AllowList::find(std::string_view fingerprint) const
{
    return m_byFingerprint.value(QByteArray::fromRawData(fingerprint.data(), qsizetype(fingerprint.size())), nullptr);
}

} // namespace qx::mw
