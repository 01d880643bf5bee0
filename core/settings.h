#pragma once
#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace qx {

// An INI file read and written line by line: writing one key rewrites only
// that line (or adds one), so comments, unknown sections and keys, their
// order and UTF-8 text written by people or other programs stay as they were.
// Section and key names compare case-insensitively, values are trimmed.
// Every read looks at the file on disk, every write replaces it atomically.
class IniFile {
public:
    IniFile() = default;
    explicit IniFile(QString fileName) : m_fileName(std::move(fileName)) {}

    void setFileName(const QString &fileName) { m_fileName = fileName; }
    QString fileName() const { return m_fileName; }

    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // A value that is not an integer (decimal, "$hex" or "0xhex") gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // Creates the file when missing; false when it cannot be written.
    bool writeString(const QString &section, const QString &key, const QString &value);
    // Several keys of one section in a single write.
    bool writeValues(const QString &section, const QList<QPair<QString, QString>> &values);
    // The keys of a section in file order; empty when it does not exist.
    QStringList keys(const QString &section) const;

private:
    QString m_fileName;
};

// Integer text as the classic settings format writes it: decimal, or hex
// after "$" or "0x" (hex is taken as 32 bits, so "$FF000005" is negative).
std::optional<qint32> parseIniInteger(const QString &text);

// Colours are stored as a name (clRed, clSkyBlue, clWindow ...) or as a
// TColor number 0x00BBGGRR; system colours are 0xFF000000 + their index.
std::optional<QColor> colorFromIdent(const QString &text);
// The colour's name when it has one, else its TColor number in decimal.
QString colorToIdent(const QColor &color);
// The system window colour, given when the settings file does not exist.
QColor systemWindowColor();

// The colour of the key, or ss_Value when the key is missing or its text is
// neither a colour name nor a number (that case is logged).
QColor GetIniColor(const QString &ss_IniFile, const QString &ss_Section, const QString &ss_Key, const QColor &ss_Value);
// Writes the key; false without writing when the file does not exist.
bool SetIniColor(const QString &ss_IniFile, const QString &ss_Section, const QString &ss_Key, const QColor &ss_Value);

// Per-user settings, section "User". Flags are "0" or "1".
struct TUSER_SET {
    QString MuteSound = QStringLiteral("0");
    int GoodType = 0; // 0 "면", 1 "찜", 2 "피자", 3 "기타"
    QString StockUse = QStringLiteral("0");
    int ReqTime = 0; // 0 now, 1..5 for 5, 10, 15, 20, 30 minutes
    QString QookStatus = QStringLiteral("0");
    QString StoreCard = QStringLiteral("0");
    QString GoodsAdd = QStringLiteral("0");
    QString Msg1;
    QString Msg2;
    QString Msg3;
    QString Msg4;
    QString Msg5;
};

// Reads section "User"; a flag that is not "0"/"1" or an index out of its
// range falls back to its default.
TUSER_SET readUserSet(const IniFile &ini);
// Updates one field and writes its key at once, e.g.
// writeUserSet(userSet, &TUSER_SET::ReqTime, 2, settings).
bool writeUserSet(TUSER_SET &set, QString TUSER_SET::*field, const QString &value, IniFile &ini);
bool writeUserSet(TUSER_SET &set, int TUSER_SET::*field, int value, IniFile &ini);

/* Deployment settings in QX_env.ini; every one defaults to loopback so that a
   fresh install talks to the servers of the demo set-up.

   [Server]   Host     = 127.0.0.1              middleware host
   [Web]      Host     = 127.0.0.1              management web server
              Port     = 9090
   [CallerId] Host     = 127.0.0.1              caller-ID relay
              Port     = 5001
   [Geo]      Host     = http://127.0.0.1:9090  geocoding service base URL
              ApiKey   = demo
   [Pos]      Database = pos.db                 point-of-sale database file

   An empty value or a port outside 1..65535 falls back to the default. */
struct DeploymentSettings {
    QString serverHost = QStringLiteral("127.0.0.1");
    int connectTimeoutMs = 3000; // the middleware's connect, 500 to 60000 ms
    QString webHost = QStringLiteral("127.0.0.1");
    quint16 webPort = 9090;
    QString callerIdHost = QStringLiteral("127.0.0.1");
    quint16 callerIdPort = 5001;
    QString geoHost = QStringLiteral("http://127.0.0.1:9090");
    QString geoApiKey = QStringLiteral("demo");
    // The rider map: with a key the hosted map page is used, its numbered
    // marker images under the base; without one the map is drawn offline.
    QString mapApiKey;
    QString mapMarkerBase = QStringLiteral("https://maps.google.com/mapfiles/");
    QString posDatabase = QStringLiteral("pos.db");

    static DeploymentSettings load(const IniFile &ini);
};

} // namespace qx
