#pragma once
#include <QByteArrayView>
#include <QString>

namespace qx::mw {

// How the answer to a request is laid out, decided by its template.
enum class RequestMode {
    Select,      // "SEL01": rows in one page
    SelectPages, // "SEL02": rows in pages
    Execute,     // "QUERY": a statement; the answer carries the rows affected
};

struct Envelope {
    QString templateName;
    RequestMode mode = RequestMode::Select;
    QString clientKey;
    QString userId;
    QString query;
    QString sessionToken; // empty from templates without the element: not logged in
    QString peer;         // for the log; set by the server, not read from the body
    QString address;      // the peer's address, which logins back off by; set by the server
};

struct EnvelopeParse {
    bool ok = false;
    QString errorCode;    // one of the ServiceError codes when !ok
    QString errorMessage;
    Envelope envelope;    // the client key is filled whenever it could be read
};

// Reads a request body (an XML document made from one of the request
// templates). The SQL text may be split over several CDATA sections, which
// are joined exactly as sent.
EnvelopeParse parseEnvelope(QByteArrayView body);

} // namespace qx::mw
