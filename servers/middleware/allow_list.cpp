#include "allow_list.h"

namespace qx::mw {

AllowList::AllowList(std::span<const AllowedShape> shapes)
{
    for (const AllowedShape &shape : shapes)
        m_byText.insert(QByteArray(shape.text), &shape);
}

// The hash only finds the candidate; QHash compares the whole text.
const AllowedShape *AllowList::find(std::string_view normalisedText) const
{
    return m_byText.value(QByteArray::fromRawData(normalisedText.data(), qsizetype(normalisedText.size())), nullptr);
}

} // namespace qx::mw
