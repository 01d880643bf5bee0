/*
 * Drives the real QMessageBox presenter, the top-level window closer and CheckRequired under a
 * QApplication. Because present() blocks in the box's own modal loop, each test first queues an
 * action through whenBoxOpens and only then calls present(). The action reads the box and then
 * presses a button or closes it. CheckRequired reports through a RecordingPresenter installed as
 * the message presenter, and cleanup removes it.
 */
#include "core/ui/check_required.h"
#include "core/ui/message_box_presenter.h"
#include "core/ui/window_closer.h"
#include "recording_presenter.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace qx;

namespace {
// Runs `act` on the modal box once it is open (the box's own event loop
// delivers the zero timer).
void whenBoxOpens(std::function<void(QMessageBox *)> act)
{
    // The zero timer is posted before present() runs and fires once the modal box's event loop
    // starts, when activeModalWidget is that box.
    QTimer::singleShot(0, [act] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        act(box);
    });
}
} // namespace

class TestMessageBoxUi : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { setMessagePresenter(nullptr); }

    // Information and Error show only Ok, while Question and Warning show Ok and Cancel. Ok maps
    // to mrOk and Cancel to mrCancel, and no icon is set for any kind.
    void presenterShowsPlainBoxWithKindButtons_data()
    {
        QTest::addColumn<MessageKind>("kind");
        QTest::addColumn<QMessageBox::StandardButtons>("buttons");
        QTest::addColumn<QMessageBox::StandardButton>("press");
        QTest::addColumn<int>("result");
        const QMessageBox::StandardButtons okCancel = QMessageBox::Ok | QMessageBox::Cancel;
        QTest::newRow("information") << MessageKind::Information << QMessageBox::StandardButtons(QMessageBox::Ok)
                                     << QMessageBox::Ok << mrOk;
        QTest::newRow("error") << MessageKind::Error << QMessageBox::StandardButtons(QMessageBox::Ok) << QMessageBox::Ok
                               << mrOk;
        QTest::newRow("question ok") << MessageKind::Question << okCancel << QMessageBox::Ok << mrOk;
        QTest::newRow("question cancel") << MessageKind::Question << okCancel << QMessageBox::Cancel << mrCancel;
        QTest::newRow("warning cancel") << MessageKind::Warning << okCancel << QMessageBox::Cancel << mrCancel;
    }
    void presenterShowsPlainBoxWithKindButtons()
    {
        QFETCH(MessageKind, kind);
        QFETCH(QMessageBox::StandardButtons, buttons);
        QFETCH(QMessageBox::StandardButton, press);
        QFETCH(int, result);
        QString title;
        QString text;
        // Starts as Critical so the NoIcon check passes only if the action ran and read the box.
        QMessageBox::Icon icon = QMessageBox::Critical;
        QMessageBox::StandardButtons shownButtons;
        whenBoxOpens([&](QMessageBox *box) {
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            shownButtons = box->standardButtons();
            // The click ends the modal loop, so present() returns only after the values above are
            // captured.
            box->button(press)->click();
        });
        QMessageBoxPresenter presenter;
        QCOMPARE(presenter.present(kind, QStringLiteral("QX"), QStringLiteral("확인하세요")), result);
        QCOMPARE(title, QStringLiteral("QX"));
        QCOMPARE(text, QStringLiteral("확인하세요"));
        QCOMPARE(icon, QMessageBox::NoIcon);
        QCOMPARE(shownButtons, buttons);
    }

    // Escape on a Question box gives mrCancel, the same result as the Cancel button.
    void escapeOnQuestionIsCancel()
    {
        whenBoxOpens([](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); });
        QMessageBoxPresenter presenter;
        QCOMPARE(presenter.present(MessageKind::Question, QStringLiteral("QX"), QStringLiteral("?")), mrCancel);
    }

    // With no box open, closing by caption fails. Once the Information box is shown, closing it by
    // the caption QX succeeds, and present() still returns mrOk.
    void agencyTimerClosesTheRealInformationBox()
    {
        TopLevelWindowCloser closer;
        QVERIFY(!closer.closeMessageBox(QStringLiteral("QX")));
        bool closed = false;
        whenBoxOpens([&](QMessageBox *) { closed = closer.closeMessageBox(QStringLiteral("QX")); });
        QMessageBoxPresenter presenter;
        QCOMPARE(presenter.present(MessageKind::Information, QStringLiteral("QX"), QStringLiteral("i")), mrOk);
        QVERIFY(closed);
    }

    // The label is not found before show(), a different title matches nothing, and a match hides
    // the window.
    void closerFindsOwnTopLevelWindowByTitle()
    {
        TopLevelWindowCloser closer;
        QLabel ad(QStringLiteral("광고"));
        ad.setWindowTitle(QStringLiteral("DEVAD"));
        QVERIFY(!closer.closeTopLevelWindow(QStringLiteral("DEVAD")));
        ad.show();
        // Waits until the window is exposed before looking it up by title.
        QVERIFY(QTest::qWaitForWindowExposed(&ad));
        QVERIFY(!closer.closeTopLevelWindow(QStringLiteral("Other")));
        QVERIFY(closer.closeTopLevelWindow(QStringLiteral("DEVAD")));
        QVERIFY(!ad.isVisible());
    }

    // Line edits fail when empty or whitespace only and pass with text surrounded by spaces;
    // combos fail when empty; any other widget passes. A failure shows one Information box whose
    // sentence begins with the field name.
    void checkRequired_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("passes");
        QTest::newRow("empty line edit") << "edit" << "" << false;
        QTest::newRow("blank line edit") << "edit" << "  \t" << false;
        QTest::newRow("filled line edit") << "edit" << " 3층 " << true;
        QTest::newRow("empty combo") << "combo" << "" << false;
        QTest::newRow("filled combo") << "combo" << "현금" << true;
        QTest::newRow("other control") << "label" << "" << true;
    }
    void checkRequired()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(bool, passes);
        QLineEdit edit(text);
        QComboBox combo;
        // Only an editable combo keeps text set through setEditText, so the combo can carry the
        // row's text.
        combo.setEditable(true);
        combo.setEditText(text);
        QLabel label(text);
        // All three widgets are built for every row; the control column picks the one that is
        // checked.
        QWidget *widget = control == QLatin1String("edit") ? static_cast<QWidget *>(&edit)
            : control == QLatin1String("combo")            ? static_cast<QWidget *>(&combo)
                                                           : static_cast<QWidget *>(&label);
        RecordingPresenter presenter;
        setMessagePresenter(&presenter);
        QCOMPARE(CheckRequired(widget, QStringLiteral("주소")), passes);
        if (passes) {
            QVERIFY(presenter.shown.isEmpty());
        } else {
            QCOMPARE(presenter.shown.size(), 1);
            QCOMPARE(presenter.shown[0].kind, MessageKind::Information);
            QCOMPARE(presenter.shown[0].text, QStringLiteral("주소 는(은)필수 입력항목입니다"));
        }
    }
};

// Widgets and modal boxes need a QApplication, which QTEST_MAIN creates.
QTEST_MAIN(TestMessageBoxUi)
#include "test_message_box_ui.moc"
