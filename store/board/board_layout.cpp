/*
 * Holds the board's band table and hands lookups, the default arrangement and the ini save and
 * restore to the order desk's shared grid-layout routines. Each call passes the same band list and
 * section pair, so every caller sees one layout definition.
 */
#include "board_layout.h"
#include "core/settings.h"

namespace qx::store {

namespace {

const orderdesk::LayoutSections SECTIONS{QStringLiteral("Accept_Title"), QStringLiteral("Accept_Title_Size")};

// List order is column order: headerData takes captions by position and BoardModel's Column enum
// indexes the same positions, so a band added or moved here must move there too. The boolean is
// the band's default visibility.
const QList<Band> BANDS = {
    {"No", 25, true},        {"UID", 80, false},      {"상태", 60, true},      {"소요", 40, true},
    {"소요시간", 80, false}, {"거리", 45, true},      {"요청", 40, true},      {"콜비", 50, true},
    {"도착지", 150, true},   {"고객번호", 100, true}, {"상품", 100, true},     {"기사", 100, true},
    {"도착", 35, true},      {"기사번호", 100, true}, {"가격", 60, true},      {"기사상태", 80, false},
    {"방식", 60, true},      {"실결제", 60, true},    {"완료상태", 60, true},  {"배차", 35, true},
    {"픽업", 35, true},      {"완료", 35, true},      {"메모", 80, true},      {"음성안내", 80, false},
    {"취소", 60, false},     {"위치", 80, false},
};

} // namespace

const QList<Band> &boardBands()
{
    return BANDS;
}

int bandIndexOf(const QString &caption)
{
    return orderdesk::columnIndexOf(BANDS, caption);
}

BandLayout defaultLayout()
{
    return orderdesk::defaultGridLayout(BANDS);
}

BandLayout restoreLayout(const IniFile &ini)
{
    return orderdesk::restoreGridLayout(ini, SECTIONS, BANDS);
}

void saveLayout(const BandLayout &layout, IniFile &ini)
{
    orderdesk::saveGridLayout(layout, ini, SECTIONS);
}

} // namespace qx::store
