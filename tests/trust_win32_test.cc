// brivalto.exe on a configuration whose security descriptor lets another
// account change it, or the one the README's icacls line makes. Wine keeps
// no access list of its own: it derives one from the Unix mode (the owner,
// SYSTEM and Everyone, read or all but permissions and owner), so what it
// cannot show is skipped, saying what it showed; files/windows_access_test.cc
// judges every case on every system.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/windows_access.h"
#include "gtest/gtest.h"
#include "platform/windows_preamble_win32.h"
// windows.h first: the others need its types.
#include <aclapi.h>
#include <sddl.h>

#include "process_support.h"
#include "support.h"

namespace brivalto {
namespace {

using testing::run_tool;

std::string sid_text(PSID sid) {
  LPSTR text = nullptr;
  if (!::ConvertSidToStringSidA(sid, &text)) return {};
  std::string kept(text);
  ::LocalFree(text);
  return kept;
}

std::string own_sid() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  char buffer[256];
  DWORD size = 0;
  const BOOL got = ::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size);
  ::CloseHandle(token);
  return got ? sid_text(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid) : std::string();
}

// "DOMAIN\name (S-...)", as the tool names an account, in the OEM code page.
std::string account_name(const std::string& sid) {
  PSID binary = nullptr;
  if (!::ConvertStringSidToSidA(sid.c_str(), &binary)) return sid;
  wchar_t name[256], domain[256];
  DWORD name_size = 256, domain_size = 256;
  SID_NAME_USE use;
  const BOOL found =
      ::LookupAccountSidW(nullptr, binary, name, &name_size, domain, &domain_size, &use);
  ::LocalFree(binary);
  if (!found) return sid;
  const std::wstring account = domain_size > 0 ? std::wstring(domain) + L"\\" + name : name;
  char oem[512];
  const int n =
      ::WideCharToMultiByte(CP_OEMCP, 0, account.c_str(), -1, oem, sizeof oem, nullptr, nullptr);
  return n > 0 ? std::string(oem) + " (" + sid + ")" : sid;
}

// Sets the access list an SDDL string gives ("D:P(A;OICI;FA;;;SY)...").
bool set_access(const std::string& path, const std::string& sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr))
    return false;
  BOOL present = FALSE, defaulted = FALSE;
  PACL list = nullptr;
  ::GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted);
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ::GetSecurityDescriptorControl(descriptor, &control, &revision);
  const SECURITY_INFORMATION what =
      DACL_SECURITY_INFORMATION |
      ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                     : UNPROTECTED_DACL_SECURITY_INFORMATION);
  std::string name = path;
  const DWORD error = ::SetNamedSecurityInfoA(name.data(), SE_FILE_OBJECT, what, nullptr, nullptr,
                                              present ? list : nullptr, nullptr);
  ::LocalFree(descriptor);
  return error == ERROR_SUCCESS;
}

// What the system says the access list of `path` is, as SDDL, and whether
// an entry for the object itself allows `sid` a right of `rights`.
struct ReadBack {
  std::string sddl;
  bool allows = false;
};
ReadBack read_back(const std::string& path, const std::string& sid, DWORD rights) {
  ReadBack back;
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  std::string name = path;
  if (::GetNamedSecurityInfoA(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &list, nullptr, &descriptor) != ERROR_SUCCESS)
    return back;
  LPSTR text = nullptr;
  if (::ConvertSecurityDescriptorToStringSecurityDescriptorA(
          descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
    back.sddl = text;
    ::LocalFree(text);
  }
  for (DWORD k = 0; list != nullptr && k < list->AceCount; ++k) {
    void* ace = nullptr;
    if (!::GetAce(list, k, &ace)) break;
    const auto* entry = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
    if (entry->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
        !(entry->Header.AceFlags & INHERIT_ONLY_ACE) && (entry->Mask & rights) != 0 &&
        sid_text(const_cast<DWORD*>(&entry->SidStart)) == sid)
      back.allows = true;
  }
  ::LocalFree(descriptor);
  return back;
}

// The README's line that makes C:\BBS, with the run's account for the
// account it is typed as.
struct Grant {
  std::string sid;
  std::string rights;  // SDDL: "FA", "0x1200a9"
  std::string flags;   // SDDL: "OICI"
};
std::vector<Grant> readme_grants(const std::string& readme, const std::string& own,
                                 std::string& line) {
  std::istringstream in(readme);
  const std::string start = "icacls C:\\BBS /inheritance:r /grant:r ";
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t at = line.find(start);
    if (at == std::string::npos) continue;
    std::vector<Grant> grants;
    std::istringstream words(line.substr(at + start.size()));
    for (std::string word; words >> word;) {
      const std::size_t colon = word.find(':');
      if (colon == std::string::npos) return {};
      std::string who = word.substr(0, colon), what = word.substr(colon + 1);
      Grant grant;
      if (who == "\"%USERDOMAIN%\\%USERNAME%\"")
        grant.sid = own;
      else if (who.size() > 1 && who[0] == '*')
        grant.sid = who.substr(1);
      else
        return {};
      for (const char* flag : {"(OI)", "(CI)", "(IO)"})
        if (what.rfind(flag, 0) == 0) {
          grant.flags += std::string(flag).substr(1, 2);
          what = what.substr(4);
        }
      const std::pair<const char*, const char*> rights[] = {
          {"F", "FA"}, {"M", "0x1301bf"}, {"RX", "0x1200a9"}, {"R", "0x120089"}};
      for (const auto& [simple, sddl] : rights)
        if (what == simple) grant.rights = sddl;
      if (grant.rights.empty()) return {};
      grants.push_back(grant);
    }
    return grants;
  }
  line.clear();
  return {};
}

