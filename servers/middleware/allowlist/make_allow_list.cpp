// Builds the middleware's allow-list of statement shapes from the programs'
// named statements (core/statements), each with the roles that send it.
// During the move of the programs' texts into that list, the statement
// corpus and the file of further statements still add the shapes not named
// yet, for every desk role. Writes a C++ source with one row per shape.
//
//   qx_make_allow_list OUTPUT.cpp CORPUS.sql EXTRA.sql
#include "core/statements/named_statements.h"
#include "servers/db/dialect/sql_shape.h"

#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace st = qx::statements;

struct Entry {
    std::string name;
    unsigned roles = 0;
    st::Access access = st::Access::Session;
    st::RowOwner owner = st::RowOwner::None;
    std::string sql;
};

// Any value gives the same shape: the programs' "%s" placeholders and the
// corpus's "{TOKEN}" fillings all become 0.
std::string withPlaceholdersFilled(const std::string &sql)
{
    static const std::regex placeholder(R"(%[sSd1-9]|\{[A-Z]+(:[^}]*)?\})");
    return std::regex_replace(sql, placeholder, "0");
}

void addNamed(std::vector<Entry> &entries)
{
    for (const st::NamedStatement *statement : st::all()) {
        const Entry entry{std::string(statement->name), statement->roles, statement->access, statement->owner, {}};
        // A statement with variants may fill names (a view per province):
        // only its complete variants are shapes.
        if (statement->variants.empty()) {
            entries.push_back(entry);
            entries.back().sql = std::string(statement->sql);
        }
        for (const std::string_view variant : statement->variants) {
            entries.push_back(entry);
            entries.back().sql = std::string(variant);
        }
    }
}

constexpr unsigned kUnnamedRoles = st::Store | st::AgencyDesk | st::RidersService;

st::Access accessOf(const std::string &options)
{
    if (options.find("login=store") != std::string::npos)
        return st::Access::StoreLogin;
    if (options.find("login=agency") != std::string::npos)
        return st::Access::AgencyLogin;
    if (options.find("before-login") != std::string::npos)
        return st::Access::BeforeLogin;
    if (options.find("store-list") != std::string::npos)
        return st::Access::StoreList;
    return st::Access::Session;
}

bool readCorpus(const char *path, std::vector<Entry> &entries)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    bool inEntry = false;
    while (std::getline(in, line)) {
        if (line.rfind("-- @ ", 0) == 0) {
            const std::size_t bar = line.find('|');
            std::string name = line.substr(5, bar == std::string::npos ? std::string::npos : bar - 5);
            name.erase(name.find_last_not_of(' ') + 1);
            entries.push_back({name, kUnnamedRoles,
                               accessOf(bar == std::string::npos ? std::string() : line.substr(bar)),
                               st::RowOwner::None, {}});
            inEntry = true;
        } else if (inEntry && line.rfind("--", 0) != 0 && line.find_first_not_of(" \t\r") != std::string::npos) {
            entries.back().sql += (entries.back().sql.empty() ? "" : "\n") + line;
        }
    }
    return true;
}

bool readExtra(const char *path, std::vector<Entry> &entries)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.rfind("--", 0) == 0 || line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        entries.push_back({std::string(path).substr(std::string(path).find_last_of('/') + 1) + ":" + std::to_string(number),
                           kUnnamedRoles, st::Access::Session, st::RowOwner::None, line});
    }
    return true;
}

std::string cString(const std::string &text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c == '\n' ? ' ' : c;
    }
    return out + '"';
}

const char *accessName(st::Access access)
{
    switch (access) {
    case st::Access::Session: return "Session";
    case st::Access::BeforeLogin: return "BeforeLogin";
    case st::Access::StoreLogin: return "StoreLogin";
    case st::Access::AgencyLogin: return "AgencyLogin";
    case st::Access::ServiceLogin: return "ServiceLogin";
    case st::Access::StoreList: return "StoreList";
    }
    return "Session";
}

const char *ownerName(st::RowOwner owner)
{
    switch (owner) {
    case st::RowOwner::None: return "None";
    case st::RowOwner::Order: return "Order";
    case st::RowOwner::Compulsion: return "Compulsion";
    case st::RowOwner::Rider: return "Rider";
    case st::RowOwner::Complaint: return "Complaint";
    }
    return "None";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::cerr << "usage: qx_make_allow_list OUTPUT.cpp CORPUS.sql EXTRA.sql\n";
        return 2;
    }
    std::vector<Entry> entries;
    addNamed(entries);
    const std::size_t named = entries.size();
    if (!readCorpus(argv[2], entries) || !readExtra(argv[3], entries)) {
        std::cerr << "qx_make_allow_list: cannot read the statements\n";
        return 1;
    }
    std::map<std::string, Entry> byText; // sorted output keeps rebuilds identical
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry &entry = entries[i];
        const qx::sql::StatementShape shape = qx::sql::shapeOf(withPlaceholdersFilled(entry.sql));
        if (!shape.ok || !shape.refusal.empty()) {
            std::cerr << "qx_make_allow_list: " << entry.name << ": " << (shape.ok ? shape.refusal : shape.error) << "\n";
            return 1;
        }
        auto [it, added] = byText.emplace(shape.text, entry);
        if (added)
            continue;
        if (i >= named)
            continue; // already named: the list's roles hold
        if (it->second.access != entry.access || it->second.owner != entry.owner) {
            std::cerr << "qx_make_allow_list: " << entry.name << " and " << it->second.name
                      << " have one shape but differ in access or row owner\n";
            return 1;
        }
        it->second.roles |= entry.roles;
    }
    std::ostringstream out;
    out << "// Generated by qx_make_allow_list from the programs' statements; do not edit.\n"
           "#include \"servers/middleware/allow_list.h\"\n\n"
           "namespace qx::mw {\n\nnamespace {\nconstexpr AllowedShape kShapes[] = {\n";
    for (const auto &[text, entry] : byText)
        out << "    {" << cString(text) << ", " << entry.roles << "u, Access::" << accessName(entry.access)
            << ", RowOwner::" << ownerName(entry.owner) << ", " << cString(entry.name) << "},\n";
    out << "};\n} // namespace\n\nstd::span<const AllowedShape> builtInAllowList()\n{\n    return kShapes;\n}\n\n"
           "} // namespace qx::mw\n";
    std::ofstream file(argv[1]);
    file << out.str();
    return file ? 0 : 1;
}
