// One FTP download with the program's client, as the update run makes it: connect, size,
// get, disconnect. Prints the seconds the transfer took. The account comes from the
// environment (VUZ_FTP_USER, VUZ_FTP_PASSWORD), never from the command line. With "progress"
// the live progress is on, as the window has it: each report formats the counter's text and
// the pump runs.
#include "core/error.hpp"
#include "net/ftp_client.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: net_bench HOST PORT FILE DEST [passive] [progress]\n");
        return 2;
    }
    const char* user = std::getenv("VUZ_FTP_USER");
    const char* password = std::getenv("VUZ_FTP_PASSWORD");
    bool passive = false, progress = false;
    for (int i = 5; i < argc; ++i) {
        passive = passive || std::string(argv[i]) == "passive";
        progress = progress || std::string(argv[i]) == "progress";
    }
    long pumps = 0;
    vuz::net::FtpClient ftp([&pumps] { ++pumps; });
    std::string shown;
    long reports = 0;
    if (progress)
        ftp.OnWork = [&](int64_t received) {
            shown = "Transferidos: " + std::to_string(received / 1024) + " Kb";
            ++reports;
        };
    const vuz::net::FtpEndpoint endpoint{argv[1], static_cast<uint16_t>(std::stoi(argv[2]))};
    const vuz::net::FtpCredentials credentials{user ? user : "", password ? password : ""};
    const vuz::net::FtpConnectOptions options{passive ? vuz::net::FtpDataMode::Passive
                                                      : vuz::net::FtpDataMode::Active};
    try {
        auto start = std::chrono::steady_clock::now();
        ftp.Connect(endpoint, credentials, options);
        long long size = ftp.Size(argv[3]);
        ftp.Get(argv[3], argv[4]);
        ftp.Disconnect();
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("%.3f %lld %ld reports %ld pumps\n", took.count(), size, reports, pumps);
    } catch (const vuz::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
