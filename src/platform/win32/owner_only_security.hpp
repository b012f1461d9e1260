#pragma once
// The security a file only the current user may open is created with: a protected DACL (no
// entry inherited from the folder) holding one entry, full access for the user's own SID.
// Wine keeps no such list on its files (it answers with one made from the Unix mode), so the
// tests check the list given to the system here.
#include <vector>
#include <windows.h>

namespace vuz::win32 {

class OwnerOnlySecurity {
  public:
    // Throws vuz::Error when the user's SID cannot be read or the list cannot be built.
    OwnerOnlySecurity();
    OwnerOnlySecurity(const OwnerOnlySecurity&) = delete;
    OwnerOnlySecurity& operator=(const OwnerOnlySecurity&) = delete;

    SECURITY_ATTRIBUTES* attributes() { return &attributes_; }
    PSID user() const;

  private:
    std::vector<unsigned char> token_user_;
    std::vector<unsigned char> acl_;
    SECURITY_DESCRIPTOR descriptor_{};
    SECURITY_ATTRIBUTES attributes_{};
};

} // namespace vuz::win32
