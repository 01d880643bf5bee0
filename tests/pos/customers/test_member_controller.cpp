// The customer windows' logic over a real database: saving (one customer
// per telephone), deleting, the list and its search, coordinates from the
// address, the hand-over to the order board, and the order window's picker.
#include "pos_room_fixture.h"

#include "pos/customers/member_controller.h"
#include "pos/customers/member_list_controller.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace qx::pos;

// init creates a fresh database, fixture and controller before each test, and cleanup drops them
// afterwards, so no test sees another's rows.
class TestMemberController : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void twoSavesOfOnePhone_data();
    void twoSavesOfOnePhone();
    void anotherCustomersPhoneIsRefused();
    void emptyPhoneIsNotStored();
    void deletedCustomerIsNotEditable();
    void customerDeletedElsewhereIsNotRecreated();
    void listIsNewestFirstOfTheStoreAndReadOnly();
    void search_data();
    void search();
    void coordinatesFromTheAddress_data();
    void coordinatesFromTheAddress();
    void addressPickFillsBothFields();
    void handOverToTheOrderBoard_data();
    void handOverToTheOrderBoard();
    void pickerChoosesACustomer();

private:
    MemberRecord typed(const QString &tel, const QString &name, qint64 point = 0) const;
    QList<MemberRecord> stored();

    std::unique_ptr<PosTestDatabase> m_database;
    std::unique_ptr<PosFixture> m_pos;
    std::unique_ptr<MemberController> m_members;
};

