#include "envelope.h"
#include "service_error.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>

namespace qx::mw {
namespace {

struct TemplateMode {
    const char *name;
    RequestMode mode;
};
constexpr std::array kTemplates = {
    TemplateMode{"SEL01", RequestMode::Select},
    TemplateMode{"SEL02", RequestMode::SelectPages},
    TemplateMode{"QUERY", RequestMode::Execute},
};

struct NamedEntity {
    QStringView name;
    QChar value;
};
constexpr std::array kEntities = {
    NamedEntity{u"amp", u'&'}, NamedEntity{u"lt", u'<'}, NamedEntity{u"gt", u'>'},
    NamedEntity{u"apos", u'\''}, NamedEntity{u"quot", u'"'},
};

// A code point an XML document may carry.
bool isXmlChar(char32_t cp)
{
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF)
        || (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// "#65" or "#x41" → the character(s); empty when not a valid reference.
QString decodeNumericReference(QStringView ref)
{
    if (ref.size() < 2 || ref[0] != u'#')
        return {};
    const bool hex = ref[1] == u'x';
    const QStringView digits = ref.sliced(hex ? 2 : 1);
    const auto isDigit = [hex](QChar c) {
        return (c >= u'0' && c <= u'9')
            || (hex && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')));
    };
    if (digits.isEmpty() || digits.size() > 8 || !std::all_of(digits.begin(), digits.end(), isDigit))
        return {};
    const uint cp = digits.toUInt(nullptr, hex ? 16 : 10);
    if (!isXmlChar(cp))
        return {};
    const char32_t codePoint = cp;
    return QString::fromUcs4(&codePoint, 1);
}

QString decodeReference(QStringView ref)
{
    for (const NamedEntity &entity : kEntities) {
        if (ref == entity.name)
            return QString(entity.value);
    }
    return decodeNumericReference(ref);
}

// Element text as a parser would give it: character data as parsed, CDATA
// sections (which the template uses) with the client's escaping undone.
QString elementText(const pugi::xml_node &element)
{
    QString text;
    for (const pugi::xml_node &child : element.children()) {
        if (child.type() == pugi::node_cdata)
            text += decodeXmlEntities(QString::fromUtf8(child.value()));
        else if (child.type() == pugi::node_pcdata)
            text += QString::fromUtf8(child.value());
    }
    return text;
}

const TemplateMode *findTemplate(const char *name)
{
    for (const TemplateMode &entry : kTemplates) {
        if (qstrcmp(entry.name, name) == 0)
            return &entry;
    }
    return nullptr;
}

EnvelopeParse failure(EnvelopeParse parse, const QString &code, const QString &message)
{
    parse.ok = false;
    parse.errorCode = code;
    parse.errorMessage = message;
    return parse;
}

} // namespace

QString decodeXmlEntities(const QString &text)
{
    if (!text.contains(u'&'))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype amp = text.indexOf(u'&', pos);
        if (amp < 0)
            break;
        out += QStringView(text).sliced(pos, amp - pos);
        const qsizetype semi = text.indexOf(u';', amp + 1);
        // References are short; a far-away ';' belongs to something else.
        const QString decoded = (semi > amp && semi - amp <= 12)
            ? decodeReference(QStringView(text).sliced(amp + 1, semi - amp - 1))
            : QString();
        if (decoded.isEmpty()) {
            out += u'&';
            pos = amp + 1;
        } else {
            out += decoded;
            pos = semi + 1;
        }
    }
    out += QStringView(text).sliced(pos);
    return out;
}

EnvelopeParse parseEnvelope(QByteArrayView body)
{
    EnvelopeParse parse;
    pugi::xml_document doc;
    // Line ends are kept as sent: the SQL text may carry them into stored values.
    const unsigned options = pugi::parse_default & ~pugi::parse_eol;
    const pugi::xml_parse_result loaded =
        doc.load_buffer(body.data(), size_t(body.size()), options, pugi::encoding_utf8);
    if (!loaded)
        return failure(parse, ServiceError::NotXml,
                       QStringLiteral("request is not XML: %1").arg(QString::fromUtf8(loaded.description())));

    const pugi::xml_node root = doc.child("zemk");
    const pugi::xml_node header = root.child("header");
    parse.envelope.clientKey = elementText(header.child("ClientKey"));
    parse.envelope.userId = elementText(header.child("UserID"));

    const char *templateName = header.child("Template").attribute("Value").value();
    parse.envelope.templateName = QString::fromUtf8(templateName);
    const TemplateMode *found = findTemplate(templateName);
    if (!found)
        return failure(parse, ServiceError::UnknownTemplate,
                       QStringLiteral("unknown request template \"%1\"").arg(parse.envelope.templateName));
    parse.envelope.mode = found->mode;

    parse.envelope.query = elementText(root.child("Request").child("Query"));
    if (parse.envelope.query.trimmed().isEmpty())
        return failure(parse, ServiceError::NoQuery, QStringLiteral("request carries no query"));
    parse.ok = true;
    return parse;
}

} // namespace qx::mw
