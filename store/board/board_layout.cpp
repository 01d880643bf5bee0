#include "board_layout.h"
#include "core/settings.h"

namespace qx::store {

namespace {

const QString TITLE_SECTION = QStringLiteral("Accept_Title");
const QString SIZE_SECTION = QStringLiteral("Accept_Title_Size");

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
    for (int i = 0; i < BANDS.size(); ++i)
        if (caption == QString::fromUtf8(BANDS[i].caption))
            return i;
    return -1;
}

BandLayout defaultLayout()
{
    BandLayout layout;
    for (const Band &band : BANDS) {
        layout.captions << QString::fromUtf8(band.caption);
        layout.widths << band.width;
    }
    return layout;
}

BandLayout restoreLayout(const IniFile &ini)
{
    const QStringList sizeKeys = ini.keys(SIZE_SECTION);
    const QStringList titleKeys = ini.keys(TITLE_SECTION);
    BandLayout layout = defaultLayout();
    if (sizeKeys.size() != BandCount || titleKeys.size() < 11)
        return layout;
    for (int position = 0; position < BandCount; ++position) {
        const QString key = QString::number(position);
        const QString caption = ini.readString(TITLE_SECTION, key);
        if (bandIndexOf(caption) >= 0)
            layout.captions[position] = caption;
        bool numeric = false;
        const int width = ini.readString(SIZE_SECTION, key).toInt(&numeric);
        if (numeric)
            layout.widths[position] = width;
    }
    return layout;
}

void saveLayout(const BandLayout &layout, IniFile &ini)
{
    QList<QPair<QString, QString>> captions;
    QList<QPair<QString, QString>> widths;
    for (int position = 0; position < layout.captions.size(); ++position) {
        const QString key = QString::number(position);
        captions.append({key, layout.captions[position]});
        widths.append({key, QString::number(layout.widths.value(position))});
    }
    ini.writeValues(TITLE_SECTION, captions);
    ini.writeValues(SIZE_SECTION, widths);
}

} // namespace qx::store