// The model tester checks the member model's consistency on every change. It is parented to the
// controller, so it is deleted with it.
void TestMemberController::init()
{
    QString reason;
    m_database = PosTestDatabase::create(&reason);
    // Without a test database every test is skipped, with the reason create gave.
    if (!m_database)
        QSKIP(qPrintable(reason));
    m_pos = std::make_unique<PosFixture>(m_database->settings());
    m_members = std::make_unique<MemberController>(m_pos->session, m_pos->db, m_pos->http, qx::DeploymentSettings{});
    m_pos->notices.listen(*m_members);
    new QAbstractItemModelTester(&m_members->members(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                 m_members.get());
}

// The controller uses the fixture's session, database and HTTP stub, and the fixture uses the
// database, so they are released in that order.
void TestMemberController::cleanup()
{
    m_members.reset();
    m_pos.reset();
    m_database.reset();
}

// uid -1 marks a record that is not stored yet. The address, detail and coordinates are fixed, so
// only the phone, name and points vary between tests.
MemberRecord TestMemberController::typed(const QString &tel, const QString &name, qint64 point) const
{
    return MemberRecord{-1, tel, name, QStringLiteral("서울 마포구 양화로 45"), QStringLiteral("3층"), {},
                        QStringLiteral("37.55"), QStringLiteral("126.92"), point};
}

// This reads the store's members straight from the database, not from the controller's model. A
// failed read yields an empty list.
QList<MemberRecord> TestMemberController::stored()
{
    return CustomerStore(m_pos->db, m_pos->session.StoreID).members().valueOr({});
}

void TestMemberController::twoSavesOfOnePhone_data()
{
    QTest::addColumn<QString>("firstTel");
    QTest::addColumn<QString>("secondTel");
    QTest::addColumn<QStringList>("names"); // stored, newest first
    QTest::addColumn<qint64>("points");     // of the first customer after both saves
    // The second save of the same number updates the first customer: the name becomes 박둘, and the
    // points stay 300 even though the second form carries 0.
    QTest::newRow("same number") << "01012345678" << "01012345678" << QStringList{"박둘"} << qint64(300);
    // The spaced number still matches the stored one, so it is compared without its surrounding
    // spaces.
    QTest::newRow("same number, typed with spaces") << "01012345678" << " 01012345678 " << QStringList{"박둘"} << qint64(300);
    // A different number adds a second customer. Newest first puts 박둘 before 김하나, who keeps the
    // 300.
    QTest::newRow("other number") << "01012345678" << "01099998888" << QStringList{"박둘", "김하나"} << qint64(300);
}

void TestMemberController::twoSavesOfOnePhone()
{
    QFETCH(QString, firstTel);
    QFETCH(QString, secondTel);
    QFETCH(QStringList, names);
    QFETCH(qint64, points);
    m_members->FormShow();
    m_members->setForm(typed(firstTel, QStringLiteral("김하나"), 300));
    QVERIFY(m_members->save());
    // The form's uid stays -1 after saving, so the next save inserts unless the number matches an
    // existing customer.
    QCOMPARE(m_members->form().uid, -1); // the next save is a new entry again
    m_members->clearForm();
    m_members->setForm(typed(secondTel, QStringLiteral("박둘")));
    QVERIFY(m_members->save());

    QStringList shown;
    for (const MemberRecord &member : stored())
        shown << member.name;
    QCOMPARE(shown, names);
    QCOMPARE(stored().last().point, points);
    // The stored telephone is the first, unspaced one; the spaced second save does not overwrite
    // it.
    QCOMPARE(stored().last().tel, firstTel);
    QCOMPARE(m_pos->messages(), (QStringList{"입력되었습니다.", "입력되었습니다."}));
    QCOMPARE(m_members->members().rowCount(), names.size());
}

void TestMemberController::anotherCustomersPhoneIsRefused()
{
    m_pos->addMember("01011112222", "김하나", "a", "b", "37.5", "127.0");
    m_pos->addMember("01033334444", "박둘", "c", "d", "37.5", "127.0");
    m_members->FormShow();
    // The list is newest first, so row 0 is the later-added 박둘.
    m_members->selectRow(0); // 박둘
    MemberRecord changed = m_members->form();
    changed.tel = QStringLiteral("01011112222");
    m_members->setForm(changed);
    // Moving a customer onto another customer's number is refused, and the database keeps her old
    // number.
    QVERIFY(!m_members->save());
    QCOMPARE(m_pos->messages(), QStringList{"이미 등록된 전화번호입니다."});
    QCOMPARE(stored().first().tel, QStringLiteral("01033334444"));

    // Her own number again is an ordinary edit.
    changed.tel = QStringLiteral("01033334444");
    changed.name = QStringLiteral("박셋");
    m_members->setForm(changed);
    QVERIFY(m_members->save());
    QCOMPARE(stored().first().name, QStringLiteral("박셋"));
    QCOMPARE(stored().size(), 2);
}

void TestMemberController::emptyPhoneIsNotStored()
{
    m_members->FormShow();
    m_members->setForm(typed(QStringLiteral("   "), QStringLiteral("김하나")));
    QVERIFY(!m_members->save());
    QCOMPARE(m_pos->messages(), QStringList{"전화번호를 입력하세요."});
    QCOMPARE(stored().size(), 0);
}

void TestMemberController::deletedCustomerIsNotEditable()
{
    m_pos->addMember("01011112222", "김하나", "a", "b", "37.5", "127.0");
    m_pos->addMember("01033334444", "박둘", "c", "d", "37.5", "127.0");
    m_members->FormShow();
    m_members->selectRow(1); // 김하나
    QCOMPARE(m_members->form().name, QStringLiteral("김하나"));
    // Deleting resets the form to a blank new record, clears the selection and drops the row from
    // the model.
    m_members->deleteSelected();
    QCOMPARE(m_members->form().uid, -1);
    QCOMPARE(m_members->form().tel, QString());
    QCOMPARE(m_members->selectedRow(), -1);
    QCOMPARE(m_members->members().rowCount(), 1);

    // Nothing is left to edit: a second delete or a save touches no one.
    m_members->deleteSelected();
    QVERIFY(!m_members->save());
    QCOMPARE(stored().size(), 1);
    QCOMPARE(stored().first().name, QStringLiteral("박둘"));
}

void TestMemberController::customerDeletedElsewhereIsNotRecreated()
{
    m_pos->addMember("01011112222", "김하나", "a", "b", "37.5", "127.0");
    m_members->FormShow();
    m_members->selectRow(0);
    // The row is removed behind the controller's back while the form still holds its uid.
    QVERIFY(m_pos->db.execute(QStringLiteral("delete from member where uid > 0")));
    MemberRecord changed = m_members->form();
    changed.name = QStringLiteral("김둘");
    m_members->setForm(changed);
    // Saving a stale uid is refused with a message instead of inserting the customer anew, and the
    // form is reset to a new record.
    QVERIFY(!m_members->save());
    QCOMPARE(m_pos->messages(), QStringList{"삭제된 고객입니다."});
    QCOMPARE(stored().size(), 0);
    QCOMPARE(m_members->form().uid, -1);
}

void TestMemberController::listIsNewestFirstOfTheStoreAndReadOnly()
{
    m_pos->addMember("01011112222", "김하나", "a", "b", "37.5", "127.0", 1200);
    m_pos->addMember("01033334444", "박둘", "c", "d", "37.6", "127.1");
    // A member of another store (cid S2) must not appear in this store's list.
    QVERIFY(m_pos->insertRow("member", {{"cid", "S2"}, {"tel", "01055556666"}, {"names", "남의 손님"}}) > 0);
    m_members->FormShow();
    const MemberModel &model = m_members->members();
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.index(0, MemberModel::Name).data().toString(), QStringLiteral("박둘"));
    // Points are shown with thousands separators: 1200 becomes "1,200".
    QCOMPARE(model.index(1, MemberModel::Point).data().toString(), QStringLiteral("1,200"));
    QCOMPARE(model.headerData(MemberModel::Point, Qt::Horizontal).toString(), QStringLiteral("누적포인트"));
    for (int column = 0; column < model.columnCount(); ++column)
        QVERIFY(!(model.flags(model.index(0, column)) & Qt::ItemIsEditable));
    m_members->selectRow(1);
    // Selecting a row copies the whole record into the form, including the points and the detail
    // address.
    QCOMPARE(m_members->form().point, 1200);
    QCOMPARE(m_members->form().addr2, QStringLiteral("b"));
}

