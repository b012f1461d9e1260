#include "database/firebird_client.hpp"

#include "platform/database_client_library.hpp"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#if defined(_WIN32) && !defined(_WIN64)
// The 32-bit program hands these to the ERP's 32-bit client unchanged: their layout must be
// the one the client was built with (the figures of the native 32-bit client's header).
static_assert(sizeof(XSQLVAR) == 152);
static_assert(sizeof(XSQLDA) == 172);
static_assert(sizeof(isc_db_handle) == 4 && sizeof(isc_tr_handle) == 4 &&
              sizeof(isc_stmt_handle) == 4);
static_assert(sizeof(ISC_STATUS) == 4 && sizeof(ISC_LONG) == 4);
#endif

namespace vuz::db {

namespace {

const std::string& prepared(const std::string& library_name) {
    platform::prepare_database_client();
    return library_name;
}

} // namespace

FirebirdClient::FirebirdClient(const std::string& library_name) : library_(prepared(library_name)) {
    attach_database = library_.function<decltype(attach_database)>("isc_attach_database");
    detach_database = library_.function<decltype(detach_database)>("isc_detach_database");
    drop_database = library_.function<decltype(drop_database)>("isc_drop_database");
    start_transaction = library_.function<decltype(start_transaction)>("isc_start_transaction");
    commit_transaction = library_.function<decltype(commit_transaction)>("isc_commit_transaction");
    rollback_transaction =
        library_.function<decltype(rollback_transaction)>("isc_rollback_transaction");
    dsql_allocate_statement =
        library_.function<decltype(dsql_allocate_statement)>("isc_dsql_allocate_statement");
    dsql_prepare = library_.function<decltype(dsql_prepare)>("isc_dsql_prepare");
    dsql_describe = library_.function<decltype(dsql_describe)>("isc_dsql_describe");
    dsql_describe_bind = library_.function<decltype(dsql_describe_bind)>("isc_dsql_describe_bind");
    dsql_execute = library_.function<decltype(dsql_execute)>("isc_dsql_execute");
    dsql_execute2 = library_.function<decltype(dsql_execute2)>("isc_dsql_execute2");
    dsql_execute_immediate =
        library_.function<decltype(dsql_execute_immediate)>("isc_dsql_execute_immediate");
    dsql_fetch = library_.function<decltype(dsql_fetch)>("isc_dsql_fetch");
    dsql_free_statement =
        library_.function<decltype(dsql_free_statement)>("isc_dsql_free_statement");
    dsql_sql_info = library_.function<decltype(dsql_sql_info)>("isc_dsql_sql_info");
    vax_integer = library_.function<decltype(vax_integer)>("isc_vax_integer");
    interpret = library_.optional_function<decltype(interpret)>("fb_interpret");
    interprete_old = library_.optional_function<decltype(interprete_old)>("isc_interprete");
    if (!interpret && !interprete_old)
        throw Error(library_name + " não tem a função fb_interpret nem isc_interprete");
    shutdown = library_.optional_function<decltype(shutdown)>("fb_shutdown");

    auto major = library_.optional_function<decltype(&::isc_get_client_major_version)>(
        "isc_get_client_major_version");
    auto minor = library_.optional_function<decltype(&::isc_get_client_minor_version)>(
        "isc_get_client_minor_version");
    if (major && minor)
        utf8_file_names = major() > 2 || (major() == 2 && minor() >= 5);
    else
        utf8_file_names = library_.optional_symbol("fb_get_master_interface") != nullptr;
    // Only the log uses it: a library without it lacks the SQLCODE there.
    sqlcode = library_.optional_function<decltype(sqlcode)>("isc_sqlcode");
}

const FirebirdClient& FirebirdClient::shared(const std::string& library_name) {
    return shared(std::vector<std::string>{library_name});
}

const FirebirdClient& FirebirdClient::shared(const std::vector<std::string>& library_names) {
    static std::mutex guard;
    // Never destroyed: the library's own exit handlers end its threads, and unloading it
    // after them (or before) crashes the process on its way out.
    static auto* clients = new std::map<std::string, std::unique_ptr<FirebirdClient>>;
    std::lock_guard lock(guard);
    // A file that is there but cannot serve (another bitness, a missing entry point) ends
    // the search: another name would hide the cause from the log.
    std::string not_found;
    for (const auto& name : library_names) {
        auto& client = (*clients)[name];
        if (client)
            return *client;
        try {
            client = std::make_unique<FirebirdClient>(name);
            return *client;
        } catch (const platform::LibraryNotFound& e) {
            not_found += (not_found.empty() ? "" : "; ") + std::string(e.what());
        }
    }
    throw platform::LibraryNotFound(not_found.empty() ? "No client library is named" : not_found);
}

std::string FirebirdClient::error_text(const ISC_STATUS* status) const {
    std::string text;
    char buffer[1024]; // well above the 512 the older, unbounded form asks for
    const ISC_STATUS* cursor = status;
    auto next = [&] {
        return interpret ? interpret(buffer, sizeof buffer, &cursor) > 0
                         : interprete_old(buffer, const_cast<ISC_STATUS**>(&cursor)) > 0;
    };
    while (next()) {
        if (!text.empty())
            text += "\n";
        text += buffer;
    }
    return text.empty() ? "The database reported an error" : text;
}

namespace {

// The error codes of a status vector, up to its warnings: each argument is one value after
// its kind, a counted text two.
std::vector<long> error_codes(const ISC_STATUS* status) {
    std::vector<long> codes;
    for (const ISC_STATUS* p = status; *p != isc_arg_end && *p != isc_arg_warning;) {
        if (*p == isc_arg_gds)
            codes.push_back(static_cast<long>(p[1]));
        p += *p == isc_arg_cstring ? 3 : 2;
    }
    return codes;
}

} // namespace

bool FirebirdError::has_code(long code) const {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

void FirebirdClient::check(const ISC_STATUS* status) const {
    if (status[0] == 1 && status[1] != 0)
        throw FirebirdError(error_text(status), static_cast<long>(status[1]),
                            sqlcode ? static_cast<long>(sqlcode(status)) : 0, error_codes(status));
}

} // namespace vuz::db
