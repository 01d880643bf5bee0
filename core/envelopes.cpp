#include "envelopes.h"
#include "clock.h"
#include "log.h"
#include "request_channel.h"
#include "requests.h"
#include "session.h"
#include "core/text.h"

#include <QFile>
#include <optional>
#include <QTextStream>
#include <pugixml.hpp>

namespace qx {

namespace {

bool parse(pugi::xml_document &doc, const QString &page)
{
    const QByteArray utf8 = page.toUtf8();
    return bool(doc.load_buffer(utf8.constData(), size_t(utf8.size())));
}

QString attributeAt(const pugi::xml_document &doc, const char *path, const char *attribute)
{
    // A missing node or attribute gives an empty text, because pugixml returns an empty value for
    // it.
    return QString::fromUtf8(doc.select_node(path).node().attribute(attribute).value());
}

// The template names as a comma text: entries end at an unquoted comma or
// space (spaces around a comma belong to it), an entry with a space or a
// comma is written in double quotes with inner quotes doubled, and the whole
// line is trimmed first.
QStringList splitNames(const QString &line)
{
    const QString text = line.trimmed();
    QStringList names;
    qsizetype i = 0;
    const auto skipSpaces = [&] {
        while (i < text.size() && text[i].isSpace())
            ++i;
    };
    // With `"x y", z` the quoted entry gives x y, and the comma with its spaces is skipped, so the
    // names are x y and z; `a b` gives two entries, because an unquoted space ends one.
    while (i < text.size()) {
        QString name;
        if (text[i] == QLatin1Char('"')) {
            for (++i; i < text.size(); ++i) {
                if (text[i] != QLatin1Char('"')) {
                    name += text[i];
                } else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    name += QLatin1Char('"');
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        }
        // Text after a closing quote, up to a comma or space, joins the same entry.
        while (i < text.size() && text[i] != QLatin1Char(',') && !text[i].isSpace())
            name += text[i++];
        names << name;
        skipSpaces();
        if (i < text.size() && text[i] == QLatin1Char(',')) {
            ++i;
            skipSpaces();
            if (i == text.size())
                names << QString(); // a trailing comma ends with an empty entry
        }
    }
    return names;
}

// The SQL sits in CDATA sections; a "]]>" inside a value is split across two
// sections so that no value can end the section early.
QString cdataSafe(const QString &value)
{
    QString safe = value;
    // For example, a]]>b becomes a]]]]><![CDATA[>b: the first section ends after ]], and the next
    // one starts with >.
    return safe.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
}

} // namespace

QString en_code(const QString &text)
{
    QString encoded;
    encoded.reserve(text.size() * 2);
    for (const QChar c : text) {
        // Only the low byte of each unit is kept; its low nibble comes first, then the high one,
        // each as a letter from A to P, so A (0x41) encodes to BE.
        const ushort code = c.unicode() & 0xFF;
        encoded += QChar(u'A' + (code & 0x0F));
        encoded += QChar(u'A' + (code >> 4));
    }
    return encoded;
}

bool de_code(const QString &line, QString &decoded)
{
    decoded.clear();
    // An odd length fails with decoded empty; a letter outside A to P fails with the units decoded
    // before it left in decoded.
    if (line.size() % 2 != 0)
        return false;
    decoded.reserve(line.size() / 2);
    for (qsizetype i = 0; i < line.size(); i += 2) {
        const int low = line[i].unicode() - u'A';
        const int high = line[i + 1].unicode() - u'A';
        if (low < 0 || low > 15 || high < 0 || high > 15)
            return false;
        // The first letter of a pair is the low nibble, so BE gives 1 + 16 × 4 = 0x41.
        decoded += QChar(low + 16 * high);
    }
    return true;
}

TXMLLIST readTemplates(const QString &path)
{
    TXMLLIST templates;
    QFile file(path);
    // A missing file gives an empty list without a log; every later failure logs and returns the
    // pairs read so far.
    if (!file.exists())
        return templates;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Log(QStringLiteral("XmlDataFileRead:") + file.errorString());
        return templates;
    }
    QTextStream in(&file);
    QString names;
    if (!de_code(in.readLine(), names)) {
        Log(QStringLiteral("XmlDataFileRead:line 1 is not encoded"));
        return templates;
    }
    const QStringList nameList = splitNames(names);
    // The last listed name gets no template: the loader reads lines 2 to N.
    for (qsizetype i = 0; i + 1 < nameList.size(); ++i) {
        if (in.atEnd()) {
            Log(QStringLiteral("XmlDataFileRead:missing template line %1").arg(i + 2));
            return templates;
        }
        QString text;
        if (!de_code(in.readLine(), text)) {
            Log(QStringLiteral("XmlDataFileRead:line %1 is not encoded").arg(i + 2));
            return templates;
        }
        templates.slXmlName << nameList[i];
        templates.slXmlData << text;
    }
    return templates;
}

QString templateText(const TXMLLIST &templates, const QString &path)
{
    // The base name is cut after the last slash or backslash and before the last dot, so
    // C:\x\login.xml looks up login; a name with no match gives an empty text.
    QString name = path.mid(qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    const qsizetype index = templates.slXmlName.indexOf(name);
    return index >= 0 ? templates.slXmlData[index] : QString();
}

QString fillTemplate(const QString &templateText, const QString &userId, const QString &clientKey,
                     const QString &sessionToken, const QString &query)
{
    QString text = templateText;
    text.replace(QLatin1String("UserIDString"), cdataSafe(userId));
    // The client version goes in as it is, while the user, key, token and query pass through
    // cdataSafe first; each replace changes every occurrence of its placeholder.
    text.replace(QLatin1String("ClientVerString"), CLIENT_VERSION);
    text.replace(QLatin1String("ClientKeyString"), cdataSafe(clientKey));
    text.replace(QLatin1String("SessionTokenString"), cdataSafe(sessionToken));
    text.replace(QLatin1String("QueryString"), cdataSafe(query));
    return text;
}

namespace {

QString errorTextOf(const pugi::xml_document &doc)
{
    const QString code = attributeAt(doc, "/zemk/Service/Error", "Code");
    // Success comes back as 0000 alone, anything else as code : message; that text is never empty,
    // even without an Error node, so only a parse failure gives the empty text.
    if (code == QLatin1String("0000"))
        return code;
    return code + QStringLiteral(" : ") + attributeAt(doc, "/zemk/Service/Error", "Message");
}

QStringList recordsOf(const pugi::xml_document &doc)
{
    QStringList records;
    for (const pugi::xpath_node &node : doc.select_nodes("/zemk/Service/Data/Result"))
        records << QString::fromUtf8(node.node().attribute("Value").value());
    return records;
}

std::optional<int> countOf(const pugi::xml_document &doc)
{
    bool ok = false;
    const int value = attributeAt(doc, "/zemk/Service/Data", "Count").toInt(&ok);
    // nullopt when Count is missing or is not an integer.
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

QString GetXmlErrorCode(const QString &page)
{
    pugi::xml_document doc;
    if (!parse(doc, page)) {
        Log(QStringLiteral("GetXmlErrorCode loadXML Error"));
        return {};
    }
    return errorTextOf(doc);
}

QString GetXmlClientKey(const QString &page)
{
    pugi::xml_document doc;
    if (!parse(doc, page)) {
        Log(QStringLiteral("GetXmlClientKey loadXML Error"));
        return {};
    }
    return attributeAt(doc, "/zemk/header/ClientKey", "Value");
}

QString GetXmlSessionToken(const QString &page)
{
    pugi::xml_document doc;
    if (!parse(doc, page))
        return {};
    return attributeAt(doc, "/zemk/header/SessionToken", "Value");
}

bool isSessionRefusal(const QString &page)
{
    static const QString kSessionRefused = QStringLiteral("8103");
    // A refusal carries no rows: a long page (a board) is never one, and is
    // not parsed twice for it.
    constexpr qsizetype kLongestRefusal = 4096;
    pugi::xml_document doc;
    // The length test runs first, so a page over 4096 characters is never parsed here.
    return page.size() <= kLongestRefusal && parse(doc, page)
        && attributeAt(doc, "/zemk/Service/Error", "Code") == kSessionRefused;
}

bool keepSession(const QString &loginPage, QString &sessionToken, SessionRenewal &renewal)
{
    pugi::xml_document doc;
    if (!parse(doc, loginPage))
        return false;
    const QString token = attributeAt(doc, "/zemk/header/SessionToken", "Value");
    // A page without a session token leaves sessionToken and renewal unchanged.
    if (token.isEmpty())
        return false;
    sessionToken = token;
    renewal.token = attributeAt(doc, "/zemk/header/RenewalToken", "Value");
    const qint64 lifetime = attributeAt(doc, "/zemk/header/SessionToken", "Lifetime").toLongLong();
    // A missing or non-positive Lifetime gives expiresAt 0; a Lifetime of 3600 gives the current
    // epoch seconds plus 3600.
    renewal.expiresAt = lifetime > 0 ? clock().now().toSecsSinceEpoch() + lifetime : 0;
    return true;
}

int GetXmlRecordCount(const QString &page)
{
    pugi::xml_document doc;
    if (!parse(doc, page)) {
        Log(QStringLiteral("GetXmlRecordCount loadXML Error"));
        // An unparsable page and a missing or bad Count both give 0; only the log tells them
        // apart.
        return 0;
    }
    const std::optional<int> count = countOf(doc);
    if (!count) {
        Log(QStringLiteral("GetXmlRecordCount Err : '%1' is not a valid integer value")
                .arg(attributeAt(doc, "/zemk/Service/Data", "Count")));
        return 0;
    }
    return *count;
}

QStringList GetXmlRecords(const QString &page)
{
    pugi::xml_document doc;
    return parse(doc, page) ? recordsOf(doc) : QStringList();
}

AnswerPage readAnswerPage(const QString &page)
{
    pugi::xml_document doc;
    AnswerPage answer;
    // An unparsable page comes back as a default AnswerPage.
    if (!parse(doc, page))
        return answer;
    answer.error = errorTextOf(doc);
    const QString curPage = attributeAt(doc, "/zemk/Service/Data", "CurPage");
    if (curPage.contains(QLatin1Char('/')))
        answer.pageCount = qMax(1, curPage.section(QLatin1Char('/'), 1, 1).toInt());
    answer.count = countOf(doc).value_or(0);
    // Records are read only when Count is positive, so a page with Result nodes but no Count gives
    // none.
    if (answer.count > 0)
        answer.records = recordsOf(doc);
    return answer;
}

AnswerRecords readAnswer(const QStringList &pages)
{
    // Only the first page is checked for blank text; an empty list or a blank first page means
    // nothing came back.
    if (pages.isEmpty() || pages.first().trimmed().isEmpty())
        return AnswerRecords::failure(AnswerStatus::NoAnswer);
    Records records;
    for (const QString &page : pages) {
        const AnswerPage read = readAnswerPage(page);
        if (!read.isXml()) {
            Log(QStringLiteral("GetXmlErrorCode loadXML Error"));
            // A failing later page hands back the records of the pages before it as the partial
            // value.
            return AnswerRecords::failure(AnswerStatus::Unreadable, {}, records);
        }
        if (!read.succeeded())
            return AnswerRecords::failure(AnswerStatus::Refused, read.error, records);
        for (const QString &record : read.records)
            records << GetTextSeperation(RecordSeparator, record);
    }
    return records;
}

StatementOutcome runStatement(Requests &requests, const QString &sql, const QString &clientKey)
{
    const QString page = requests.execute(sql, clientKey);
    if (page.trimmed().isEmpty())
        return StatementOutcome::failure(AnswerStatus::NoAnswer);
    // A blank page gives NoAnswer, and an unparsable one gives Unreadable, since only a parse
    // failure makes this text empty; any code but 0000 is refused with code : message as the
    // cause.
    const QString error = GetXmlErrorCode(page);
    if (error.isEmpty())
        return StatementOutcome::failure(AnswerStatus::Unreadable);
    if (error != QLatin1String("0000"))
        return StatementOutcome::failure(error);
    return Done{};
}

} // namespace qx