std::string sddl_of(const std::vector<Grant>& grants) {
  std::string sddl = "D:P";
  for (const Grant& grant : grants)
    sddl += "(A;" + grant.flags + ";" + grant.rights + ";;;" + grant.sid + ")";
  return sddl;
}

class TrustWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    own_ = own_sid();
    ASSERT_FALSE(own_.empty());
    bbs_ = dir_.path() + "\\BBS";
    config_ = bbs_ + "\\BRIVALTO.CFG";
    std::filesystem::create_directories(bbs_ + "\\SCREENS");
    box_.outbound_screen = bbs_ + "\\SCREENS\\OUTGOING.ANS";
    box_.inbound_screen = bbs_ + "\\SCREENS\\INCOMING.ANS";
    box_.configure();
  }
  // The folder made as the README makes C:\BBS, then the configuration
  // written in it, which so gets what the folder hands down.
  void make_as_readme() {
    ASSERT_TRUE(set_access(bbs_, "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + own_ +
                                     ")(A;OICI;0x1200a9;;;AU)"));
    write_config();
  }
  void write_config() { testing::write_file(config_, testing::read_file(box_.config)); }

  // The run on the configuration, refused: exit status 1, no screen, and a
  // reason that names `who` and what it may change, `part`.
  void expect_refused(const std::string& who, const std::string& part, bool folder,
                      const std::string& may, const std::string& mend) {
    testing::ProcessResult r = run_tool({"-c", config_});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("Konfigurations-Fehler - beendet"), std::string::npos) << r.out;
    const std::string reason =
        "   Grund: Die Konfiguration kann ein anderes Konto als SYSTEM, die Administratoren, "
        "TrustedInstaller und dieses \x84"
        "ndern, so wird sie nicht befolgt: " +
        account_name(who) + " darf " + (folder ? "das Verzeichnis " : "die Datei ") + part +
        " \x84"
        "ndern: ";
    EXPECT_NE(r.err.find(reason), std::string::npos) << r.err << "\n" << reason;
    EXPECT_NE(r.err.find(may, r.err.find(reason)), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("   Hinweis: Abhilfe als Besitzer oder Administrator: icacls " + part +
                         " /inheritance:r" + mend + " /grant:r *" + own_ + ":"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(testing::exists(box_.outbound_screen));
  }

  testing::TempDir dir_;
  testing::Mailbox box_{dir_};
  std::string own_, bbs_, config_;
};

TEST_F(TrustWin32, AConfigurationEveryoneMayWriteIsRefused) {
  make_as_readme();
  ASSERT_TRUE(
      set_access(config_, "D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FA;;;" + own_ + ")(A;;0x1301bf;;;WD)"));
  ASSERT_TRUE(read_back(config_, "S-1-1-0", FILE_WRITE_DATA).allows)
      << read_back(config_, "S-1-1-0", FILE_WRITE_DATA).sddl;
  expect_refused("S-1-1-0", config_, false, "Daten schreiben (WD)", " /remove:g *S-1-1-0");
}

