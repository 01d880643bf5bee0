/*
 * Shared setup for the POS tests. PosFixture owns a database handle built from test settings, a
 * session for one store with table counts of 10 and 5, and a recording message presenter that it
 * installs globally for its own lifetime. Its add methods seed tables, order lines and members
 * through named-parameter inserts checked by QVERIFY, while count and messages read results back.
 * NoticeRecorder sends notices into a box presenter as well as keeping them, and geocodeAnswer
 * builds an XML reply carrying an address and coordinates.
 */
#include "pos_room_fixture.h"

#include <QSqlRecord>
#include <QTest>

QByteArray geocodeAnswer(const QString &newAddress, const QString &lat, const QString &lng)
{
    // %1 sits after %2 and %3 in the text, so newAddress still fills the newAddress element, lat
    // fills lat and lng fills lng.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><channel><title>t</title><item><title>x</title>"
                          "<lat>%2</lat><lng>%3</lng><newAddress>%1</newAddress><mainAddress>m</mainAddress></item></channel>")
        .arg(newAddress, lat, lng)
        .toUtf8();
}

bool NoticeRecorder::confirm(qx::MessageKind kind, const QString &question)
{
    // A confirmation counts as yes only when the presenter answers mrOk.
    return m_boxes.present(kind, qx::MessageCaption, question) == qx::mrOk;
}

void NoticeRecorder::listen(qx::pos::NoticeSource &source)
{
    // Each notice is stored and also shown as a box, so it appears in whatever the presenter
    // records.
    QObject::connect(&source, &qx::pos::NoticeSource::notice, [this](const qx::pos::PosNotice &notice) {
        notices << notice;
        m_boxes.present(notice.kind, qx::MessageCaption, notice.text);
    });
}

PosFixture::PosFixture(const qx::pos::PosDatabaseSettings &settings, const QString &storeId)
    : db(settings)
{
    session.StoreID = storeId;
    session.F1TableCnt = 10;
    session.F2TableCnt = 5;
    // The presenter is a member, so clearing it in the destructor body happens before the
    // presenter itself is destroyed.
    qx::setMessagePresenter(&presenter);
}

PosFixture::~PosFixture()
{
    qx::setMessagePresenter(nullptr);
}

void PosFixture::addTable(int floor, int position, int top, int left, const QString &storeId)
{
    // An empty storeId falls back to the session's store.
    QVERIFY(db.insert(QStringLiteral("insert into set_table (cid, sfloor, table_no, p_top, p_left, t_width, t_height, room_yn)"
                                     " values (:cid, :sfloor, :table_no, :p_top, :p_left, 0, 0, 0)"),
                      {{"cid", storeId.isEmpty() ? session.StoreID : storeId},
                       {"sfloor", floor},
                       {"table_no", position},
                       {"p_top", top},
                       {"p_left", left}}));
}

void PosFixture::addLine(int floor, int table, const QString &menu, int price, const QVariantMap &values)
{
    // Defaults describe one open line (order_status 0) of one item whose unit and total price are
    // both `price`. The insert below overwrites any key also present in `values`.
    QVariantMap row{{"cid", session.StoreID}, {"floor_no", floor}, {"table_no", table}, {"menu_name", menu},
                    {"menu_code", "0000000001"}, {"s_cnt", 1}, {"s_danga", price}, {"s_price", price},
                    {"wdate", "2026-12-13 12:00:00"}, {"order_status", 0}, {"bowl_yn", 0}, {"bowl_return_chk", 0},
                    {"delivery_yn", 0}, {"delivery_idx", 0}, {"member_tel", "0"}};
    row.insert(values);
    QVERIFY(insertRow(QStringLiteral("order_list"), row) > 0);
}

qint64 PosFixture::insertRow(const QString &table, const QVariantMap &values)
{
    // Columns come from the map's keys, in sorted order, and each column gets a same-named
    // placeholder. The table and column names are spliced into the SQL text, and only the values
    // are bound.
    const QStringList columns = values.keys();
    QStringList params;
    for (const QString &column : columns)
        params << QLatin1Char(':') + column;
    // A failed insert gives -1.
    return db.insert(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.join(", "), params.join(", ")), values)
        .valueOr(-1);
}

void PosFixture::addMember(const QString &tel, const QString &name, const QString &addr1, const QString &addr2,
                           const QString &lat, const QString &lon, int point)
{
    QVERIFY(db.insert(QStringLiteral("insert into member (cid, tel, names, zip1, zip2, zipcode, gps_lat, gps_lon, point, wdate)"
                                     " values (:cid, :tel, :names, :zip1, :zip2, '', :lat, :lon, :point, '2026-12-01 10:00:00')"),
                      {{"cid", session.StoreID}, {"tel", tel}, {"names", name}, {"zip1", addr1}, {"zip2", addr2},
                       {"lat", lat}, {"lon", lon}, {"point", point}}));
}

int PosFixture::count(const QString &tsql, const QVariantMap &params)
{
    const auto rows = db.select(tsql, params);
    // Returns the first column of the first row, or -1 when the query fails or returns no rows.
    return rows && !rows->isEmpty() ? rows->first().value(0).toInt() : -1;
}

QStringList PosFixture::messages() const
{
    QStringList texts;
    // Texts come back in the order the boxes were shown, notices from listen included.
    for (const RecordingPresenter::Box &box : presenter.shown)
        texts << box.text;
    return texts;
}
