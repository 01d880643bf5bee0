#pragma once
// The statement shapes the programs send, by their normalised text (see
// qx::sql::shapeOf), generated at build time from the programs' named
// statements (core/statements).
#include "core/statements/named_statements.h"

#include <QByteArray>
#include <QHash>
#include <span>
#include <string_view>

namespace qx::mw {

using qx::statements::Access;
using qx::statements::RowOwner;
using qx::statements::Weight;

struct AllowedShape {
    const char *text;    // the normalised text; the lookup compares it whole
    unsigned roles;      // qx::statements::Role bits that may send it
    Access access;
    RowOwner owner;
    const char *name;    // the named statement it comes from
    Weight weight = Weight::Light;
};

std::span<const AllowedShape> builtInAllowList();

class AllowList {
public:
    explicit AllowList(std::span<const AllowedShape> shapes = builtInAllowList());
    const AllowedShape *find(std::string_view normalisedText) const;
    qsizetype size() const { return m_byText.size(); }

private:
    QHash<QByteArray, const AllowedShape *> m_byText;
};

} // namespace qx::mw
