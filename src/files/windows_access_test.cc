// Which configurations a run obeys on Windows: what no account but SYSTEM,
// the Administrators, TrustedInstaller and the run's own can change, judged
// by owners and access lists as Windows grants by them.
#include "files/windows_access.h"

#include <ostream>
#include <string>
#include <vector>

#include "fake_file_system.h"
#include "gtest/gtest.h"

namespace brivalto::files {

// How a failed expectation shows a verdict.
void PrintTo(const OtherAccess& access, std::ostream* out) {
  // Indexed by the value of the enum, so the names must stand in the order in which Kind declares
  // them: kGranted, the third, prints as "granted". A new kind needs its name here too, or the
  // index runs past the end.
  static const char* const kKinds[] = {"none", "owner", "granted", "unreadable"};
  *out << kKinds[static_cast<int>(access.kind)] << " '" << access.sid << "' 0x" << std::hex
       << access.rights << std::dec;
}

namespace {

using platform::AccessEntry;
using platform::AccessList;
using platform::Failure;
using platform::FileKind;
using platform::FileStatus;
using platform::kInheritOnly;
using Kind = OtherAccess::Kind;
using State = AccessList::State;
namespace rights = platform::rights;

// The other inheritance flags, which grant or take nothing on the object.
constexpr std::uint8_t kObjectInherit = 0x01;
constexpr std::uint8_t kContainerInherit = 0x02;
// The judging code tests no flag but kInheritOnly, so an entry with this one set must give the
// same verdict as one without it.
constexpr std::uint8_t kInherited = 0x10;

// Differs from kOther in its last number only, so a comparison of less than the whole SID would
// trust kOther and fail the cases.
const std::string kRun = "S-1-5-21-7-8-9-1001";    // the run's account
const std::string kOther = "S-1-5-21-7-8-9-1002";  // anyone else
// This group and kUsers are not in kTrustedSids, so an entry for either is reported under the
// group's own SID, whoever its members are.
const std::string kAuthenticated = "S-1-5-11";
const std::string kUsers = "S-1-5-32-545";
const std::string kSystem = "S-1-5-18";
const std::string kAdministrators = "S-1-5-32-544";
const std::string kInstaller = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
// Spelled out here and not taken from kEveryone, so a wrong SID in the header makes the cases
// fail.
const std::string kEveryoneSid = "S-1-1-0";

constexpr std::uint32_t kRead = 0x0012'00A9;    // RX
// Holds delete, but not delete child, write DAC or write owner. On a file the four write rights
// and delete count of it; on a folder delete alone does.
constexpr std::uint32_t kModify = 0x0013'01BF;  // M
constexpr std::uint32_t kFull = 0x001F'01FF;    // F
// The rights that count on each.
constexpr std::uint32_t kFileRights = rights::kWriteData | rights::kAppendData |
                                      rights::kWriteExtendedAttributes | rights::kWriteAttributes |
                                      rights::kDelete | rights::kWriteDac | rights::kWriteOwner;
// None of the rights in kFileWrite is here, which is why generic write comes to nothing on a
// folder while it counts on a file.
constexpr std::uint32_t kFolderRights =
    rights::kDeleteChild | rights::kDelete | rights::kWriteDac | rights::kWriteOwner;
constexpr std::uint32_t kLinkRights = rights::kDelete | rights::kWriteDac | rights::kWriteOwner;
// What generic write comes to on a file once masked: no delete, write DAC or write owner, which
// generic all does bring.
constexpr std::uint32_t kFileWrite = rights::kWriteData | rights::kAppendData |
                                     rights::kWriteExtendedAttributes | rights::kWriteAttributes;

AccessEntry allow(const std::string& sid, std::uint32_t granted, std::uint8_t flags = 0) {
  return {sid, true, granted, flags};
}
// The second value is what makes this a deny; the rights are then those taken away, and generic
// ones are mapped just as for an allow.
AccessEntry deny(const std::string& sid, std::uint32_t denied, std::uint8_t flags = 0) {
  return {sid, false, denied, flags};
}
// The state is kEntries even for an empty vector, so such a list allows nobody anything. A NULL
// list, which allows Everyone all, has to be built with State::kNull instead.
AccessList entries(std::vector<AccessEntry> list) { return {State::kEntries, std::move(list)}; }

// The entries every file of the README's C:\BBS has besides those of a case.
std::vector<AccessEntry> with_trusted(std::vector<AccessEntry> list,
                                      const std::string& run = kRun) {
  // These stand before the entries of the case without changing its verdict: as allows they add
  // nothing to what is denied, and other_access() passes over their SIDs as trusted. That holds
  // only if `run` is the account the judge is given too.
  std::vector<AccessEntry> all = {allow(kSystem, kFull), allow(kAdministrators, kFull),
                                  allow(run, kFull)};
  all.insert(all.end(), list.begin(), list.end());
  return all;
}

// Each case gives one allow to kOther and nothing else to an untrusted account, so the verdict
// shows what the role's mask leaves of that allow. For example, kModify on a folder must come back
// as delete alone, and kRead as no verdict at all.
TEST(WindowsAccess, EveryRightThatChangesWhatTheRunReadsCountsInItsRole) {
  struct Case {
    const char* what;
    AccessRole role;
    std::uint32_t granted;  // to another account
    // Compared for equality, not as a subset: a generic bit left in the result, or a right that
    // belongs to another role, fails the case.
    std::uint32_t counted;  // what counts of it; 0: nothing
  };
  const Case cases[] = {
      {"write data", AccessRole::kFile, rights::kWriteData, rights::kWriteData},
      {"append data", AccessRole::kFile, rights::kAppendData, rights::kAppendData},
      {"write extended attributes", AccessRole::kFile, rights::kWriteExtendedAttributes,
       rights::kWriteExtendedAttributes},
      {"write attributes", AccessRole::kFile, rights::kWriteAttributes, rights::kWriteAttributes},
      {"delete", AccessRole::kFile, rights::kDelete, rights::kDelete},
      {"write DAC", AccessRole::kFile, rights::kWriteDac, rights::kWriteDac},
      {"write owner", AccessRole::kFile, rights::kWriteOwner, rights::kWriteOwner},
      {"generic write", AccessRole::kFile, rights::kGenericWrite, kFileWrite},
      {"generic all", AccessRole::kFile, rights::kGenericAll, kFileRights},
      {"modify", AccessRole::kFile, kModify, kFileWrite | rights::kDelete},
      {"full control", AccessRole::kFile, kFull, kFileRights},
      {"read and execute", AccessRole::kFile, kRead, 0},
      {"delete child, on a file", AccessRole::kFile, rights::kDeleteChild, 0},
      // A folder on the way: what replaces or renames an entry, or itself.
      {"delete child", AccessRole::kFolder, rights::kDeleteChild, rights::kDeleteChild},
      {"delete of a folder", AccessRole::kFolder, rights::kDelete, rights::kDelete},
      {"write DAC of a folder", AccessRole::kFolder, rights::kWriteDac, rights::kWriteDac},
      {"write owner of a folder", AccessRole::kFolder, rights::kWriteOwner, rights::kWriteOwner},
      {"generic all on a folder", AccessRole::kFolder, rights::kGenericAll, kFolderRights},
      {"full control of a folder", AccessRole::kFolder, kFull, kFolderRights},
      {"modify a folder", AccessRole::kFolder, kModify, rights::kDelete},
      // Adding an entry changes none that is there: Authenticated Users on C:\.
      {"add a file", AccessRole::kFolder, rights::kWriteData, 0},
      {"add a subfolder", AccessRole::kFolder, rights::kAppendData, 0},
      {"generic write on a folder", AccessRole::kFolder, rights::kGenericWrite, 0},
      {"write attributes of a folder", AccessRole::kFolder,
       rights::kWriteAttributes | rights::kWriteExtendedAttributes, 0},
      {"read a folder", AccessRole::kFolder, kRead, 0},
      // A link followed on the way: what replaces or renames it.
      {"delete a link", AccessRole::kLink, rights::kDelete, rights::kDelete},
      {"write DAC of a link", AccessRole::kLink, rights::kWriteDac, rights::kWriteDac},
      {"write owner of a link", AccessRole::kLink, rights::kWriteOwner, rights::kWriteOwner},
      {"full control of a link", AccessRole::kLink, kFull, kLinkRights},
      {"write a link's data", AccessRole::kLink, kFileWrite | rights::kDeleteChild, 0},
  };
  for (const Case& c : cases) {
    const AccessList list = entries(with_trusted({allow(kOther, c.granted)}));
    // A verdict of kNone must be empty throughout, since the comparison takes in the SID and the
    // rights as well as the kind.
    const OtherAccess expected =
        c.counted == 0 ? OtherAccess{} : OtherAccess{Kind::kGranted, kOther, c.counted};
    // The owner is the run's account, which is trusted, so other_access() gets past the owner test
    // and the entries decide.
    EXPECT_EQ(other_access(kRun, list, c.role, kRun), expected) << c.what;
  }
  // The masks themselves are compared as well, because a right that no case grants could be added
  // to one of them and leave every verdict above as it was.
  EXPECT_EQ(rights_that_count(AccessRole::kFile), kFileRights);
  EXPECT_EQ(rights_that_count(AccessRole::kFolder), kFolderRights);
  EXPECT_EQ(rights_that_count(AccessRole::kLink), kLinkRights);
}

// These cases fix how entries work on each other: their order, their flags, and whom a deny
// reaches. The expected SID matters as much as the rights, since it tells whose entry was chosen
// when several accounts are allowed something.
TEST(WindowsAccess, EntriesAreReadAsWindowsReadsThem) {
  struct Case {
    const char* what;
    std::vector<AccessEntry> list;
    AccessRole role;
    OtherAccess expected;
  };
  // Two rules are easy to break here. The account is chosen by the first allow whose SID has any
  // right that counts over the whole list: read for Authenticated Users, write data for Users,
  // then delete for Authenticated Users names Authenticated Users, with delete. The rights are
  // summed over that SID's entries: write data and, two entries later, write owner come back
  // together, and the delete of Users between them stays out.
  const std::vector<Case> cases = {
      {"the accounts trusted, with full control", {}, AccessRole::kFile, {}},
      {"TrustedInstaller, with full control", {allow(kInstaller, kFull)}, AccessRole::kFile, {}},
      {"SYSTEM, by a generic right", {allow(kSystem, rights::kGenericAll)}, AccessRole::kFile, {}},
      {"an empty list: nobody but the owner", {}, AccessRole::kFolder, {}},
      {"everyone may write",
       {allow(kEveryoneSid, kModify)},
       AccessRole::kFile,
       {Kind::kGranted, kEveryoneSid, kFileWrite | rights::kDelete}},
      {"Authenticated Users may modify, inherited from C:\\",
       {allow(kAuthenticated, kModify, kInherited)},
       AccessRole::kFile,
       {Kind::kGranted, kAuthenticated, kFileWrite | rights::kDelete}},
      {"the same inherited by a folder, which they may so rename",
       {allow(kAuthenticated, kModify, kObjectInherit | kContainerInherit | kInherited)},
       AccessRole::kFolder,
       {Kind::kGranted, kAuthenticated, rights::kDelete}},
      // C:\ itself: they may add folders, and modify what they add.
      {"inherit-only entries grant nothing on the folder itself",
       {allow(kAuthenticated, rights::kAppendData),
        allow(kAuthenticated, kModify, kObjectInherit | kContainerInherit | kInheritOnly),
        allow("S-1-3-0", kFull, kObjectInherit | kContainerInherit | kInheritOnly)},
       AccessRole::kFolder,
       {}},
      {"nor on a file",
       {allow(kEveryoneSid, kFull, kObjectInherit | kInheritOnly)},
       AccessRole::kFile,
       {}},
      {"a deny before an allow takes the right away",
       {deny(kOther, rights::kWriteData), allow(kOther, rights::kWriteData)},
       AccessRole::kFile,
       {}},
      {"only the rights it names",
       {deny(kOther, rights::kWriteData), allow(kOther, rights::kWriteData | rights::kDelete)},
       AccessRole::kFile,
       {Kind::kGranted, kOther, rights::kDelete}},
      {"a deny after the allow takes nothing away",
       {allow(kOther, rights::kWriteData), deny(kOther, rights::kWriteData)},
       AccessRole::kFile,
       {Kind::kGranted, kOther, rights::kWriteData}},
      {"a generic deny takes the rights it stands for",
       {deny(kOther, rights::kGenericWrite), allow(kOther, kFileWrite)},
       AccessRole::kFile,
       {}},
      {"a deny to Everyone takes the right from all",
       {deny(kEveryoneSid, kFileRights), allow(kAuthenticated, kModify)},
       AccessRole::kFile,
       {}},
      {"a deny to a group leaves it to the others of Everyone",
       {deny(kAuthenticated, kFileRights), allow(kEveryoneSid, rights::kWriteData)},
       AccessRole::kFile,
       {Kind::kGranted, kEveryoneSid, rights::kWriteData}},
      {"a deny to one account leaves it to another",
       {deny(kOther, kFileRights), allow(kUsers, rights::kAppendData)},
       AccessRole::kFile,
       {Kind::kGranted, kUsers, rights::kAppendData}},
      {"an inherit-only deny takes nothing away",
       {deny(kOther, kFileRights, kObjectInherit | kInheritOnly), allow(kOther, rights::kDelete)},
       AccessRole::kFile,
       {Kind::kGranted, kOther, rights::kDelete}},
      {"all an account is allowed, over its entries",
       {allow(kOther, rights::kWriteData), allow(kUsers, rights::kDelete),
        allow(kOther, rights::kWriteOwner)},
       AccessRole::kFile,
       {Kind::kGranted, kOther, rights::kWriteData | rights::kWriteOwner}},
      {"the first account whose entries allow a right that counts",
       {allow(kAuthenticated, kRead), allow(kUsers, rights::kWriteData),
        allow(kAuthenticated, rights::kDelete)},
       AccessRole::kFile,
       {Kind::kGranted, kAuthenticated, rights::kDelete}},
      {"not one that is only allowed what does not count",
       {allow(kAuthenticated, kRead), allow(kUsers, rights::kDeleteChild)},
       AccessRole::kFolder,
       {Kind::kGranted, kUsers, rights::kDeleteChild}},
      {"a deny names nobody: the first account allowed is",
       {deny(kOther, rights::kWriteData), allow(kUsers, rights::kDelete),
        allow(kOther, rights::kDelete)},
       AccessRole::kFile,
       {Kind::kGranted, kUsers, rights::kDelete}},
      {"an entry whose account could not be read",
       {allow("", rights::kWriteData)},
       AccessRole::kFile,
       {Kind::kGranted, "", rights::kWriteData}},
  };
  // Owner and run account are both kRun, so no case can end at the owner test; the entries of the
  // case come after the three trusted ones.
  for (const Case& c : cases)
    EXPECT_EQ(other_access(kRun, entries(with_trusted(c.list)), c.role, kRun), c.expected)
        << c.what;
}

// Covers what is settled before an entry is read: no list, an unreadable one, an unknown or
// untrusted owner, and a NULL list. The order of those tests shows in the cases where two of them
// apply at once.
TEST(WindowsAccess, AnOwnerOtherThanTheTrustedAccountsOrAMissingListCounts) {
  // Others may only read by this list, so where it is used a verdict other than kNone can come
  // from the owner alone.
  const AccessList good = entries(with_trusted({allow(kAuthenticated, kRead)}));
  struct Case {
    const char* what;
    std::string owner;
    AccessList list;
    AccessRole role;
    OtherAccess expected;
  };
  // The empty owner appears twice with different results. With a list that was read it gives
  // kUnreadable; with a default AccessList it gives kNone, since a list in state kNone is tested
  // before the owner. An untrusted owner likewise hides the full control of Everyone in the same
  // object, and its verdict carries no rights.
  const std::vector<Case> cases = {
      {"the run's own", kRun, good, AccessRole::kFile, {}},
      {"SYSTEM's", kSystem, good, AccessRole::kFile, {}},
      {"the Administrators'", kAdministrators, good, AccessRole::kFolder, {}},
      {"TrustedInstaller's", kInstaller, good, AccessRole::kFolder, {}},
      {"another account's", kOther, good, AccessRole::kFile, {Kind::kOwner, kOther}},
      {"a group's", kUsers, good, AccessRole::kFolder, {Kind::kOwner, kUsers}},
      {"another account's, with no entry for it",
       kOther,
       entries({allow(kSystem, kFull)}),
       AccessRole::kFile,
       {Kind::kOwner, kOther}},
      {"an owner first, before an entry",
       kOther,
       entries({allow(kEveryoneSid, kFull)}),
       AccessRole::kFile,
       {Kind::kOwner, kOther}},
      {"an owner unknown", "", good, AccessRole::kFile, {Kind::kUnreadable, ""}},
      {"settings the run may not read",
       kRun,
       {State::kUnreadable, {}},
       AccessRole::kFolder,
       {Kind::kUnreadable, ""}},
      {"a NULL list: Everyone may do all",
       kRun,
       {State::kNull, {}},
       AccessRole::kFile,
       {Kind::kGranted, kEveryoneSid, kFileRights}},
      {"on a folder too",
       kAdministrators,
       {State::kNull, {}},
       AccessRole::kFolder,
       {Kind::kGranted, kEveryoneSid, kFolderRights}},
      {"nothing to judge: no file on a disk", "", {}, AccessRole::kFile, {}},
  };
  // The run account stays kRun while the owner varies, so the owners that pass do so as the run's
  // own or through kTrustedSids.
  for (const Case& c : cases)
    EXPECT_EQ(other_access(c.owner, c.list, c.role, kRun), c.expected) << c.what;
  // An account unknown is trusted for nobody.
  EXPECT_EQ(other_access(kOther, good, AccessRole::kFile, ""), (OtherAccess{Kind::kOwner, kOther}));
  // The owner passes through kTrustedSids, which needs no run account. The entry's empty SID
  // equals the empty run account, yet must not be taken for it, so its delete is reported.
  EXPECT_EQ(other_access(kSystem, entries({allow("", rights::kDelete)}), AccessRole::kFile, ""),
            (OtherAccess{Kind::kGranted, "", rights::kDelete}));
}

// The fake file system's accounts are numbers: the run's is "1001", and
// every account's name is "0".
const std::string kFakeRun = "1001";

// One look of the walk: `path` in the folder `folder_path`.
WayStep look(std::string folder_path, FileStatus folder, std::string path, FileStatus entry) {
  // `folder` is what gets judged for this step, under the name `folder_path`; `entry` is judged in
  // the walk only if it is a link. A file or folder put in `entry` alone therefore gets no verdict
  // from this look.
  WayStep step;
  step.folder_path = std::move(folder_path);
  step.folder = std::move(folder);
  step.path = std::move(path);
  step.entry = std::move(entry);
  return step;
}

// A folder, link or file as the walk saw it.
FileStatus object(FileKind kind, std::vector<AccessEntry> extra, std::string owner = kFakeRun) {
  // Owner and run entry default to kFakeRun, not kRun, because judge_windows_trust() asks the fake
  // for the run's account. With `extra` empty, the object passes in any role.
  FileStatus status;
  status.kind = kind;
  status.owner_sid = std::move(owner);
  status.access = entries(with_trusted(std::move(extra), kFakeRun));
  return status;
}

// Runs the whole walk over a drive, a folder, perhaps a link, and a file. Several objects of a
// case may be open to others; the expected part shows which one comes first on the way and so ends
// the walk.
TEST(WindowsAccess, TheFirstFolderLinkOrFileOnTheWayAnotherAccountCanChangeIsNamed) {
  // Passes as a folder: adding a subfolder does not count, and the second entry is inherit-only,
  // so its kModify is skipped. Without that skip the drive would fail with delete in each case
  // that uses this list.
  const std::vector<AccessEntry> root = {
      allow(kAuthenticated, rights::kAppendData),
      allow(kAuthenticated, kModify, kObjectInherit | kContainerInherit | kInheritOnly)};
  const std::vector<AccessEntry> inherited = {allow(kAuthenticated, kModify, kInherited)};
  const std::vector<AccessEntry> readers = {allow(kAuthenticated, kRead, kInherited)};
  struct Case {
    const char* what;
    // Extra entries for each object, on top of the trusted accounts' full control; `link` has no
    // effect unless `through_link` is set.
    std::vector<AccessEntry> drive, bbs, link, file;
    bool through_link;  // BBS is reached by a link "C:\Box" first
    Failure why;
    std::string part;
    bool folder;
    std::string sid;
    std::uint32_t rights;
  };
  // With the inherited kModify on both folder and file, the drive passes, then C:\BBS fails with
  // delete, and the file is not reached. Had the file been judged first, the rights would be the
  // four writes and delete, and part_is_folder would be false.
  const std::vector<Case> cases = {
      {"the README's C:\\BBS", root, readers, readers, readers, false, Failure::kNone, "", false,
       "", 0},
      {"and through a link of its own", root, readers, readers, readers, true, Failure::kNone, "",
       false, "", 0},
      {"C:\\BBS as Windows makes it",
       root,
       inherited,
       {},
       inherited,
       false,
       Failure::kUntrustedOthers,
       "C:\\BBS",
       true,
       kAuthenticated,
       rights::kDelete},
      {"a folder that lets Users delete in it",
       root,
       {allow(kUsers, rights::kDeleteChild)},
       {},
       readers,
       false,
       Failure::kUntrustedOthers,
       "C:\\BBS",
       true,
       kUsers,
       rights::kDeleteChild},
      {"a root that lets Everyone delete in it",
       {allow(kEveryoneSid, kFull)},
       readers,
       {},
       readers,
       false,
       Failure::kUntrustedOthers,
       "C:\\",
       true,
       kEveryoneSid,
       kFolderRights},
      {"a file everyone may write",
       root,
       readers,
       {},
       {allow(kEveryoneSid, kModify)},
       false,
       Failure::kUntrustedOthers,
       "C:\\BBS\\BRIVALTO.CFG",
       false,
       kEveryoneSid,
       kFileWrite | rights::kDelete},
      {"a link another account may replace",
       root,
       readers,
       {allow(kOther, rights::kDelete)},
       readers,
       true,
       Failure::kUntrustedOthers,
       "C:\\Box",
       false,
       kOther,
       rights::kDelete},
  };
  for (const Case& c : cases) {
    testing::FakeFileSystem fs;
    // Has to agree with kFakeRun: with another account here, the objects that kFakeRun owns would
    // fail as those of an untrusted owner.
    fs.set_process_owner(1001);
    std::vector<WayStep> way;
    // An owner trusted through kTrustedSids and not as the run's own, so the walk has to accept
    // both sorts of owner on one way.
    FileStatus drive = object(FileKind::kDirectory, c.drive, kInstaller);
    FileStatus bbs = object(FileKind::kDirectory, c.bbs);
    if (c.through_link) {
      // The link is judged right after the folder that holds it. The next look starts from the
      // drive again, which is judged a second time with the same result.
      way.push_back(look("C:\\", drive, "C:\\Box", object(FileKind::kLink, c.link)));
      way.push_back(look("C:\\", drive, "C:\\BBS", bbs));
    } else {
      way.push_back(look("C:\\", drive, "C:\\BBS", bbs));
    }
    Location at;
    at.path = "C:\\BBS\\BRIVALTO.CFG";
    // The file is judged from this status once the walk is over, so an open file is named only if
    // the folders and links before it pass.
    at.status = object(FileKind::kRegular, c.file);
    // This look is what gets C:\BBS judged: a folder counts as the `folder` of a step, not as the
    // `entry` of the one before. Left out, the cases that expect C:\BBS to be named would fail.
    way.push_back(look("C:\\BBS", bbs, at.path, at.status));
    const platform::FileFailure f = judge_windows_trust(fs, at, way);
    EXPECT_EQ(f.why, c.why) << c.what;
    // The name comes from owner_name(), asked with the SID of the verdict. Each failing case here
    // has a SID, so each gets the fake's one name.
    EXPECT_EQ(f.who, c.why == Failure::kNone ? "" : "0") << c.what;
    EXPECT_EQ(f.part, c.part) << c.what;
    EXPECT_EQ(f.part_is_folder, c.folder) << c.what;
    EXPECT_EQ(f.sid, c.sid) << c.what;
    EXPECT_EQ(f.rights, c.rights) << c.what;
    // Set on each failure the judge makes, whether for an owner or for an entry, and left unset
    // when the way passes.
    EXPECT_EQ(f.by_descriptor, c.why != Failure::kNone) << c.what;
  }
}

// Covers two things the cases above leave out: a step whose folder path is empty, as for a bare
// file name, and a folder whose owner and list are unknown. It then shows that the file is still
// judged after a folder that passes.
TEST(WindowsAccess, AFolderOfARelativePathIsNamedAsTheCurrentOneAndAnUnreadOneCounts) {
  testing::FakeFileSystem fs;
  fs.set_process_owner(1001);
  FileStatus unread = object(FileKind::kDirectory, {});
  // Either this or the unreadable list would be enough for kUnreadable; no entry is looked at, so
  // the trusted ones that object() put in make no difference.
  unread.owner_sid.clear();
  unread.access = {State::kUnreadable, {}};
  Location at;
  at.path = "BRIVALTO.CFG";
  at.status = object(FileKind::kRegular, {});
  platform::FileFailure f = judge_windows_trust(fs, at, {look("", unread, at.path, at.status)});
  // Both kOwner and kUnreadable become kUntrustedOwner, so the reason alone does not tell them
  // apart. The empty SID below does: an untrusted owner is reported with its SID.
  EXPECT_EQ(f.why, Failure::kUntrustedOwner);
  EXPECT_EQ(f.part, "/");  // the fake's current folder
  EXPECT_TRUE(f.part_is_folder);
  EXPECT_TRUE(f.by_descriptor);
  EXPECT_EQ(f.sid, "");
  // No name is asked for without a SID; had the fake been asked, this would be "0" as in the other
  // failures.
  EXPECT_EQ(f.who, "");
  // The same folder, readable and the run's, passes, and so does a file of
  // another account's then not: it is judged last.
  f = judge_windows_trust(fs, at, {look("", object(FileKind::kDirectory, {}), at.path, at.status)});
  // The same `at` as before now passes, which shows that the earlier failure came from the folder
  // alone.
  EXPECT_FALSE(f.failed());
  // The list still allows only trusted accounts, so what fails the file now is its owner. The look
  // gets the same status, but its entry is a regular file and is not judged there.
  at.status.owner_sid = kOther;
  f = judge_windows_trust(fs, at, {look("", object(FileKind::kDirectory, {}), at.path, at.status)});
  EXPECT_EQ(f.why, Failure::kUntrustedOwner);
  // The path of the file is not empty, so it is reported as given, without the current folder in
  // front of it.
  EXPECT_EQ(f.part, "BRIVALTO.CFG");
  EXPECT_FALSE(f.part_is_folder);
  EXPECT_EQ(f.sid, kOther);
  EXPECT_EQ(f.who, "0");
}

}  // namespace
}  // namespace brivalto::files
