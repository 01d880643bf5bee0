#pragma once
// A store's point of sale over a fresh database: session, database, a
// canned geocoding answer and recorded message boxes, with helpers that
// write the rows the screens read.
#include "pos_test_database.h"
#include "recording_presenter.h"

#include "core/session.h"
#include "orderdesk/geocoding.h"
#include "pos/pos_notice.h"

#include <QVariantMap>

class CannedHttp : public qx::orderdesk::HttpGetter {
public:
    QByteArray body;
    QList<QUrl> urls;
    QByteArray get(const QUrl &url, QString *) override
    {
        urls << url;
        return body;
    }
};

// "<channel><item>..</item></channel>" as the geocoding service answers.
QByteArray geocodeAnswer(const QString &newAddress, const QString &lat, const QString &lng);

// The controllers' notices and questions, recorded as the boxes the windows
// open for them: in the presenter's list, answered from its script.
class NoticeRecorder : public qx::pos::PosConfirmer {
public:
    explicit NoticeRecorder(RecordingPresenter &boxes) : m_boxes(boxes) {}
    bool confirm(qx::MessageKind kind, const QString &question) override;
    void listen(qx::pos::NoticeSource &source);
    QList<qx::pos::PosNotice> notices;

private:
    RecordingPresenter &m_boxes;
};

struct PosFixture {
    explicit PosFixture(const qx::pos::PosDatabaseSettings &settings, const QString &storeId = QStringLiteral("S1"));
    ~PosFixture();

    void addTable(int floor, int position, int top = 0, int left = 0, const QString &storeId = {});
    // An order line; `values` overrides the columns of an open dining line.
    void addLine(int floor, int table, const QString &menu, int price, const QVariantMap &values = {});
    void addMember(const QString &tel, const QString &name, const QString &addr1, const QString &addr2,
                   const QString &lat, const QString &lon, int point = 0);
    // A row with the given columns; its uid, or -1 when the insert failed.
    qint64 insertRow(const QString &table, const QVariantMap &values);
    int count(const QString &tsql, const QVariantMap &params = {});
    QStringList messages() const;

    qx::TUSER_INFO session;
    qx::pos::TmsDB db;
    CannedHttp http;
    RecordingPresenter presenter;
    NoticeRecorder notices{presenter};
};
