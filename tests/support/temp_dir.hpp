#pragma once
// A fresh folder for one test, removed with everything in it when the object goes away.
#include <filesystem>
#include <string>

namespace vuz::test {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes `bytes` to path()/name (creating sub-folders) and returns the full path.
    std::filesystem::path write(const std::string& name, const std::string& bytes) const;

  private:
    std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);

} // namespace vuz::test
