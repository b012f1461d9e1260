/*
 * Builds a security descriptor whose access list has one entry, giving the running user full
 * access, for files that others cannot open. The token's TOKEN_USER bytes stay in token_user_
 * because the SID the entry names points into them. The list lives in acl_, and attributes_ points
 * at descriptor_, so the object must outlive any use of its attributes.
 */
#include "platform/win32/owner_only_security.hpp"

#include "core/error.hpp"

namespace vuz::win32 {

namespace {

class TokenHandle {
  public:
    // A failed open leaves the handle null, which token_user takes as no user.
    TokenHandle() {
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &h_))
            h_ = nullptr;
    }
    ~TokenHandle() {
        if (h_)
            ::CloseHandle(h_);
    }
    TokenHandle(const TokenHandle&) = delete;
    TokenHandle& operator=(const TokenHandle&) = delete;
    HANDLE get() const { return h_; }

  private:
    HANDLE h_ = nullptr;
};

// The running user's TOKEN_USER, whose SID the one access entry names.
std::vector<unsigned char> token_user() {
    const TokenHandle token;
    if (!token.get())
        return {};
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    if (size == 0 || !::GetTokenInformation(token.get(), TokenUser, user.data(), size, &size))
        return {};
    return user;
}

} // namespace

OwnerOnlySecurity::OwnerOnlySecurity() : token_user_(token_user()) {
    if (token_user_.empty())
        throw Error("Não foi possível saber qual é o usuário atual");
    PSID sid = user();
    // Room for the ACL header plus one allowed entry carrying this SID, the only entry added.
    const DWORD acl_size = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(sid);
    acl_.resize(acl_size);
    auto* acl = reinterpret_cast<PACL>(acl_.data());
    if (!::InitializeAcl(acl, acl_size, ACL_REVISION) ||
        !::AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, sid) ||
        !::InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
        !::SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) ||
        !::SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
        throw Error("Não foi possível montar a proteção do arquivo");
    attributes_ = {sizeof attributes_, &descriptor_, FALSE};
}

PSID OwnerOnlySecurity::user() const {
    return reinterpret_cast<const TOKEN_USER*>(token_user_.data())->User.Sid;
}

} // namespace vuz::win32