void TestMemberController::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    // An empty search shows everyone, a partial number matches 01033334444 and "김" matches 김하나. A
    // lone quote matches nobody and does not break the query.
    QTest::newRow("empty") << "" << QStringList{"박둘", "김하나"};
    QTest::newRow("part of a number") << "3333" << QStringList{"박둘"};
    QTest::newRow("name") << "김" << QStringList{"김하나"};
    QTest::newRow("quote") << "'" << QStringList{};
}

void TestMemberController::search()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    m_pos->addMember("01011112222", "김하나", "a", "b", "37.5", "127.0");
    m_pos->addMember("01033334444", "박둘", "c", "d", "37.5", "127.0");
    m_members->FormShow();
    m_members->setSearch(text);
    QStringList shown;
    for (const MemberRecord &member : m_members->members().rows())
        shown << member.name;
    QCOMPARE(shown, names);
}

void TestMemberController::coordinatesFromTheAddress_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("lat");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("found") << geocodeAnswer("서울 마포구 양화로 45", "37.5563", "126.9220") << "37.5563" << QStringList{};
    // An answer with empty fields leaves lat empty and shows the "not exact" message.
    QTest::newRow("unknown address") << geocodeAnswer("", "", "") << "" << QStringList{"주소가 정확하지 않습니다."};
}

void TestMemberController::coordinatesFromTheAddress()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, lat);
    QFETCH(QStringList, messages);
    m_pos->http.body = answer;
    m_members->FormShow();
    m_members->setForm(MemberRecord{-1, "01011112222", "김하나", "서울 마포구 양화로 45", {}, {}, {}, {}, 0});
    // Exactly one request is sent. Its q item, fully decoded, still shows '+' between the words,
    // so the spaces are sent as literal plus signs: "서울 마포구 양화로 45" becomes "서울+마포구+양화로+45".
    m_members->locate();
    QCOMPARE(m_members->form().lat, lat);
    QCOMPARE(m_pos->messages(), messages);
    QCOMPARE(m_pos->http.urls.size(), 1);
    QCOMPARE(QUrlQuery(m_pos->http.urls.first()).queryItemValue("q", QUrl::FullyDecoded), QStringLiteral("서울+마포구+양화로+45"));
}

