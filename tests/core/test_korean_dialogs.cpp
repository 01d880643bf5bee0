/*
 * Checks that installKoreanDialogTexts makes Qt's standard dialog buttons show Korean labels in
 * place of the English defaults.
 */
#include "core/ui/korean_dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

class TestKoreanDialogs : public QObject {
    Q_OBJECT
private slots:
    void standardButtonsSpeakKorean()
    {
        QVERIFY(qx::installKoreanDialogTexts(*qApp));
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        // The '&' mnemonic marker is removed before comparing, since a translated label may carry
        // one.
        QCOMPARE(buttons.button(QDialogButtonBox::Ok)->text().remove(QLatin1Char('&')), QStringLiteral("확인"));
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("취소"));
        QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
        // For the message box only the absence of the English word is checked.
        QVERIFY(!box.button(QMessageBox::Yes)->text().contains(QStringLiteral("Yes")));
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestKoreanDialogs)
#include "test_korean_dialogs.moc"
