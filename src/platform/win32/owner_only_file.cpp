#include "platform/owner_only_file.hpp"

#include "core/error.hpp"
#include "platform/win32/wide_text.hpp"

#include <vector>
#include <windows.h>

namespace vuz::platform {

namespace {

class Handle {
  public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() {
        if (h_ && h_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    bool valid() const { return h_ && h_ != INVALID_HANDLE_VALUE; }

  private:
    HANDLE h_;
};

// The running user's TOKEN_USER, whose SID the file's one access entry names.
std::vector<unsigned char> token_user() {
    HANDLE raw = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw))
        return {};
    const Handle token(raw);
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    if (size == 0 || !::GetTokenInformation(token.get(), TokenUser, user.data(), size, &size))
        return {};
    return user;
}

} // namespace

void write_owner_only_file(const std::string& path, std::string_view bytes) {
    const std::vector<unsigned char> user = token_user();
    if (user.empty())
        throw Error("Não foi possível saber o usuário atual para proteger " + path);
    PSID sid = reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid;
    const DWORD acl_size = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(sid);
    std::vector<unsigned char> acl_bytes(acl_size);
    auto* acl = reinterpret_cast<PACL>(acl_bytes.data());
    SECURITY_DESCRIPTOR descriptor;
    // Protected: no entry is inherited from the folder, so nobody else gets in that way.
    if (!::InitializeAcl(acl, acl_size, ACL_REVISION) ||
        !::AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, sid) ||
        !::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !::SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) ||
        !::SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
        throw Error("Não foi possível preparar a proteção de " + path);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
    const std::wstring wide = win32::to_wide(path);
    bool written_whole = false;
    {
        const Handle file(::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid())
            throw Error("Não foi possível criar " + path + " (já existe, ou a pasta não aceita)");
        DWORD written = 0;
        written_whole = ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                    &written, nullptr) &&
                        written == bytes.size() && ::FlushFileBuffers(file.get());
    }
    if (!written_whole) {
        ::DeleteFileW(wide.c_str());
        throw Error("Não foi possível escrever " + path);
    }
}

} // namespace vuz::platform