void TestMemberController::addressPickFillsBothFields()
{
    m_members->FormShow();
    m_members->setForm(MemberRecord{-1, "01011112222", "김하나", "old", "old detail", {}, {}, {}, 0});
    // The title parses into an address and a detail, and the third piece is dropped. The pick
    // replaces addr1 and addr2 and leaves the phone as it was.
    m_members->addressPicked(*qx::orderdesk::parseAddressTitle(QStringLiteral("addr서울 마포구 양화로 45,3층,남는 조각")));
    QCOMPARE(m_members->form().addr1, QStringLiteral("서울 마포구 양화로 45"));
    QCOMPARE(m_members->form().addr2, QStringLiteral("3층"));
    QCOMPARE(m_members->form().tel, QStringLiteral("01011112222"));
}

void TestMemberController::handOverToTheOrderBoard_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("handedOver");
    // The hand-over text is tel|addr1|addr2|lat,lon|point, so this record gives "01011112222|서울
    // 마포구 양화로 45|3층|37.55,126.92|0".
    QTest::newRow("with address") << "서울 마포구 양화로 45" << QStringList{"01011112222|서울 마포구 양화로 45|3층|37.55,126.92|0"};
    // With an empty address no delivery is requested, but the board is still asked for once.
    QTest::newRow("without address") << "" << QStringList{};
}

void TestMemberController::handOverToTheOrderBoard()
{
    QFETCH(QString, address);
    QFETCH(QStringList, handedOver);
    QSignalSpy requested(m_members.get(), &MemberController::deliveryRequested);
    QSignalSpy board(m_members.get(), &MemberController::boardRequested);
    // No FormShow is needed here: the hand-over reads only the form.
    m_members->setForm(MemberRecord{-1, "01011112222", "김하나", address, "3층", {}, "37.55", "126.92", 0});
    m_members->goToDelivery();
    QStringList texts;
    for (const QList<QVariant> &call : requested)
        texts << call.at(0).toString();
    QCOMPARE(texts, handedOver);
    QCOMPARE(board.size(), 1);
}

void TestMemberController::pickerChoosesACustomer()
{
    m_pos->addMember("01011112222", "김하나", "서울 a", "1층", "37.5", "127.0");
    m_pos->addMember("01033334444", "박둘", "서울 c", "2층", "37.6", "127.1");
    MemberListController picker(m_pos->session, m_pos->db);
    m_pos->notices.listen(picker);
    new QAbstractItemModelTester(&picker.members(), QAbstractItemModelTester::FailureReportingMode::QtTest, &picker);
    QSignalSpy chosen(&picker, &MemberListController::memberChosen);
    picker.FormShow();
    QCOMPARE(picker.members().rowCount(), 2);
    QVERIFY(!picker.chosen());
    // An index past the two rows chooses nobody and emits nothing.
    picker.choose(5);
    QVERIFY(!picker.chosen());
    // Row 1 is the older 김하나. Choosing her emits memberChosen once and confirms with a message.
    picker.choose(1);
    QCOMPARE(picker.chosen()->tel, QStringLiteral("01011112222"));
    QCOMPARE(picker.chosen()->addr2, QStringLiteral("1층"));
    QCOMPARE(picker.chosen()->lon, QStringLiteral("127.0"));
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(m_pos->messages(), QStringList{"고객 정보를 적용시켰습니다."});
    // Showing the picker again forgets the previous choice.
    picker.FormShow();
    QVERIFY(!picker.chosen());
}

QTEST_MAIN(TestMemberController)
#include "test_member_controller.moc"
