/*
 * Implements line-preserving INI access, colour text in the TColor style, and the typed user and
 * deployment settings built on both. Every IniFile call loads the whole file into an IniText and
 * locates the first matching section span and the key inside it. Writes edit those lines and save
 * them through QSaveFile, so nothing is cached between calls. Colours pass through parseIniInteger
 * and a name table in both directions. The user settings map INI keys to TUSER_SET members through
 * member-pointer tables.
 */
#include "settings.h"
#include "log.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <array>

namespace qx {

namespace {

// The file as lines, with what is needed to write it back the way it was.
struct IniText {
    QStringList lines;
    // Empty unless the file began with the byte-order mark; it is written back before the text, so
    // the file keeps or lacks the mark as before.
    QByteArray bom;
    // Becomes "\r\n" once any line of the file ends with it; a new or empty file uses "\n".
    QString eol = QStringLiteral("\n");
    // Whether the last line ended with a line break; true for a new file.
    bool finalEol = true;
};

const QByteArray utf8Bom("\xEF\xBB\xBF");

IniText loadIni(const QString &fileName)
{
    IniText ini;
    QFile file(fileName);
    // A missing or unreadable file reads as empty, so every read gives its default and the first
    // write creates the file.
    if (!file.open(QIODevice::ReadOnly))
        return ini;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith(utf8Bom)) {
        ini.bom = utf8Bom;
        bytes.remove(0, utf8Bom.size());
    }
    if (bytes.isEmpty())
        return ini;
    // A single CRLF anywhere switches the whole file: on saving, every line is joined with "\r\n".
    if (bytes.contains("\r\n"))
        ini.eol = QStringLiteral("\r\n");
    ini.finalEol = bytes.endsWith('\n');
    // Trace: "a\r\nb\r\n" splits into "a\r", "b\r" and "". The trailing empty piece is dropped and
    // the loop below chops each "\r", leaving "a" and "b".
    ini.lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    if (ini.finalEol)
        ini.lines.removeLast();
    for (QString &line : ini.lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return ini;
}

bool saveIni(const QString &fileName, const IniText &ini)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QString text = ini.lines.join(ini.eol);
    if (ini.finalEol)
        text += ini.eol;
    file.write(ini.bom);
    file.write(text.toUtf8());
    return file.commit();
}

std::optional<QString> sectionOf(const QString &line)
{
    // Text after the closing bracket is ignored: "[ Main ] ; x" names "Main". A line with "[" but
    // no "]" is not a header.
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return std::nullopt;
    return t.mid(1, close - 1).trimmed();
}

bool isComment(const QString &line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isKeyLine(const QString &line, const QString &key)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // Only the text before the first "=" is the name, compared trimmed and case-insensitively; a
    // commented-out ";Port=1" never matches.
    return eq >= 0 && !isComment(line) && sameName(line.left(eq).trimmed(), key);
}

// Where a section's lines are: its header and one past its last line.
struct SectionSpan {
    qsizetype header = -1;
    qsizetype end = -1;
};

// The first section of that name; later duplicates are ignored as readers do.
SectionSpan findSection(const QStringList &lines, const QString &section)
{
    SectionSpan span;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionOf(lines.at(i));
        if (!name)
            continue;
        // The next header after the match closes the span; headers before the match are just
        // skipped.
        if (span.header >= 0)
            return {span.header, i};
        if (sameName(*name, section))
            span.header = i;
    }
    // A matched section that is the last one runs to the end of the file. When nothing matched,
    // both fields stay -1.
    if (span.header >= 0)
        span.end = lines.size();
    return span;
}

qsizetype findKey(const QStringList &lines, const SectionSpan &span, const QString &key)
{
    for (qsizetype i = span.header + 1; i < span.end; ++i) {
        if (isKeyLine(lines.at(i), key))
            return i;
    }
    return -1;
}

// A new key goes after the section's last non-blank line, keeping the blank
// lines that separate it from the next section.
qsizetype insertionPoint(const QStringList &lines, const SectionSpan &span)
{
    qsizetype at = span.end;
    // Example: header at 0, "a=1" at 1, a blank at 2, next header at 3. The end, 3, steps back
    // past the blank, so the key goes in at 2. The loop never moves onto the header itself.
    while (at - 1 > span.header && lines.at(at - 1).trimmed().isEmpty())
        --at;
    return at;
}

} // namespace

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const IniText ini = loadIni(m_fileName);
    const SectionSpan span = findSection(ini.lines, section);
    if (span.header < 0)
        return defaultValue;
    const qsizetype at = findKey(ini.lines, span, key);
    if (at < 0)
        return defaultValue;
    const QString &line = ini.lines.at(at);
    // The value is everything after the first "=", trimmed: "Key = b=c" gives "b=c". A present but
    // empty value returns an empty string, not the default.
    return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    // readString's empty default makes a missing key fail parsing, so a missing key and malformed
    // text both give defaultValue.
    return parseIniInteger(readString(section, key)).value_or(defaultValue);
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    return writeValues(section, {{key, value}});
}

