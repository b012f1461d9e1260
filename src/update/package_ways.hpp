#pragma once
// The ways a run can bring the package, smallest first: a delta from the installed program's
// version, the package compressed, the package itself. A smaller way is only a saving: any
// problem with it is logged and the next way is taken.
#include <cstdint>
#include <string>
#include <vector>

namespace vuz::update {

enum class PackageWay { Delta, Compressed, Whole };

struct WayFile {
    PackageWay way;
    std::string name; // on the FTP server, beside the package
};

// The smaller ways worth trying, in order: "P.<local_version>.zstpatch" when the installed
// version is known, then "P.zst"; none without the package's checksum file, since only its
// digest vouches for a rebuilt package. The whole package always remains, last.
std::vector<WayFile> smaller_ways(const std::string& package_name, int32_t local_version,
                                  bool has_checksum);

// The log's line of the way taken: "Pacote por diferença da versão 1005: 412.331 bytes em vez
// de 38.211.072", "Pacote comprimido: ...", "Pacote inteiro: 38.211.072 bytes". A negative
// `package_size` is one the server did not announce.
std::string way_line(PackageWay way, int32_t local_version, int64_t moved, int64_t package_size);

// The way's name in the log's lines of a way given up.
std::string way_name(PackageWay way, int32_t local_version);

} // namespace vuz::update
