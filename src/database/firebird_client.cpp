#include "database/firebird_client.hpp"

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace vuz::db {

FirebirdClient::FirebirdClient(const std::string& library_name) : library_(library_name) {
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
    interpret = library_.function<decltype(interpret)>("fb_interpret");
    shutdown = library_.function<decltype(shutdown)>("fb_shutdown");
    try {
        sqlcode = library_.function<decltype(sqlcode)>("isc_sqlcode");
    } catch (const Error&) {
        // A library without it still runs every statement; the log lacks the SQLCODE.
    }
}

const FirebirdClient& FirebirdClient::shared(const std::string& library_name) {
    static std::mutex guard;
    // Never destroyed: the library's own exit handlers end its threads, and unloading it
    // after them (or before) crashes the process on its way out.
    static auto* clients = new std::map<std::string, std::unique_ptr<FirebirdClient>>;
    std::lock_guard lock(guard);
    auto& client = (*clients)[library_name];
    if (!client)
        client = std::make_unique<FirebirdClient>(library_name);
    return *client;
}

std::string FirebirdClient::error_text(const ISC_STATUS* status) const {
    std::string text;
    char buffer[1024];
    const ISC_STATUS* cursor = status;
    while (interpret(buffer, sizeof buffer, &cursor) > 0) {
        if (!text.empty())
            text += "\n";
        text += buffer;
    }
    return text.empty() ? "The database reported an error" : text;
}

void FirebirdClient::check(const ISC_STATUS* status) const {
    if (status[0] == 1 && status[1] != 0)
        throw FirebirdError(error_text(status), static_cast<long>(status[1]),
                            sqlcode ? static_cast<long>(sqlcode(status)) : 0);
}

} // namespace vuz::db
