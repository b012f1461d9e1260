/*
 * Owns the client library's attachment, transaction and statement handles, and throws
 * FirebirdError through FirebirdClient::check when a checked call fails. A Statement is allocated
 * on an attachment and prepared in a transaction. At prepare time it describes its output columns
 * into storage it owns, so fetch after execute needs no further setup. Input values are bound as
 * plain text on each execute.
 */
#include "database/firebird_handles.hpp"

#include <cstring>

namespace vuz::db {
namespace {

// Every prepared and immediate statement uses dialect 3.
constexpr unsigned short kDialect = SQL_DIALECT_V6;

// Sizes the storage in whole long longs, rounding XSQLDA_LENGTH up so that the pointers inside
// stay aligned. On the 32-bit build one variable needs 172 bytes, which rounds to 22 long longs.
XSQLDA* sqlda_in(std::vector<long long>& storage, int vars) {
    storage.assign((XSQLDA_LENGTH(vars) + sizeof(long long) - 1) / sizeof(long long), 0);
    auto* da = reinterpret_cast<XSQLDA*>(storage.data());
    da->version = SQLDA_VERSION1;
    da->sqln = static_cast<ISC_SHORT>(vars);
    return da;
}

// Rounds up to a multiple of 8: 12 gives 16, and 16 stays 16.
size_t aligned(size_t n) {
    return (n + 7) & ~size_t(7);
}

} // namespace

Attachment::Attachment(const FirebirdClient& client, const std::string& name,
                       const std::string& dpb)
    : client_(&client) {
    // Both lengths travel as a short, so anything above 32767 would wrap.
    if (name.size() > 32767 || dpb.size() > 32767)
        throw Error("The database name is too long");
    ISC_STATUS_ARRAY status{};
    client.attach_database(status, static_cast<short>(name.size()), name.data(), &handle_,
                           static_cast<short>(dpb.size()), dpb.data());
    client.check(status);
}

Attachment Attachment::create(const FirebirdClient& client, const std::string& create_sql) {
    Attachment db;
    db.client_ = &client;
    // CREATE DATABASE runs without a transaction and fills db.handle_ with the new attachment.
    isc_tr_handle no_transaction = 0;
    ISC_STATUS_ARRAY status{};
    client.dsql_execute_immediate(status, &db.handle_, &no_transaction, 0, create_sql.c_str(),
                                  kDialect, nullptr);
    client.check(status);
    return db;
}

// Detaches this object's own attachment first and leaves the source empty, so the source's close
// does nothing.
Attachment& Attachment::operator=(Attachment&& other) noexcept {
    if (this != &other) {
        close();
        client_ = other.client_;
        handle_ = other.handle_;
        other.handle_ = 0;
    }
    return *this;
}

void Attachment::close() noexcept {
    if (!handle_)
        return;
    ISC_STATUS_ARRAY status{};
    // Errors from detaching are ignored, and the handle is cleared either way.
    client_->detach_database(status, &handle_);
    handle_ = 0;
}

void Attachment::drop() {
    ISC_STATUS_ARRAY status{};
    client_->drop_database(status, &handle_);
    client_->check(status);
    // Cleared only after check passes, so a failed drop keeps the attachment.
    handle_ = 0;
}

void Transaction::start(Attachment& db, const std::string& tpb) {
    client_ = &db.client();
    ISC_STATUS_ARRAY status{};
    client_->start_transaction(status, &handle_, short(1), db.handle(), int(tpb.size()),
                               tpb.data());
    client_->check(status);
}

void Transaction::commit() {
    ISC_STATUS_ARRAY status{};
    client_->commit_transaction(status, &handle_);
    client_->check(status);
    handle_ = 0;
}

void Transaction::rollback_quietly() noexcept {
    if (!handle_)
        return;
    ISC_STATUS_ARRAY status{};
    client_->rollback_transaction(status, &handle_);
    handle_ = 0; // a transaction that cannot be rolled back is gone with its connection
}

Statement::Statement(Attachment& db, Transaction& tr, std::string_view sql)
    : client_(db.client()), tr_(tr) {
    // The library reads a long text up to its first NUL; one inside would cut the statement.
    if (sql.find('\0') != std::string_view::npos)
        throw FirebirdError("The statement holds a NUL");
    std::string text(sql);
    ISC_STATUS_ARRAY status{};
    client_.dsql_allocate_statement(status, db.handle(), &handle_);
    client_.check(status);
    try {
        prepare(text);
    } catch (...) {
        // A failed prepare frees the handle here, because the destructor does not run for a
        // constructor that throws.
        client_.dsql_free_statement(status, &handle_, DSQL_drop);
        throw;
    }
}

void Statement::prepare(const std::string& text) {
    ISC_STATUS_ARRAY status{};
    // A length of 0 makes the library read up to the NUL that c_str() supplies; this covers texts
    // too long for the unsigned short.
    unsigned short length = text.size() < 65536 ? static_cast<unsigned short>(text.size()) : 0;
    client_.dsql_prepare(status, tr_.handle(), &handle_, length, text.c_str(), kDialect, nullptr);
    client_.check(status);

    char item = isc_info_sql_stmt_type;
    char info[16]{};
    client_.dsql_sql_info(status, &handle_, 1, &item, sizeof info, info);
    client_.check(status);
    // The reply is the item code, a two-byte little-endian length, then the value. When the item
    // is absent, type_ stays 0 and fetch returns nothing.
    if (info[0] == isc_info_sql_stmt_type) {
        short len = static_cast<short>(client_.vax_integer(info + 1, 2));
        type_ = static_cast<int>(client_.vax_integer(info + 3, len));
    }
    describe_output();
}

Statement::~Statement() {
    ISC_STATUS_ARRAY status{};
    if (handle_)
        client_.dsql_free_statement(status, &handle_, DSQL_drop);
}

void Statement::describe_output() {
    ISC_STATUS_ARRAY status{};
    XSQLDA* da = sqlda_in(out_sqlda_, 1);
    // The first describe, with room for one column, reports the real count in sqld. When there are
    // more columns, the area is rebuilt to that size and described again.
    client_.dsql_describe(status, &handle_, SQLDA_VERSION1, da);
    client_.check(status);
    if (da->sqld > da->sqln) {
        da = sqlda_in(out_sqlda_, da->sqld);
        client_.dsql_describe(status, &handle_, SQLDA_VERSION1, da);
        client_.check(status);
    }
    // Every column comes back as text or as its raw bytes, with a null indicator.
    size_t size = 0;
    for (int i = 0; i < da->sqld; ++i) {
        XSQLVAR& v = da->sqlvar[i];
        // Columns that are not text, varying, blob or array are requested as VARCHAR(64), which
        // the server converts to. Every column is marked nullable, so sqlind is always filled. A
        // VARCHAR(10) takes 16 data bytes plus 8 for its indicator; an integer column takes 72
        // plus 8.
        int type = v.sqltype & ~1;
        if (type != SQL_TEXT && type != SQL_VARYING && type != SQL_BLOB && type != SQL_ARRAY) {
            type = SQL_VARYING;
            v.sqllen = 64;
        }
        v.sqltype = static_cast<ISC_SHORT>(type | 1);
        size += aligned(v.sqllen + (type == SQL_VARYING ? 2 : 0)) + aligned(sizeof(ISC_SHORT));
    }
    // The extra long long covers the remainder of the division.
    out_data_.assign(size / sizeof(long long) + 1, 0);
    char* cursor = reinterpret_cast<char*>(out_data_.data());
    for (int i = 0; i < da->sqld; ++i) {
        XSQLVAR& v = da->sqlvar[i];
        v.sqldata = cursor;
        cursor += aligned(v.sqllen + ((v.sqltype & ~1) == SQL_VARYING ? 2 : 0));
        v.sqlind = reinterpret_cast<ISC_SHORT*>(cursor);
        cursor += aligned(sizeof(ISC_SHORT));
    }
}

void Statement::execute(const std::vector<std::string>& params) {
    ISC_STATUS_ARRAY status{};
    std::vector<long long> in_storage;
    XSQLDA* in = nullptr;
    if (!params.empty()) {
        in = sqlda_in(in_storage, static_cast<int>(params.size()));
        client_.dsql_describe_bind(status, &handle_, SQLDA_VERSION1, in);
        client_.check(status);
        if (in->sqld != static_cast<int>(params.size()))
            throw FirebirdError("The statement expects another number of values");
        for (size_t i = 0; i < params.size(); ++i) {
            XSQLVAR& v = in->sqlvar[i];
            if (params[i].size() > 32767)
                throw FirebirdError("A value is too long");
            // Each value goes as fixed-length text of its own byte length, with no null flag, and
            // the server converts it to the parameter's type.
            v.sqltype = SQL_TEXT;
            v.sqllen = static_cast<ISC_SHORT>(params[i].size());
            v.sqldata = const_cast<char*>(params[i].data());
            v.sqlind = nullptr;
        }
    }
    auto* out = reinterpret_cast<XSQLDA*>(out_sqlda_.data());
    // An EXECUTE PROCEDURE with outputs returns its single row through execute2 into the output
    // area. Other statements use execute and are read with fetch.
    if (type_ == isc_info_sql_stmt_exec_procedure && out->sqld > 0)
        client_.dsql_execute2(status, tr_.handle(), &handle_, SQLDA_VERSION1, in, out);
    else
        client_.dsql_execute(status, tr_.handle(), &handle_, SQLDA_VERSION1, in);
    client_.check(status);
}

std::optional<std::vector<std::optional<std::string>>> Statement::fetch() {
    if (type_ != isc_info_sql_stmt_select && type_ != isc_info_sql_stmt_select_for_upd)
        return std::nullopt;
    auto* out = reinterpret_cast<XSQLDA*>(out_sqlda_.data());
    ISC_STATUS_ARRAY status{};
    ISC_STATUS rc = client_.dsql_fetch(status, &handle_, SQLDA_VERSION1, out);
    // 100 is the library's end-of-cursor code.
    if (rc == 100)
        return std::nullopt;
    client_.check(status);
    std::vector<std::optional<std::string>> row;
    for (int i = 0; i < out->sqld; ++i) {
        const XSQLVAR& v = out->sqlvar[i];
        // A varying value starts with its two-byte length. Fixed text keeps its full declared
        // length, including the trailing pad.
        if (*v.sqlind < 0) {
            row.emplace_back();
        } else if ((v.sqltype & ~1) == SQL_VARYING) {
            ISC_SHORT len;
            std::memcpy(&len, v.sqldata, sizeof len);
            row.emplace_back(std::string(v.sqldata + 2, static_cast<size_t>(len)));
        } else {
            row.emplace_back(std::string(v.sqldata, static_cast<size_t>(v.sqllen)));
        }
    }
    return row;
}

} // namespace vuz::db
