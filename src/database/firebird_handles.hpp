#pragma once
// Owners of the client library's handles: a database attachment, a transaction and a
// prepared statement. Each releases its handle when it goes away.
#include "database/firebird_client.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vuz::db {

class Attachment {
  public:
    Attachment() = default;
    // `name` is the connection string host:path; throws FirebirdError when the server refuses.
    Attachment(const FirebirdClient& client, const std::string& name, const std::string& dpb);
    // Creates the database with `create_sql` (CREATE DATABASE ...) and attaches to it.
    static Attachment create(const FirebirdClient& client, const std::string& create_sql);
    ~Attachment() { close(); }
    Attachment(Attachment&& other) noexcept { *this = std::move(other); }
    Attachment& operator=(Attachment&& other) noexcept;

    bool connected() const { return handle_ != 0; }
    void close() noexcept;
    void drop(); // drops the database and detaches
    const FirebirdClient& client() const { return *client_; }
    isc_db_handle* handle() { return &handle_; }

  private:
    const FirebirdClient* client_ = nullptr;
    isc_db_handle handle_ = 0;
};

class Transaction {
  public:
    Transaction() = default;
    ~Transaction() { rollback_quietly(); }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool active() const { return handle_ != 0; }
    void start(Attachment& db, const std::string& tpb);
    // A commit that fails leaves the transaction active.
    void commit();
    void rollback_quietly() noexcept;
    isc_tr_handle* handle() { return &handle_; }

  private:
    const FirebirdClient* client_ = nullptr;
    isc_tr_handle handle_ = 0;
};

// A statement prepared in dialect 3. Texts in and out are ISO-8859-1 bytes, as the
// connection's character set makes them; columns that are not text come back as text.
class Statement {
  public:
    Statement(Attachment& db, Transaction& tr, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds each parameter marker to a text, in order.
    void execute(const std::vector<std::string>& params = {});
    // The next row, each column empty when null; nothing when no row is left.
    std::optional<std::vector<std::optional<std::string>>> fetch();

  private:
    void prepare(const std::string& text);
    void describe_output();

    const FirebirdClient& client_;
    Transaction& tr_;
    isc_stmt_handle handle_ = 0;
    int type_ = 0;
    std::vector<long long> out_sqlda_; // XSQLDA storage, aligned for its pointers
    std::vector<long long> out_data_;  // the columns' values and null indicators
};

} // namespace vuz::db
