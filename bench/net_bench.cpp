// One FTP download with the program's client, as the update run makes it: connect, size,
// get, disconnect. Prints the seconds the transfer took. The account comes from the
// environment (VUZ_FTP_USER, VUZ_FTP_PASSWORD), never from the command line.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/error.hpp"
#include "net/ftp_client.hpp"

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: net_bench HOST PORT FILE DEST [passive]\n");
        return 2;
    }
    const char* user = std::getenv("VUZ_FTP_USER");
    const char* password = std::getenv("VUZ_FTP_PASSWORD");
    vuz::net::FtpClient ftp;
    ftp.Host = argv[1];
    ftp.Port = static_cast<uint16_t>(std::stoi(argv[2]));
    ftp.Username = user ? user : "";
    ftp.Password = password ? password : "";
    ftp.Passive = argc > 5 && std::string(argv[5]) == "passive";
    try {
        auto start = std::chrono::steady_clock::now();
        ftp.Connect();
        long long size = ftp.Size(argv[3]);
        ftp.Get(argv[3], argv[4]);
        ftp.Disconnect();
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("%.3f %lld\n", took.count(), size);
    } catch (const vuz::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
