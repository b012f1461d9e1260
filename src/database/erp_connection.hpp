#pragma once
// The window's database components: the connection Database1 with its name and parameter
// lines, and the one transaction Transaction1. The client library is loaded when the
// connection is first opened. Destruction rolls back what is uncommitted, then detaches.
#include "database/erp_database.hpp"
#include "database/firebird_handles.hpp"

#include <memory>
#include <string>
#include <vector>

namespace vuz::db {

class ErpDatabase {
  public:
    // The client is the first of `client_libraries` whose file is found.
    explicit ErpDatabase(std::vector<std::string> client_libraries);
    ~ErpDatabase() { Close(); }
    ErpDatabase(const ErpDatabase&) = delete;
    ErpDatabase& operator=(const ErpDatabase&) = delete;

    std::string DatabaseName;        // host:path
    std::vector<std::string> Params; // "name=value" lines

    bool Connected() const { return database_.connected(); }
    // Throws vuz::Error when the library is missing, FirebirdError when the server refuses.
    void Open();
    // Rolls back an active transaction, then detaches; nothing happens when closed.
    void Close() noexcept;

    bool TransactionActive() const { return transaction_.active(); }
    void StartTransaction();
    void Commit();

    Attachment& attachment() { return database_; }
    Transaction& transaction() { return transaction_; }

  private:
    std::vector<std::string> client_libraries_;
    const FirebirdClient* client_ = nullptr;
    Attachment database_;
    Transaction transaction_; // declared last: gone before the attachment it runs on
};

} // namespace vuz::db