TEST_F(TrustWin32, AuthenticatedUsersModifyingByInheritanceAsUnderCIsRefused) {
  // C:\ as Windows sets it up: Authenticated Users may add folders, and
  // modify what is made in them.
  const std::string drive = dir_.path() + "\\drive";
  std::filesystem::create_directory(drive);
  ASSERT_TRUE(
      set_access(drive, "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + own_ +
                            ")(A;OICI;0x1200a9;;;BU)(A;;0x4;;;AU)(A;OICIIO;0x1301bf;;;AU)"));
  const std::string bbs = drive + "\\BBS";
  std::filesystem::create_directory(bbs);
  const ReadBack back = read_back(bbs, "S-1-5-11", DELETE);
  if (!back.allows)
    GTEST_SKIP() << "no inherited entry for Authenticated Users on a folder made in one that "
                    "hands it down; the folder shows "
                 << back.sddl;
  config_ = bbs + "\\BRIVALTO.CFG";
  write_config();
  expect_refused("S-1-5-11", bbs, true, "L\x94schen oder Umbenennen (D)", "");
}

TEST_F(TrustWin32, AFolderOnTheWayThatLetsEveryoneDeleteInItIsRefused) {
  make_as_readme();
  ASSERT_TRUE(set_access(bbs_, "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + own_ +
                                   ")(A;OICI;0x1200a9;;;WD)(A;;DC;;;WD)"));
  const ReadBack back = read_back(bbs_, "S-1-1-0", FILE_DELETE_CHILD);
  if (!back.allows)
    GTEST_SKIP() << "delete child alone is not kept; the folder shows " << back.sddl;
  expect_refused("S-1-1-0", bbs_, true, "darin L\x94schen (DC)", " /remove:g *S-1-1-0");
}

// What wine can show of the same: Everyone may change the folder.
TEST_F(TrustWin32, AFolderOnTheWayEveryoneMayChangeIsRefused) {
  make_as_readme();
  ASSERT_TRUE(set_access(
      bbs_, "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + own_ + ")(A;OICI;0x1301ff;;;WD)"));
  ASSERT_TRUE(read_back(bbs_, "S-1-1-0", DELETE).allows) << read_back(bbs_, "S-1-1-0", 0).sddl;
  expect_refused("S-1-1-0", bbs_, true, "L\x94schen oder Umbenennen (D)", " /remove:g *S-1-1-0");
}

TEST_F(TrustWin32, TheFolderTheReadmesIcaclsLineMakesIsAccepted) {
  std::string line, text_line;
  const std::vector<Grant> grants = readme_grants(
      testing::read_file(std::string(BRIVALTO_SOURCE_DIR) + "/README.md"), own_, line);
  ASSERT_FALSE(grants.empty()) << "the README has no icacls line for C:\\BBS: " << line;
  readme_grants(testing::read_file(std::string(BRIVALTO_SOURCE_DIR) + "/docs/windows/README.TXT"),
                own_, text_line);
  EXPECT_EQ(text_line.substr(text_line.find("icacls")), line) << "README.TXT differs";

  // Judged as the rule judges it: the folder, and a file that inherits it.
  platform::AccessList folder{platform::AccessList::State::kEntries, {}};
  platform::AccessList file = folder;
  for (const Grant& grant : grants) {
    const auto rights = static_cast<std::uint32_t>(
        grant.rights == "FA" ? 0x1F01FFul : std::stoul(grant.rights, nullptr, 16));
    folder.entries.push_back({grant.sid, true, rights, OBJECT_INHERIT_ACE});
    if (grant.flags.find("OI") != std::string::npos)
      file.entries.push_back({grant.sid, true, rights, INHERITED_ACE});
  }
  EXPECT_EQ(files::other_access(own_, folder, files::AccessRole::kFolder, own_),
            files::OtherAccess{})
      << line;
  EXPECT_EQ(files::other_access(own_, file, files::AccessRole::kFile, own_), files::OtherAccess{})
      << line;
  // Other accounts may read what is in it.
  bool readers = false;
  for (const Grant& grant : grants) readers = readers || grant.sid == "S-1-5-11";
  EXPECT_TRUE(readers) << line;

  // Set as the line sets it, the screens' folder writable by another
  // account, the mailbox program's.
  ASSERT_TRUE(set_access(bbs_, sddl_of(grants)));
  ASSERT_TRUE(set_access(bbs_ + "\\SCREENS", "D:AI(A;OICI;0x1301bf;;;BU)"));
  write_config();
  testing::ProcessResult r = run_tool({"-c", config_});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(testing::exists(box_.outbound_screen));
  EXPECT_TRUE(testing::exists(box_.inbound_screen));
}

}  // namespace
}  // namespace brivalto
