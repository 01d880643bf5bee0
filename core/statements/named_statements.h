#pragma once
// Every statement the programs (and the riders' service stand-in) send to the
// middleware, by name: the text the program fills, the roles whose sessions
// may send it, and how the middleware decides whose rows it touches. The
// programs fill these texts, the tests send them, and the middleware's
// allow-list is generated from this one list.
#include <QString>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qx::statements {

// Who sends a statement; bits, so a statement can belong to several.
enum Role : unsigned {
    Store = 1u,          // QX_Shop, logged in as a store
    Agency = 2u,         // QX_ADM, logged in as an agency
    HeadOffice = 4u,     // QX_ADM, logged in with an administrator row (CATE "admin")
    RidersService = 8u,  // the riders' application service (qx_rider_sim stands in for it)
};
inline constexpr unsigned AgencyDesk = Agency | HeadOffice; // both log in through QX_ADM

// What a statement needs before it runs.
enum class Access {
    Session,      // a session token of one of its roles
    BeforeLogin,  // runs without a session
    StoreLogin,   // the store program's login: answers a session token
    AgencyLogin,  // the agency program's login: answers a session token
    ServiceLogin, // the riders' service login: answers a session token
    StoreList,    // as Session; the agency's stores (all or one), answered with launch tokens
};

// The rows a statement names by key rather than by an identity in the
// session's circle; the middleware checks their owner before it runs.
enum class RowOwner {
    None,       // every row it reaches is named by a circle identity (or is shared reference data)
    Order,      // ORDERS by UID (the literal compared with UID)
    Compulsion, // a forced assignment of an order (ORDERS_UID)
    Rider,      // C_DRIVER by D_ID
    Complaint,  // RIDER_COMPLAINT by UID
};

// What a statement costs the middleware's worker that runs it.
enum class Weight {
    Light, // a few rows or one write: change checks, lookups, order moves
    Heavy, // a day's orders of an agency or of many: run on workers of their
           // own, so that a desk's change check never waits behind one
};

struct NamedStatement {
    std::string_view name;
    // The text the program fills: "%s"/"%S" placeholders take a value each,
    // as qx::fillSql does; any value gives the same shape.
    std::string_view sql;
    unsigned roles = 0;
    Access access = Access::Session;
    RowOwner owner = RowOwner::None;
    // Further texts the program builds from it (optional filters, one view
    // per province): complete statements with any values.
    std::span<const std::string_view> variants = {};
    Weight weight = Weight::Light;

    QString text() const { return QString::fromUtf8(sql.data(), qsizetype(sql.size())); }
};

// Where a statement with optional conditions takes them: the program fills
// the text around it and puts its conditions (values already quoted) here.
inline constexpr std::string_view ConditionSlot = "{conditions}";

// The whole list, in no particular order.
std::span<const NamedStatement *const> all();

// The complete texts of a statement with 0 in every placeholder: its variants
// when it has any, else its own text. Any value gives the same shape, so
// their shapes are the ones the middleware admits for it.
std::vector<std::string> completeForms(const NamedStatement &statement);

} // namespace qx::statements