bool IniFile::writeValues(const QString &section, const QList<QPair<QString, QString>> &values)
{
    IniText ini = loadIni(m_fileName);
    for (const auto &[key, value] : values) {
        // Looked up again on each pass because earlier inserts shift line indexes and may have
        // just created the section.
        const SectionSpan span = findSection(ini.lines, section);
        if (span.header < 0) {
            // Trace for a missing file: lines start empty, so writing Port=9090 under Web gives
            // "[Web]" and "Port=9090", saved with a final "\n". Later keys of the same call then
            // find this section and go into it.
            ini.lines << QLatin1Char('[') + section + QLatin1Char(']') << key + QLatin1Char('=') + value;
            ini.finalEol = true;
        } else if (const qsizetype at = findKey(ini.lines, span, key); at >= 0) {
            QString &line = ini.lines[at];
            // Keeps the original spelling and spacing of the name but replaces everything after
            // "=", so "port = 80 ; old" becomes "port =9090".
            line = line.left(line.indexOf(QLatin1Char('='))) + QLatin1Char('=') + value;
        } else {
            ini.lines.insert(insertionPoint(ini.lines, span), key + QLatin1Char('=') + value);
        }
    }
    // One save for the whole batch; the result is false when opening or committing fails.
    return saveIni(m_fileName, ini);
}

QStringList IniFile::keys(const QString &section) const
{
    const IniText ini = loadIni(m_fileName);
    const SectionSpan span = findSection(ini.lines, section);
    QStringList names;
    // The header test in the condition makes a missing section (span -1, -1) yield nothing.
    // Duplicate keys are all listed.
    for (qsizetype i = span.header + 1; span.header >= 0 && i < span.end; ++i) {
        const QString &line = ini.lines.at(i);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && !isComment(line))
            names << line.left(eq).trimmed();
    }
    return names;
}

