// The seam between the controllers and the boxes: a notice opens the box of
// its kind, a question answers with the person's choice, and a failure
// carries its cause into the log and the notice.
#include "core/notice.h"
#include "core/paths.h"
#include "core/ui/notice_boxes.h"
#include "recording_presenter.h"
#include "run_log.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace qx;

namespace {
// A controller that fails a statement.
class FailingStatement : public NoticeSource {
public:
    // Calls failed with a place label, the raw cause and the sentence meant for the person, as a
    // controller does when a statement fails.
    void run() { failed(QStringLiteral("menu[save]"), QStringLiteral("UNIQUE constraint failed"), WriteFailed); }
    // Static, so the test compares the emitted notice against the very sentence that was passed
    // in.
    static inline const QString WriteFailed = QStringLiteral("자료를 저장하지 못했습니다.");
};
} // namespace

class TestNoticeBoxes : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;
    RecordingPresenter m_boxes;

private slots:
    // Logs go into a temporary directory that lives as long as the test object, and the recording
    // presenter is installed once for all tests.
    void initTestCase()
    {
        logInto(m_home.path());
        setMessagePresenter(&m_boxes);
    }
    void cleanupTestCase() { setMessagePresenter(nullptr); }
    // Assigning a fresh presenter clears shown boxes, queued answers and notices together before
    // every test.
    void init() { m_boxes = {}; }

    void noticeOpensTheBoxOfItsKind_data()
    {
        QTest::addColumn<MessageKind>("kind");
        QTest::newRow("information") << MessageKind::Information;
        QTest::newRow("warning") << MessageKind::Warning;
        QTest::newRow("error") << MessageKind::Error;
    }
    // presentNotice shows exactly one box of the notice's kind, under MessageCaption.
    void noticeOpensTheBoxOfItsKind()
    {
        QFETCH(MessageKind, kind);
        presentNotice(Notice{kind, QStringLiteral("접수상태가 아닙니다."), QStringLiteral("cause")});
        QCOMPARE(m_boxes.shown.size(), 1);
        QCOMPARE(m_boxes.shown.first().kind, kind);
        QCOMPARE(m_boxes.shown.first().caption, MessageCaption);
        QCOMPARE(m_boxes.shown.first().text, QStringLiteral("접수상태가 아닙니다.")); // the cause is not for the person
    }

    void confirmerAnswersWithThePersonsChoice_data()
    {
        QTest::addColumn<MessageKind>("kind");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("question, OK") << MessageKind::Question << mrOk << true;
        QTest::newRow("question, cancel") << MessageKind::Question << mrCancel << false;
        QTest::newRow("warning, OK") << MessageKind::Warning << mrOk << true;
        QTest::newRow("warning, cancel") << MessageKind::Warning << mrCancel << false;
    }
    // The confirmer shows one box of the given kind, whether Question or Warning, and gives true
    // for mrOk and false for mrCancel.
    void confirmerAnswersWithThePersonsChoice()
    {
        QFETCH(MessageKind, kind);
        QFETCH(int, answer);
        QFETCH(bool, confirmed);
        m_boxes.answers = {answer};
        BoxConfirmer confirmer;
        QCOMPARE(confirmer.confirm(kind, QStringLiteral("오더를 취소하시겠습니까?")), confirmed);
        QCOMPARE(m_boxes.shown.size(), 1);
        QCOMPARE(m_boxes.shown.first().kind, kind);
    }

    // failed() emits one Error notice holding the sentence and the cause, and writes the place and
    // the cause to the run log joined by a colon.
    void failureLogsItsCauseAndTellsTheSentence()
    {
        FailingStatement statement;
        QSignalSpy notices(&statement, &NoticeSource::notice);
        statement.run();
        QCOMPARE(notices.size(), 1);
        // Takes the first emission's first argument out of the QVariant the spy stored.
        const auto notice = notices.first().first().value<Notice>();
        QCOMPARE(notice, (Notice{MessageKind::Error, FailingStatement::WriteFailed, QStringLiteral("UNIQUE constraint failed")}));
        QVERIFY(runLogText().contains(QStringLiteral("menu[save]:UNIQUE constraint failed")));
        QVERIFY(m_boxes.shown.isEmpty()); // reporting opens nothing by itself
    }
};

QTEST_GUILESS_MAIN(TestNoticeBoxes)
#include "test_notice_boxes.moc"
