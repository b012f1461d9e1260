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

void ftpupdateWork(UpdaterWindow& window, int64_t received) {
    const std::string separator = platform::thousands_separator();
    window.lblcontador.set_text(transferred_text(static_cast<uint64_t>(received), separator));
    const uint32_t size = window.BytesToTransfer;
    if (size == 0 || size == kUnknownPackageSize)
        return; // without a size the gauge stays as it is
    const uint64_t share = static_cast<uint64_t>(received) * 100 / size;
    const int percent = static_cast<int>(share > 100 ? 100 : share);
    if (percent != window.Gauge1.progress())
        window.Gauge1.set_progress(percent);
}

} // namespace vuz::update
