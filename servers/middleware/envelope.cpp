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

// Element text: character data as the parser decoded it, CDATA sections
// (which the template uses) exactly as sent. Nothing inside a CDATA section
// is decoded again, so a typed "&apos;" can never become a quote that ends a
// literal of the statement.
QString elementText(const pugi::xml_node &element)
{
    QString text;
    for (const pugi::xml_node &child : element.children()) {
        if (child.type() == pugi::node_cdata || child.type() == pugi::node_pcdata)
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
    parse.envelope.sessionToken = elementText(header.child("SessionToken")).trimmed();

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
