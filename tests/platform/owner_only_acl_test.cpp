// The Windows form of mode 0600: the security a key file is created with. Wine answers for a
// file with a list made from its Unix mode, not the one it was given, so the list handed to
// the system is read here, as the system would read it.
#include "platform/win32/owner_only_security.hpp"

#include <gtest/gtest.h>
#include <vector>
#include <windows.h>

namespace {

std::vector<unsigned char> current_user() {
    HANDLE token = nullptr;
    EXPECT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    EXPECT_TRUE(::GetTokenInformation(token, TokenUser, user.data(), size, &size));
    ::CloseHandle(token);
    return user;
}

TEST(OwnerOnlySecurity, IsOneProtectedEntryForTheCurrentUser) {
    vuz::win32::OwnerOnlySecurity security;
    PSECURITY_DESCRIPTOR descriptor = security.attributes()->lpSecurityDescriptor;
    ASSERT_TRUE(::IsValidSecurityDescriptor(descriptor));
    EXPECT_FALSE(security.attributes()->bInheritHandle);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(::GetSecurityDescriptorControl(descriptor, &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED) << "the folder's entries would be inherited";
    BOOL present = FALSE, defaulted = FALSE;
    PACL acl = nullptr;
    ASSERT_TRUE(::GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted));
    ASSERT_TRUE(present && acl) << "no access list: everyone may open the file";
    ASSERT_EQ(acl->AceCount, 1);
    void* ace = nullptr;
    ASSERT_TRUE(::GetAce(acl, 0, &ace));
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_EQ(allowed->Mask, static_cast<ACCESS_MASK>(GENERIC_ALL));
    const std::vector<unsigned char> user = current_user();
    EXPECT_TRUE(::EqualSid(const_cast<DWORD*>(&allowed->SidStart),
                           reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid));
}

} // namespace
