// Program paths in the forms the system and Wine report them, turned into the form the
// command interpreter reads.
#include "platform/win32/plain_path.hpp"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(PlainPathForm, SharesAndDrivesLoseTheLongPathPrefix) {
    const struct {
        std::wstring reported;
        std::wstring plain;
    } cases[] = {
        {L"\\\\?\\UNC\\servidor\\vog\\VOG erp\\VUZure_zidarivozi.exe",
         L"\\\\servidor\\vog\\VOG erp\\VUZure_zidarivozi.exe"},
        // Wine 8's name of a program started from a share.
        {L"UNC\\servidor\\vog\\Gestão\\VUZure_zidarivozi.exe",
         L"\\\\servidor\\vog\\Gestão\\VUZure_zidarivozi.exe"},
        {L"\\\\?\\C:\\VOG erp\\VUZure_zidarivozi.exe", L"C:\\VOG erp\\VUZure_zidarivozi.exe"},
        {L"\\\\?\\s:\\VOG erp\\VOG.exe", L"s:\\VOG erp\\VOG.exe"},
        // Already plain, or a device path the plain form cannot name: unchanged.
        {L"C:\\VOG erp\\VUZure_zidarivozi.exe", L"C:\\VOG erp\\VUZure_zidarivozi.exe"},
        {L"\\\\servidor\\vog\\VUZure_zidarivozi.exe", L"\\\\servidor\\vog\\VUZure_zidarivozi.exe"},
        {L"\\\\?\\Volume{0a1b}\\VOG\\VOG.exe", L"\\\\?\\Volume{0a1b}\\VOG\\VOG.exe"},
        {L"\\\\.\\C:\\VOG\\VOG.exe", L"\\\\.\\C:\\VOG\\VOG.exe"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vuz::win32::plain_path_form(c.reported), c.plain);
}

TEST(PlainPathForm, APathBeyondMaxPathKeepsItsPrefix) {
    const std::wstring deep = L"\\pasta" + std::wstring(300, L'x') + L"\\VOG.exe";
    for (const std::wstring& reported : {L"\\\\?\\UNC\\servidor\\vog" + deep, L"\\\\?\\C:" + deep})
        EXPECT_EQ(vuz::win32::plain_path_form(reported), reported);
    // Wine's share name takes the prefix the system reads.
    EXPECT_EQ(vuz::win32::plain_path_form(L"UNC\\servidor\\vog" + deep),
              L"\\\\?\\UNC\\servidor\\vog" + deep);
}

} // namespace
