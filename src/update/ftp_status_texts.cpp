// The window's handlers of the FTP client's status and end-of-transfer events.
#include "platform/locale_grouping.hpp"
#include "update/grouped_number.hpp"
#include "update/package_download.hpp"
#include "update/update_run.hpp"

namespace vuz::update {

void ftpupdateStatus(UpdaterWindow& window, int status, const std::string& status_text) {
    switch (status) {
    case net::hsResolving:
        window.StatusBar1.set_text("Resolvendo..");
        break;
    case net::hsConnecting:
        window.StatusBar1.set_text("Conectando..");
        break;
    case net::hsConnected:
        window.StatusBar1.set_text("Conectado ao Servidor FTP! Aguarde..");
        break;
    case net::hsDisconnecting:
        window.StatusBar1.set_text("Desconectando..");
        break;
    case net::hsDisconnected:
        window.StatusBar1.set_text("Desconectado!");
        window.Gauge1.set_progress(100);
        break;
    case net::ftpTransfer:
        window.StatusBar1.set_text("Transferindo..");
        break;
    case net::ftpReady:
        window.StatusBar1.set_text("Lendo...");
        break;
    case net::ftpAborted:
        window.StatusBar1.set_text("Abortado!");
        break;
    default:
        window.StatusBar1.set_text(status_text);
        break;
    }
}

void ftpupdateWorkEnd(UpdaterWindow& window, net::WorkMode mode) {
    window.lblstatus.set_text(mode == net::WorkMode::Read ? "Download!!" : "Upload!!");
    // With no size from the server the count would be 4294967295 bytes, which is no size at
    // all; the download shows the bytes it actually wrote instead, once the transfer ends.
    if (window.BytesToTransfer == kUnknownPackageSize)
        return;
    window.lblcontador.set_text(
        transferred_text(window.BytesToTransfer, platform::thousands_separator()));
}

} // namespace vuz::update
