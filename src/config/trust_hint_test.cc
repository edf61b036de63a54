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

FileFailure untrusted(Failure why, std::string part, bool folder, std::uint32_t permissions,
                      std::string who) {
  FileFailure failure{why, std::move(part)};
  failure.part_is_folder = folder;
  failure.permissions = permissions;
  failure.who = std::move(who);
  return failure;
}

TEST(TrustHint, NamesTheCommandThatMendsWhatIsAtFault) {
  struct Case {
    const char* what;
    std::uint32_t run_as;
    FileFailure failure;
    std::string hint;  // without "   Hinweis: " and the line end
  };
  const std::vector<Case> cases = {
      {"a file of another's, run by root", 0,
       untrusted(Failure::kUntrustedOwner, "/etc/b.cfg", false, 0644, "bbs (1001)"),
       "Abhilfe: chown 0 /etc/b.cfg"},
      {"a file of another's, run by an account", 1001,
       untrusted(Failure::kUntrustedOwner, "/home/b b/b.cfg", false, 0644, "fido (1002)"),
       "Abhilfe als root: chown 1001 '/home/b b/b.cfg'"},
      {"a folder of another's, run by root", 0,
       untrusted(Failure::kUntrustedOwner, "/home/bbs", true, 0755, "bbs (1001)"),
       "Die Konfiguration an einen Ort legen, den nur root und dieses Konto \x84"
       "ndern k\x94"
       "nnen: install -m 644 /home/bbs/brivalto.cfg /etc/brivalto.cfg, dann brivalto -c "
       "/etc/brivalto.cfg; oder brivalto als bbs laufen lassen"},
      {"a folder of another's, run by an account", 1001,
       untrusted(Failure::kUntrustedOwner, "/home/bbs", true, 0755, "fido (1002)"),
       "Die Konfiguration an einen Ort legen, den nur root und dieses Konto \x84"
       "ndern k\x94"
       "nnen: install -m 644 /home/bbs/brivalto.cfg ~/brivalto.cfg, dann brivalto -c "
       "~/brivalto.cfg; oder brivalto als fido laufen lassen"},
      {"its group may write", 0,
       untrusted(Failure::kUntrustedGroup, "/etc/b.cfg", false, 0664, "users (100)"),
       "Abhilfe: chmod g-w /etc/b.cfg"},
      {"its group and everyone may write", 0,
       untrusted(Failure::kUntrustedGroup, "/etc", true, 0777, "users (100)"),
       "Abhilfe: chmod go-w /etc"},
      {"everyone may write", 0, untrusted(Failure::kUntrustedOthers, "/etc", true, 0757, ""),
       "Abhilfe: chmod o-w /etc"},
      {"everyone may write, its private group too", 0,
       untrusted(Failure::kUntrustedOthers, "/etc", true, 0777, ""), "Abhilfe: chmod o-w /etc"},
  };
  for (const Case& c : cases) {
    testing::FakeFileSystem fs;
    fs.set_process_owner(c.run_as);
    CapturedConsole console;
    hint_untrusted(console, c.failure, "/home/bbs/brivalto.cfg", fs, text::kRunProgram);
    EXPECT_EQ(console.errors, "   Hinweis: " + c.hint + "\r\n") << c.what;
    EXPECT_EQ(console.text, "") << c.what;
  }
  // Any other failure has no such mend.
  testing::FakeFileSystem fs;
  CapturedConsole console;
  hint_untrusted(console, {Failure::kNotFound, {}}, "b.cfg", fs, text::kRunProgram);
  hint_untrusted(console, {Failure::kLinkRefused, "/x"}, "b.cfg", fs, text::kRunProgram);
  EXPECT_EQ(console.errors, "");
}

// A preview's mend leads to a preview: a run would replace the screens.
TEST(TrustHint, APreviewsMoveLeadsToAPreview) {
  testing::FakeFileSystem fs;
  fs.set_process_owner(0);
  CapturedConsole console;
  hint_untrusted(console,
                 untrusted(Failure::kUntrustedOwner, "/home/bbs", true, 0755, "bbs (1001)"),
                 "/home/bbs/brivalto.cfg", fs, text::kPreviewProgram);
  EXPECT_EQ(console.errors,
            "   Hinweis: Die Konfiguration an einen Ort legen, den nur root und dieses Konto \x84"
            "ndern k\x94"
            "nnen: install -m 644 /home/bbs/brivalto.cfg /etc/brivalto.cfg, dann "
            "brivalto-vorschau -c /etc/brivalto.cfg; oder brivalto-vorschau als bbs laufen "
            "lassen\r\n");
}

}  // namespace
}  // namespace brivalto::config
