// qx_pos_device_check: drives the point of sale's devices as the counter
// would, through the real serial code, to check an installation (or the
// simulators): a card sale, then the customer receipt and a caller ticket,
// and a kitchen ticket.
#include "pos/devices/pos_devices.h"

#include "core/clock.h"
#include "core/code_page.h"
#include "core/money.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Checks the card terminal (port 1) and the kitchen printer (port 3)."));
    parser.addHelpOption();
    const QCommandLineOption terminal(QStringLiteral("terminal"), QStringLiteral("Port 1 (COMn or a device path)."),
                                      QStringLiteral("port"));
    const QCommandLineOption kitchen(QStringLiteral("kitchen"), QStringLiteral("Port 3 (COMn or a device path)."),
                                     QStringLiteral("port"));
    const QCommandLineOption amount(QStringLiteral("amount"), QStringLiteral("Card sale amount (15000)."),
                                    QStringLiteral("won"), QStringLiteral("15000"));
    parser.addOptions({terminal, kitchen, amount});
    parser.process(app);

    qx::SystemClock clock;
    // The devices use the real serial links and clock, with an empty INI file.
    qx::pos::PosDevices devices(qx::pos::qtSerialLinkFactory(), qx::IniFile(), clock);
    qx::pos::StoreDeviceSettings settings;
    // A port is switched on only when its option is given, and both ports run at a fixed 9600.
    settings.terminal = {parser.isSet(terminal), parser.value(terminal), QStringLiteral("9600")};
    settings.kitchen = {parser.isSet(kitchen), parser.value(kitchen), QStringLiteral("9600")};
    QTextStream out(stdout);
    // Connected before LoadStoreSet so that messages from loading the ports are shown too.
    QObject::connect(&devices, &qx::pos::PosDevices::statusMessage, [&out](const QString &text) { out << text << Qt::endl; });
    devices.LoadStoreSet(settings);

    // The kitchen ticket does not depend on the terminal. It is sent first, and its result is only
    // printed.
    if (parser.isSet(kitchen)) {
        qx::pos::KitchenTicket ticket;
        ticket.destination = qx::pos::KitchenTicket::Destination::Delivery;
        ticket.number = 7;
        ticket.time = clock.now();
        ticket.items = {{QStringLiteral("짬뽕"), 2, {QStringLiteral("곱배기")}}, {QStringLiteral("군만두"), 1, {}}};
        out << (devices.printKitchenTicket(ticket) ? "kitchen ticket sent" : "kitchen ticket not sent") << Qt::endl;
    }
    // Without a terminal the check ends with 0 even when the kitchen ticket was not sent.
    if (!parser.isSet(terminal))
        return 0;
    const qint64 price = parser.value(amount).toLongLong();
    // The result stays 1 unless the approval handler below runs.
    int result = 1;
    // After an approval the handler prints the customer receipt and a caller ticket, sets success,
    // and quits half a second later instead of at once.
    QObject::connect(&devices, &qx::pos::PosDevices::OrderBuyEndProcess, [&](int flag, const qx::pos::TerminalResult &r) {
        out << "approved: flag " << flag << ", card " << r.cardNumber << ", approval " << r.approvalNumber << Qt::endl;
        // A receipt line is the item name padded on the right to 27 columns plus the amount padded
        // on the left to 15, 42 columns in all.
        QStringList content{qx::RightPad(QStringLiteral("짬뽕 x2"), QLatin1Char(' '), 27)
                            + qx::LeftPad(qx::formatMoney(price), QLatin1Char(' '), 15)};
        devices.CallReceiptPrint(price, clock.now().toString(QStringLiteral("yyyy-MM-dd HH:mm")), content,
                                 {QStringLiteral("123-45-67890"), QStringLiteral("데모분식"),
                                  QStringLiteral("서울 마포구 월드컵로 1"), QStringLiteral("0212345678")});
        devices.CallMemberPrint(QStringLiteral("01098765432"), QStringLiteral("서울 마포구 월드컵로 1"),
                                QStringLiteral("101동 202호"));
        result = 0;
        QTimer::singleShot(500, &app, &QCoreApplication::quit);
    });
    // If the sale request cannot be sent, the check fails at once without entering the event loop.
    if (!devices.SendSaling(qx::pos::TerminalKind::Card, price))
        return 1;
    // Whichever comes first, the approval's quit or this 10-second timeout, ends the loop; after a
    // timeout the result stays 1.
    QTimer::singleShot(10000, &app, [&out] {
        out << "no answer from the terminal" << Qt::endl;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    return result;
}