std::optional<qint32> parseIniInteger(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    qint32 value = 0;
    // Hex is read as unsigned 32 bits and then cast, so "$FFFFFFFF" gives -1. Empty text, a sign
    // after "$" or any stray character makes ok false and the result empty.
    if (t.startsWith(QLatin1Char('$')))
        value = qint32(t.mid(1).toUInt(&ok, 16));
    else if (t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        value = qint32(t.mid(2).toUInt(&ok, 16));
    else
        value = t.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

namespace {

constexpr qint32 SystemColorBase = qint32(0xFF000000);

struct NamedColor {
    const char *name;
    qint32 tcolor;
    QRgb systemRgb; // what a system colour shows as; unused for plain colours
};

// Plain colours first, so a colour that has a name is written with it.
// System colours show as the classic desktop theme draws them.
const std::array<NamedColor, 35> namedColors = {{
    {"clBlack", 0x000000, 0},
    {"clMaroon", 0x000080, 0},
    {"clGreen", 0x008000, 0},
    {"clOlive", 0x008080, 0},
    {"clNavy", 0x800000, 0},
    {"clPurple", 0x800080, 0},
    {"clTeal", 0x808000, 0},
    {"clGray", 0x808080, 0},
    {"clSilver", 0xC0C0C0, 0},
    {"clRed", 0x0000FF, 0},
    {"clLime", 0x00FF00, 0},
    {"clYellow", 0x00FFFF, 0},
    {"clBlue", 0xFF0000, 0},
    {"clFuchsia", 0xFF00FF, 0},
    {"clAqua", 0xFFFF00, 0},
    {"clWhite", 0xFFFFFF, 0},
    {"clMoneyGreen", 0xC0DCC0, 0},
    {"clSkyBlue", 0xF0CAA6, 0},
    {"clCream", 0xF0FBFF, 0},
    {"clMedGray", 0xA4A0A0, 0},
    {"clLtGray", 0xC0C0C0, 0},
    {"clDkGray", 0x808080, 0},
    {"clMenu", SystemColorBase + 4, 0xFFF0F0F0},
    {"clWindow", SystemColorBase + 5, 0xFFFFFFFF},
    {"clMenuText", SystemColorBase + 7, 0xFF000000},
    {"clWindowText", SystemColorBase + 8, 0xFF000000},
    {"clHighlight", SystemColorBase + 13, 0xFF3399FF},
    {"clHighlightText", SystemColorBase + 14, 0xFFFFFFFF},
    {"clBtnFace", SystemColorBase + 15, 0xFFF0F0F0},
    {"clBtnShadow", SystemColorBase + 16, 0xFFA0A0A0},
    {"clGrayText", SystemColorBase + 17, 0xFF6D6D6D},
    {"clBtnText", SystemColorBase + 18, 0xFF000000},
    {"clBtnHighlight", SystemColorBase + 20, 0xFFFFFFFF},
    {"clInfoText", SystemColorBase + 23, 0xFF000000},
    {"clInfoBk", SystemColorBase + 24, 0xFFFFFFE1},
}};

bool isSystemColor(qint32 tcolor)
{
    // Only a top byte of 0xFF marks a system colour; any other top byte is masked off below and
    // the value reads as a plain colour.
    return (quint32(tcolor) & 0xFF000000u) == 0xFF000000u;
}

std::optional<QColor> colorFromTColor(qint32 tcolor)
{
    if (!isSystemColor(tcolor)) {
        const quint32 bgr = quint32(tcolor) & 0xFFFFFFu;
        // TColor keeps red in the low byte: 0x0000FF (clRed) gives QColor(255, 0, 0).
        return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    }
    for (const NamedColor &c : namedColors) {
        if (c.tcolor == tcolor)
            return QColor::fromRgb(c.systemRgb);
    }
    // A system index missing from the table, such as 0xFF000001, has no colour.
    return std::nullopt;
}

qint32 tcolorOf(const QColor &color)
{
    // Alpha is dropped and the top byte is always 0, so no QColor ever maps back to a system
    // colour.
    return qint32((color.blue() << 16) | (color.green() << 8) | color.red());
}

} // namespace

std::optional<QColor> colorFromIdent(const QString &text)
{
    const QString t = text.trimmed();
    for (const NamedColor &c : namedColors) {
        // Names match case-insensitively, so "clred" works; numbers are tried only when no name
        // matches.
        if (sameName(t, QLatin1String(c.name)))
            return colorFromTColor(c.tcolor);
    }
    // Numbers may be decimal or "$"/"0x" hex, e.g. "$FF00000F" resolves to clBtnFace's colour.
    if (const auto number = parseIniInteger(t))
        return colorFromTColor(*number);
    return std::nullopt;
}

QString colorToIdent(const QColor &color)
{
    const qint32 tcolor = tcolorOf(color);
    for (const NamedColor &c : namedColors) {
        // First match wins: 0xC0C0C0 is written as clSilver, never clLtGray, and white read from
        // clWindow is written back as clWhite.
        if (c.tcolor == tcolor)
            return QLatin1String(c.name);
    }
    return QString::number(tcolor);
}

QColor systemWindowColor()
{
    // clWindow is a table entry with a system colour, so this lookup always succeeds.
    return *colorFromIdent(QStringLiteral("clWindow"));
}

QColor GetIniColor(const QString &ss_IniFile, const QString &ss_Section, const QString &ss_Key, const QColor &ss_Value)
{
    // Without the file the answer is the system window colour, not ss_Value.
    if (!QFileInfo::exists(ss_IniFile))
        return systemWindowColor();
    // The default is passed as text so that a missing key takes the same parsing path; its alpha
    // is lost along the way.
    const QString text = IniFile(ss_IniFile).readString(ss_Section, ss_Key, colorToIdent(ss_Value));
    if (const auto color = colorFromIdent(text))
        return *color;
    // A hand-edited typo must not stop a board from drawing: log it and
    // carry on with the default colour.
    Log(QStringLiteral("GetIniColor [%1] %2: '%3' is not a valid color").arg(ss_Section, ss_Key, text));
    return ss_Value;
}

bool SetIniColor(const QString &ss_IniFile, const QString &ss_Section, const QString &ss_Key, const QColor &ss_Value)
{
    // Unlike IniFile::writeString, this never creates the settings file.
    if (!QFileInfo::exists(ss_IniFile))
        return false;
    return IniFile(ss_IniFile).writeString(ss_Section, ss_Key, colorToIdent(ss_Value));
}

namespace {

const QString UserSection = QStringLiteral("User");

struct UserTextField {
    const char *key;
    QString TUSER_SET::*member;
    bool isFlag;
};

struct UserIndexField {
    const char *key;
    int TUSER_SET::*member;
    int maximum;
};

// Flag fields accept only "0" or "1" when read; the Msg texts take any value, including empty.
const std::array<UserTextField, 10> userTextFields = {{
    {"MuteSound", &TUSER_SET::MuteSound, true},
    {"StockUse", &TUSER_SET::StockUse, true},
    {"QookStatus", &TUSER_SET::QookStatus, true},
    {"StoreCard", &TUSER_SET::StoreCard, true},
    {"GoodsAdd", &TUSER_SET::GoodsAdd, true},
    {"Msg1", &TUSER_SET::Msg1, false},
    {"Msg2", &TUSER_SET::Msg2, false},
    {"Msg3", &TUSER_SET::Msg3, false},
    {"Msg4", &TUSER_SET::Msg4, false},
    {"Msg5", &TUSER_SET::Msg5, false},
}};

const std::array<UserIndexField, 2> userIndexFields = {{
    {"GoodType", &TUSER_SET::GoodType, 3},
    {"ReqTime", &TUSER_SET::ReqTime, 5},
}};

bool isFlagText(const QString &value)
{
    return value == QLatin1String("0") || value == QLatin1String("1");
}

template <typename Fields, typename Member>
const typename Fields::value_type *fieldOf(const Fields &fields, Member member)
{
    for (const auto &f : fields) {
        // Member pointers compare equal only for the same member, so a field absent from the table
        // yields nullptr.
        if (f.member == member)
            return &f;
    }
    return nullptr;
}

} // namespace

TUSER_SET readUserSet(const IniFile &ini)
{
    const TUSER_SET defaults;
    TUSER_SET set;
    for (const UserTextField &f : userTextFields) {
        const QString value = ini.readString(UserSection, QLatin1String(f.key), defaults.*f.member);
        // Example: MuteSound=yes is not flag text, so the default "0" is kept.
        set.*f.member = f.isFlag && !isFlagText(value) ? defaults.*f.member : value;
    }
    for (const UserIndexField &f : userIndexFields) {
        const int value = ini.readInteger(UserSection, QLatin1String(f.key), defaults.*f.member);
        // Example: ReqTime=7 or a non-numeric value falls back to 0.
        set.*f.member = value < 0 || value > f.maximum ? defaults.*f.member : value;
    }
    return set;
}

bool writeUserSet(TUSER_SET &set, QString TUSER_SET::*field, const QString &value, IniFile &ini)
{
    const auto *f = fieldOf(userTextFields, field);
    // The in-memory field changes first, even when the field has no key or the write fails. The
    // value is stored as given, without the read-side checks.
    set.*field = value;
    return f && ini.writeString(UserSection, QLatin1String(f->key), value);
}

bool writeUserSet(TUSER_SET &set, int TUSER_SET::*field, int value, IniFile &ini)
{
    const auto *f = fieldOf(userIndexFields, field);
    set.*field = value;
    return f && ini.writeString(UserSection, QLatin1String(f->key), QString::number(value));
}

namespace {

// An empty value is as good as a missing one: keep the default.
void readText(const IniFile &ini, const QString &section, const QString &key, QString &text)
{
    const QString value = ini.readString(section, key);
    if (!value.isEmpty())
        text = value;
}

void readPort(const IniFile &ini, const QString &section, quint16 &port)
{
    // The current port is the default, so a missing or non-numeric value, 0, or anything above
    // 65535 keeps it.
    const int value = ini.readInteger(section, QStringLiteral("Port"), port);
    if (value >= 1 && value <= 65535)
        port = quint16(value);
}

} // namespace

DeploymentSettings DeploymentSettings::load(const IniFile &ini)
{
    DeploymentSettings s;
    // Every section uses this same key name for its address.
    const QString host = QStringLiteral("Host");
    readText(ini, QStringLiteral("Server"), host, s.serverHost);
    // Accepted only from 500 to 60000 ms; otherwise the 3000 ms default stays.
    const int connectTimeout = ini.readInteger(QStringLiteral("Server"), QStringLiteral("ConnectTimeoutMs"), s.connectTimeoutMs);
    if (connectTimeout >= 500 && connectTimeout <= 60000)
        s.connectTimeoutMs = connectTimeout;
    readText(ini, QStringLiteral("Web"), host, s.webHost);
    readPort(ini, QStringLiteral("Web"), s.webPort);
    readText(ini, QStringLiteral("CallerId"), host, s.callerIdHost);
    readPort(ini, QStringLiteral("CallerId"), s.callerIdPort);
    readText(ini, QStringLiteral("Geo"), host, s.geoHost);
    readText(ini, QStringLiteral("Geo"), QStringLiteral("ApiKey"), s.geoApiKey);
    readText(ini, QStringLiteral("Map"), QStringLiteral("ApiKey"), s.mapApiKey);
    readText(ini, QStringLiteral("Map"), QStringLiteral("MarkerBase"), s.mapMarkerBase);
    readText(ini, QStringLiteral("Pos"), QStringLiteral("Database"), s.posDatabase);
    return s;
}

} // namespace qx
