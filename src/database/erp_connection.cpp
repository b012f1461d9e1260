/*
 * Creates ErpDatabase objects and runs their connection and transaction steps. Open loads the
 * process-wide client once, then attaches with the file name in the encoding that client reads.
 * StartTransaction and Commit throw rather than run without a connection or an active transaction.
 */
#include "database/erp_connection.hpp"

#include "database/parameter_blocks.hpp"
#include "platform/database_client_library.hpp"

namespace vuz::db {

std::unique_ptr<ErpDatabase> make_erp_database() {
    return std::make_unique<ErpDatabase>(platform::database_client_libraries());
}

std::unique_ptr<ErpDatabase> make_erp_database(const std::string& client_library) {
    return std::make_unique<ErpDatabase>(std::vector<std::string>{client_library});
}

ErpDatabase::ErpDatabase(std::vector<std::string> client_libraries)
    : client_libraries_(std::move(client_libraries)) {}

void ErpDatabase::Open() {
    // Opening a connection that is already open does nothing.
    if (Connected())
        return;
    if (!client_)
        client_ = &FirebirdClient::shared(client_libraries_);
    // The name goes out in the encoding the block announces.
    const bool utf8 = client_->utf8_file_names;
    database_ = Attachment(
        *client_, utf8 ? DatabaseName : platform::file_name_for_legacy_client(DatabaseName),
        database_parameter_block(Params, utf8));
}

void ErpDatabase::Close() noexcept {
    // Rollback comes first because the transaction runs on the attachment being detached.
    transaction_.rollback_quietly();
    database_.close();
}

void ErpDatabase::StartTransaction() {
    if (!Connected())
        throw Error("The database is not connected");
    transaction_.start(database_, transaction_parameter_block());
}

void ErpDatabase::Commit() {
    if (!transaction_.active())
        throw Error("No transaction is active");
    transaction_.commit();
}

} // namespace vuz::db
