// The mend given for a configuration another account can change: the one
// command that makes it the run's own.
#include "config/trust_hint.h"

#include <string>
#include <vector>

#include "captured_console.h"
#include "fake_file_system.h"
#include "gtest/gtest.h"
#include "texts.h"

namespace brivalto::config {
namespace {

using platform::Failure;
using platform::FileFailure;
using platform::Writer;
using Kind = platform::Writer::Kind;

// Leaves `by_descriptor` and `sid` as FileFailure sets them, so `hint_untrusted` answers with
// chown, chmod, setfacl or a move. A test that wants the icacls branch sets both fields itself.
FileFailure untrusted(Failure why, std::string part, bool folder, std::string who,
                      std::vector<Writer> writers = {}) {
  FileFailure failure{why, std::move(part)};
  // For `kUntrustedOwner` this flag decides the kind of mend: false gives a chown of the part,
  // true leaves the folder alone and moves the configuration.
  failure.part_is_folder = folder;
  failure.who = std::move(who);
  failure.writers = std::move(writers);
  return failure;
}

// For `kGroup` and `kOthers`, `mends` looks at the kind alone, so the 100 and the name here never
// reach the chmod command. Names matter for ACL entries, where "mbox (1002)" becomes `u:mbox`.
const Writer kUsers{Kind::kGroup, 100, "users (100)"};
const Writer kAnyone{Kind::kOthers, 0, ""};

// Each case holds the whole hint, so a changed word, a lost quote or a different order of commands
// fails it. Order counts where both tools are needed: setfacl comes before chmod, because removing
// entries sets the ACL's mask anew.
TEST(TrustHint, NamesTheCommandThatMendsWhatIsAtFault) {
  struct Case {
    const char* what;
    // 0 makes the run root, which gives "Abhilfe" and /etc/brivalto.cfg as the new place. 1001
    // gives "Abhilfe als root" for a chown and ~/brivalto.cfg for a move.
    std::uint32_t run_as;
    FileFailure failure;
    std::string hint;  // without "   Hinweis: " and the line end
  };
  // The ACL case lists its writers as user, group, group entry, others. `mends` gathers them by
  // tool, so the two entries share one `setfacl -x u:mbox,g:fidonet` and the two mode bits one
  // `chmod go-w`. The sticky folder's case passes no writers: `hint_untrusted` then makes one up
  // from `why`, here `kOthers`, which gives `o-w`.
  const std::vector<Case> cases = {
      {"a file of another's, run by root", 0,
       untrusted(Failure::kUntrustedOwner, "/etc/b.cfg", false, "bbs (1001)"),
       "Abhilfe: chown 0 /etc/b.cfg"},
      {"a file of another's, run by an account", 1001,
       untrusted(Failure::kUntrustedOwner, "/home/b b/b.cfg", false, "fido (1002)"),
       "Abhilfe als root: chown 1001 '/home/b b/b.cfg'"},
      {"a file of another's that everyone may write", 0,
       untrusted(Failure::kUntrustedOwner, "/etc/b.cfg", false, "bbs (1001)", {kAnyone}),
       "Abhilfe: chown 0 /etc/b.cfg && chmod o-w /etc/b.cfg"},
      {"a folder of another's, run by root", 0,
       untrusted(Failure::kUntrustedOwner, "/home/bbs", true, "bbs (1001)"),
       "Die Konfiguration an einen Ort legen, den nur root und dieses Konto \x84"
       "ndern k\x94"
       "nnen: install -m 644 /home/bbs/brivalto.cfg /etc/brivalto.cfg, dann brivalto -c "
       "/etc/brivalto.cfg; oder brivalto als bbs laufen lassen"},
      {"a folder of another's, run by an account", 1001,
       untrusted(Failure::kUntrustedOwner, "/home/bbs", true, "fido (1002)"),
       "Die Konfiguration an einen Ort legen, den nur root und dieses Konto \x84"
       "ndern k\x94"
       "nnen: install -m 644 /home/bbs/brivalto.cfg ~/brivalto.cfg, dann brivalto -c "
       "~/brivalto.cfg; oder brivalto als fido laufen lassen"},
      {"its group may write", 0,
       untrusted(Failure::kUntrustedGroup, "/etc/b.cfg", false, "users (100)", {kUsers}),
       "Abhilfe: chmod g-w /etc/b.cfg"},
      {"its group and everyone may write", 0,
       untrusted(Failure::kUntrustedGroup, "/etc", true, "users (100)", {kUsers, kAnyone}),
       "Abhilfe: chmod go-w /etc"},
      {"everyone may write", 0, untrusted(Failure::kUntrustedOthers, "/etc", true, "", {kAnyone}),
       "Abhilfe: chmod o-w /etc"},
      {"everyone may write, as a sticky folder's entry is classified", 0,
       untrusted(Failure::kUntrustedOthers, "/etc", true, ""), "Abhilfe: chmod o-w /etc"},
      {"an account and a group of its ACL, its group and everyone may write", 0,
       untrusted(Failure::kUntrustedGroup, "/etc/b.cfg", false, "mbox (1002)",
                 {{Kind::kAclUser, 1002, "mbox (1002)"},
                  kUsers,
                  {Kind::kAclGroup, 60, "fidonet (60)"},
                  kAnyone}),
       "Abhilfe: setfacl -x u:mbox,g:fidonet /etc/b.cfg && chmod go-w /etc/b.cfg"},
      {"an account of its ACL alone", 0,
       untrusted(Failure::kUntrustedGroup, "/etc", true, "1002", {{Kind::kAclUser, 1002, "1002"}}),
       "Abhilfe: setfacl -x u:1002 /etc"},
      {"an ACL that cannot be read", 0,
       untrusted(Failure::kUntrustedGroup, "/etc/b.cfg", false, "users (100)",
                 {{Kind::kAclUnreadable, 100, "users (100)"}}),
       "Abhilfe: setfacl -b /etc/b.cfg"},
  };
  for (const Case& c : cases) {
    // A new file system and console for each case keep one case's account and output out of the
    // next.
    testing::FakeFileSystem fs;
    fs.set_process_owner(c.run_as);
    CapturedConsole console;
    // The file name is the same for all cases, but it shows up just in those that move the file.
    // The other hints name `failure.part`, which may be a folder above the file.
    hint_untrusted(console, c.failure, "/home/bbs/brivalto.cfg", fs, text::kRunProgram);
    EXPECT_EQ(console.errors, "   Hinweis: " + c.hint + "\r\n") << c.what;
    // Hints go through `write_error`. The message stream has to stay empty, since scripts and logs
    // read it.
    EXPECT_EQ(console.text, "") << c.what;
  }
  // What a kernel link or a stream shows is never copied from there.
  for (const std::uint32_t run_as : {0u, 1001u}) {
    testing::FakeFileSystem fs;
    fs.set_process_owner(run_as);
    CapturedConsole console;
    // The part is a folder of another account's, which would otherwise lead to the `install`
    // command with the file's /proc name as its source. The stream branch is tested first in
    // `hint_untrusted` and so wins.
    FileFailure failure = untrusted(Failure::kUntrustedOwner, "/proc/77/fd", true, "bbs (1001)");
    failure.part_is_stream = true;
    hint_untrusted(console, failure, "/proc/77/fd/3", fs, text::kRunProgram);
    const std::string place = run_as == 0 ? "/etc/brivalto.cfg" : "~/brivalto.cfg";
    EXPECT_EQ(console.errors,
              "   Hinweis: Die Konfiguration als Datei an einen Ort schreiben, den "
              "nur root und dieses Konto \x84"
              "ndern k\x94"
              "nnen, etwa " +
                  place + ", dann brivalto -c " + place + "\r\n");
    // The comparison above implies this, but it holds the rule on its own: if the wording changes,
    // the hint still must not name a /proc path.
    EXPECT_EQ(console.errors.find("/proc"), std::string::npos);
    // The stream itself, which everyone may write: its name is this run's
    // descriptor, which a mend in the sysop's shell would not reach.
    CapturedConsole own;
    // This reaches the stream branch by the other half of its condition: the owner is not at
    // fault, but the part is no folder.
    FileFailure open_to_all =
        untrusted(Failure::kUntrustedOthers, "/proc/self/fd/3", false, "", {kAnyone});
    open_to_all.part_is_stream = true;
    hint_untrusted(own, open_to_all, "/dev/fd/3", fs, text::kRunProgram);
    // The stream branch builds its line from the place and the program alone, so a different
    // reason, part and file name still give the same text.
    EXPECT_EQ(own.errors, console.errors);
    // A folder on its way is mended where it is.
    CapturedConsole folder;
    // With a folder as the part and `kUntrustedOthers` as the reason, both halves of the stream
    // condition are false, and the ordinary chmod follows although `part_is_stream` is set.
    FileFailure above = untrusted(Failure::kUntrustedOthers, "/srv", true, "", {kAnyone});
    above.part_is_stream = true;
    hint_untrusted(folder, above, "/srv/fifo", fs, text::kRunProgram);
    // The same text is expected for root and for 1001: "als root" is added for a chown, not for a
    // chmod.
    EXPECT_EQ(folder.errors, "   Hinweis: Abhilfe: chmod o-w /srv\r\n");
  }
  // Any other failure has no such mend.
  testing::FakeFileSystem fs;
  // One console takes both calls, so the single check at the end covers both. `hint_untrusted`
  // returns before it looks at the part, which is empty in the first.
  CapturedConsole console;
  hint_untrusted(console, {Failure::kNotFound, {}}, "b.cfg", fs, text::kRunProgram);
  hint_untrusted(console, {Failure::kLinkRefused, "/x"}, "b.cfg", fs, text::kRunProgram);
  EXPECT_EQ(console.errors, "");
}

// On Windows the mend is icacls: the access list the README gives C:\\BBS,
// the file moved out of another account's folder, or the file made the
// run's.
TEST(TrustHint, OnWindowsNamesTheIcaclsCommandThatMendsWhatIsAtFault) {
  // `by_descriptor` is what leads to the icacls mends, not the path syntax. An empty `sid` matters
  // too: with `kUntrustedOwner` it means that no owner is known, and the access list is mended
  // instead of the owner.
  auto windows = [](Failure why, std::string part, bool folder, std::string who, std::string sid) {
    FileFailure failure{why, std::move(part)};
    failure.part_is_folder = folder;
    failure.by_descriptor = true;
    failure.who = std::move(who);
    failure.sid = std::move(sid);
    return failure;
  };
  // The fake file system's run account is "1001".
  const std::string grants = " /grant:r *1001:F *S-1-5-18:F *S-1-5-32-544:F *S-1-5-11:RX";
  // For a folder each right is preceded by (OI)(CI), so that files and folders inside inherit the
  // entry. The run's account comes first, then SYSTEM, the Administrators and Authenticated Users,
  // who get RX rather than F.
  const std::string folder_grants =
      " /grant:r *1001:(OI)(CI)F *S-1-5-18:(OI)(CI)F *S-1-5-32-544:(OI)(CI)F "
      "*S-1-5-11:(OI)(CI)RX";
  struct Case {
    const char* what;
    FileFailure failure;
    std::string hint;
  };
  // Everyone's entry is taken off with `/remove:g`, but Authenticated Users' is not: they are
  // granted RX anyway, and `/grant:r` replaces what they held. The runs below take cases 0 and 3
  // by position, so a new case belongs at the end.
  const std::vector<Case> cases = {
      {"Authenticated Users may change the file",
       windows(Failure::kUntrustedOthers, "C:\\BBS\\BRIVALTO.CFG", false,
               "NT AUTHORITY\\Authenticated Users (S-1-5-11)", "S-1-5-11"),
       "Abhilfe als Besitzer oder Administrator: icacls C:\\BBS\\BRIVALTO.CFG /inheritance:r" +
           grants},
      {"Everyone may change the folder",
       windows(Failure::kUntrustedOthers, "C:\\Mein BBS", true, "Everyone (S-1-1-0)", "S-1-1-0"),
       "Abhilfe als Besitzer oder Administrator: icacls \"C:\\Mein BBS\" /inheritance:r "
       "/remove:g *S-1-1-0" +
           folder_grants},
      {"settings the run may not read", windows(Failure::kUntrustedOwner, "C:\\BBS", true, "", ""),
       "Abhilfe als Besitzer oder Administrator: icacls C:\\BBS /inheritance:r" + folder_grants},
      {"a file of another account's",
       windows(Failure::kUntrustedOwner, "C:\\BBS\\BRIVALTO.CFG", false,
               "BOX\\gast (S-1-5-21-7-1002)", "S-1-5-21-7-1002"),
       "Abhilfe als Administrator: icacls C:\\BBS\\BRIVALTO.CFG /setowner *1001"},
      {"a folder of another account's",
       windows(Failure::kUntrustedOwner, "C:\\Users\\gast", true, "BOX\\gast (S-1-5-21-7-1002)",
               "S-1-5-21-7-1002"),
       "Die Konfiguration an einen Ort legen, den nur SYSTEM, die Administratoren und dieses Konto "
       "\x84"
       "ndern k\x94"
       "nnen: copy C:\\Users\\gast\\b.cfg %USERPROFILE%\\BRIVALTO.CFG, dann brivalto -c "
       "%USERPROFILE%\\BRIVALTO.CFG; oder brivalto als BOX\\gast laufen lassen"},
  };
  for (const Case& c : cases) {
    testing::FakeFileSystem fs;
    // The syntax decides the quoting: "C:\\Mein BBS" gets double quotes for its space, and a path
    // without one stays bare.
    fs.set_syntax(platform::windows_path_syntax());
    fs.set_process_owner(1001);
    CapturedConsole console;
    hint_untrusted(console, c.failure, "C:\\Users\\gast\\b.cfg", fs, text::kRunProgram);
    EXPECT_EQ(console.errors, "   Hinweis: " + c.hint + "\r\n") << c.what;
    EXPECT_EQ(console.text, "") << c.what;
  }
  // A run as SYSTEM is granted once; one whose account is unknown is
  // granted nothing of its own, and another's file goes to the
  // Administrators.
  const FileFailure others = cases[0].failure;
  const FileFailure owner = cases[3].failure;
  // The run's account, and the hint expected for `others`. S-1-5-18 is already among the fixed
  // grants and is not added again, so SYSTEM and an unknown account give the same line, while
  // S-1-5-21-7-1001 is put in front.
  const std::pair<std::string, std::string> runs[] = {
      {"S-1-5-18",
       "Abhilfe als Besitzer oder Administrator: icacls C:\\BBS\\BRIVALTO.CFG /inheritance:r "
       "/grant:r *S-1-5-18:F *S-1-5-32-544:F *S-1-5-11:RX"},
      {"",
       "Abhilfe als Besitzer oder Administrator: icacls C:\\BBS\\BRIVALTO.CFG /inheritance:r "
       "/grant:r *S-1-5-18:F *S-1-5-32-544:F *S-1-5-11:RX"},
      {"S-1-5-21-7-1001",
       "Abhilfe als Besitzer oder Administrator: icacls C:\\BBS\\BRIVALTO.CFG /inheritance:r "
       "/grant:r *S-1-5-21-7-1001:F *S-1-5-18:F *S-1-5-32-544:F *S-1-5-11:RX"},
  };
  for (const auto& [run, hint] : runs) {
    testing::FakeFileSystem fs;
    fs.set_syntax(platform::windows_path_syntax());
    fs.set_run_account(run);
    CapturedConsole console;
    hint_untrusted(console, others, "b.cfg", fs, text::kRunProgram);
    EXPECT_EQ(console.errors, "   Hinweis: " + hint + "\r\n") << run;
    CapturedConsole for_owner;
    // The owner's mend has no list to compare with: it names the run's account as it is, SYSTEM
    // included, and falls back to S-1-5-32-544 when the account is empty.
    hint_untrusted(for_owner, owner, "b.cfg", fs, text::kRunProgram);
    EXPECT_EQ(for_owner.errors,
              "   Hinweis: Abhilfe als Administrator: icacls "
              "C:\\BBS\\BRIVALTO.CFG /setowner *" +
                  (run.empty() ? std::string("S-1-5-32-544") : run) + "\r\n")
        << run;
  }
}

// A preview's mend leads to a preview: a run would replace the screens.
TEST(TrustHint, APreviewsMoveLeadsToAPreview) {
  testing::FakeFileSystem fs;
  fs.set_process_owner(0);
  CapturedConsole console;
  // The program's name appears twice in a move, after "dann" and after "oder", and both have to be
  // the preview's.
  hint_untrusted(console, untrusted(Failure::kUntrustedOwner, "/home/bbs", true, "bbs (1001)"),
                 "/home/bbs/brivalto.cfg", fs, text::kPreviewProgram);
  EXPECT_EQ(console.errors,
            "   Hinweis: Die Konfiguration an einen Ort legen, den nur root und dieses Konto \x84"
            "ndern k\x94"
            "nnen: install -m 644 /home/bbs/brivalto.cfg /etc/brivalto.cfg, dann "
            "brivalto-vorschau -c /etc/brivalto.cfg; oder brivalto-vorschau als bbs laufen "
            "lassen\r\n");
  // A stream's configuration, written anew, is previewed then too.
  CapturedConsole stream;
  FileFailure failure = untrusted(Failure::kUntrustedOwner, "/proc/77/fd", true, "bbs (1001)");
  failure.part_is_stream = true;
  hint_untrusted(stream, failure, "/proc/77/fd/3", fs, text::kPreviewProgram);
  // The end of the line is enough here, as the program's name stands there. It also shows that a
  // stream's hint stops at the new place and offers no run as the other account.
  EXPECT_TRUE(stream.errors.ends_with(", dann brivalto-vorschau -c /etc/brivalto.cfg\r\n"))
      << stream.errors;
  // So on Windows.
  testing::FakeFileSystem windows;
  windows.set_syntax(platform::windows_path_syntax());
  CapturedConsole moved;
  FileFailure theirs =
      untrusted(Failure::kUntrustedOwner, "C:\\Users\\gast", true, "BOX\\gast (S-1-5-21-7-1002)");
  // `untrusted` sets neither this nor the `sid`. Without the flag the hint would be an `install`
  // command, and without the `sid` an icacls mend of the folder's access list.
  theirs.by_descriptor = true;
  theirs.sid = "S-1-5-21-7-1002";
  hint_untrusted(moved, theirs, "C:\\Users\\gast\\b.cfg", windows, text::kPreviewProgram);
  EXPECT_TRUE(
      moved.errors.ends_with(", dann brivalto-vorschau -c %USERPROFILE%\\BRIVALTO.CFG; "
                             "oder brivalto-vorschau als BOX\\gast laufen lassen\r\n"))
      << moved.errors;
}

}  // namespace
}  // namespace brivalto::config
