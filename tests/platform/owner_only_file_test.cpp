// The file a private key is written to: its bytes, and never over a file already there.
#include "core/utf8_path.hpp"
#include "platform/owner_only_file.hpp"
#include "support/error_of.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(OwnerOnlyFile, WritesTheBytesAndNeverReplacesAFile) {
    const vuz::test::TempDir dir;
    const std::string path = vuz::path_utf8(dir.path() / "chave ção.pem");
    vuz::platform::write_owner_only_file(path, "primeira\n");
    EXPECT_EQ(vuz::test::read_file(vuz::utf8_path(path)), "primeira\n");
    EXPECT_EQ(vuz::test::error_of([&] { vuz::platform::write_owner_only_file(path, "segunda\n"); }),
              "Não foi possível criar " + path + " (já existe, ou a pasta não aceita)");
    EXPECT_EQ(vuz::test::read_file(vuz::utf8_path(path)), "primeira\n");
}

} // namespace
