#pragma once
// The Firebird client library, loaded at run time: the program starts and runs without it
// and needs it only when it opens the ERP's database.
#include "core/error.hpp"
#include "platform/dynamic_library.hpp"

#include <ibase.h>
#include <string>
#include <utility>
#include <vector>

namespace vuz::db {

// An error reported by the client library or the server, with the library's own text.
struct FirebirdError : Error {
    using Error::Error;
    FirebirdError(const std::string& text, long gds, long sql, std::vector<long> codes = {})
        : Error(text), gds_code(gds), sql_code(sql), codes(std::move(codes)) {}
    long gds_code = 0; // the first error code of the status, 0 when the library gave none
    long sql_code = 0; // its SQLCODE, 0 when unknown
    // Every error code of the status, in order: the first is often the generic "Dynamic SQL
    // Error", and what went wrong comes after it.
    std::vector<long> codes;
    bool has_code(long code) const;
};

// The library starts threads of its own and must not be unloaded while they run, so the
// program loads each library once (shared()) and keeps it for the life of the process.
class FirebirdClient {
  public:
    // Throws vuz::Error when the library cannot be loaded or lacks an entry point.
    explicit FirebirdClient(const std::string& library_name);
    FirebirdClient(const FirebirdClient&) = delete;
    FirebirdClient& operator=(const FirebirdClient&) = delete;

    // The process's one client from `library_name`, loaded at the first call that succeeds.
    static const FirebirdClient& shared(const std::string& library_name);
    // The same from the first of `library_names` whose file is found; when none is, the
    // error names them all.
    static const FirebirdClient& shared(const std::vector<std::string>& library_names);

    // Throws FirebirdError with the interpreted text when `status` holds an error.
    void check(const ISC_STATUS* status) const;
    std::string error_text(const ISC_STATUS* status) const;

    decltype(&::isc_attach_database) attach_database;
    decltype(&::isc_detach_database) detach_database;
    decltype(&::isc_drop_database) drop_database;
    decltype(&::isc_start_transaction) start_transaction;
    decltype(&::isc_commit_transaction) commit_transaction;
    decltype(&::isc_rollback_transaction) rollback_transaction;
    decltype(&::isc_dsql_allocate_statement) dsql_allocate_statement;
    decltype(&::isc_dsql_prepare) dsql_prepare;
    decltype(&::isc_dsql_describe) dsql_describe;
    decltype(&::isc_dsql_describe_bind) dsql_describe_bind;
    decltype(&::isc_dsql_execute) dsql_execute;
    decltype(&::isc_dsql_execute2) dsql_execute2;
    decltype(&::isc_dsql_execute_immediate) dsql_execute_immediate;
    decltype(&::isc_dsql_fetch) dsql_fetch;
    decltype(&::isc_dsql_free_statement) dsql_free_statement;
    decltype(&::isc_dsql_sql_info) dsql_sql_info;
    decltype(&::isc_vax_integer) vax_integer;
    // Older clients (an InterBase-era gds32.dll shipped with the ERP) lack these: the
    // program works without them.
    decltype(&::fb_interpret) interpret = nullptr; // else isc_interprete
    // Unbounded, older. Its header marks it deprecated; the type still comes from that
    // declaration, so that its calling convention is the client's own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    decltype(&::isc_interprete) interprete_old = nullptr;
#pragma GCC diagnostic pop
    decltype(&::fb_shutdown) shutdown = nullptr;

    // Whether the client reads file names in UTF-8 when the parameter block says so (the
    // tag arrived with Firebird 2.5). Told by the client's own version where it exports
    // one, else by the entry point Firebird 3 added; a client with neither is older.
    bool utf8_file_names = false;
    decltype(&::isc_sqlcode) sqlcode = nullptr; // optional: only the log uses it

  private:
    platform::DynamicLibrary library_;
};

} // namespace vuz::db
