// Files a sysop has under another spelling: the run reads exactly what it
// always read and ends as it always ended; standard error says what is there.
#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "process_support.h"
#include "support.h"

namespace brivalto {
namespace {

using testing::read_file;
using testing::run_tool;
using testing::write_file;

// Runs the tool in temporary directories where a file it looks for is missing, spelled in another
// letter case or present as named, and compares exit status, standard output and standard error
// with exact texts. A Mailbox supplies valid contents, which each case writes under the spelling
// it wants. Cases that need two spellings to be two files probe the directory first and skip where
// they are one.
const std::string kNotFound = "   Grund: Datei nicht gefunden\r\n";
// The literal breaks after \x99 because a hex escape takes in every hex digit that follows, here
// the two letters f.
const std::string kDefaultFailed =
    "Starte...\r\n\r\n!!! Fehler beim \x99"
    "ffnen der Konfigurationsdatei:\r\n    BRIVALTO.CFG"
    "\r\n\r\nKonfigurations-Fehler - beendet";

// Finding the lower-case probe under its name in capitals means both spellings are one file. The
// probe is removed so that the run does not meet it.
bool case_sensitive(const testing::TempDir& dir) {
  write_file(dir / "probe", "");
  bool sensitive = !testing::exists(dir / "PROBE");
  std::filesystem::remove(dir / "probe");
  return sensitive;
}

TEST(SpellingHints, DefaultConfigurationInOtherLetterCase) {
  struct Case {
    std::vector<std::string> present;
    std::vector<std::string> named;  // in the hints, in this order
  };
  const Case cases[] = {
      {{}, {}},
      {{"brivalto.cfg"}, {"brivalto.cfg"}},
      {{"brivalto.cfg", "Brivalto.Cfg", "brivalto.cfg.example"}, {"Brivalto.Cfg", "brivalto.cfg"}},
      // Made in an order of their own: the hints name them in byte order,
      // whatever order the folder lists them in.
      {{"brivalto.cFG", "BRIVALTO.cfg", "brivalto.cfg", "Brivalto.cfg", "bRIVALTO.CFG"},
       {"BRIVALTO.cfg", "Brivalto.cfg", "bRIVALTO.CFG", "brivalto.cFG", "brivalto.cfg"}},
  };
  for (const Case& c : cases) {
    testing::TempDir dir, elsewhere;
    if (!case_sensitive(dir)) GTEST_SKIP() << "the file system here ignores letter case";
    testing::Mailbox box(elsewhere);
    for (const std::string& name : c.present) write_file(dir / name, read_file(box.config));
    const std::string folder = std::filesystem::canonical(dir.path()).string();
    testing::ProcessResult r = run_tool({}, {.cwd = dir.path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kDefaultFailed);
    std::string expected = kNotFound +
                           "   Hinweis: Ohne -c wird BRIVALTO.CFG (in Gro\xe1"
                           "buchstaben) gesucht "
                           "im Verzeichnis " +
                           folder + "\r\n";
    std::string preview_hints;
    for (const std::string& name : c.named) {
      expected += "   Hinweis: Dort liegt " + name + ", lesen mit: brivalto -c " + name + "\r\n";
      preview_hints +=
          "   Hinweis: Dort liegt " + name + ", lesen mit: brivalto-vorschau -c " + name + "\r\n";
    }
    EXPECT_EQ(r.err, expected) << c.present.size();

    // The preview says the same on standard error, its failure message
    // included, and its lines lead to a preview.
    testing::ProcessResult p = testing::run_preview({}, {.cwd = dir.path()});
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(p.err,
              "\r\n!!! Fehler beim \x99"
              "ffnen der Konfigurationsdatei:\r\n    BRIVALTO.CFG\r\n\r\n" +
                  kNotFound +
                  "   Hinweis: Ohne -c wird BRIVALTO.CFG (in Gro\xe1"
                  "buchstaben) gesucht im Verzeichnis " +
                  folder + "\r\n" + preview_hints + "Konfigurations-Fehler - beendet")
        << c.present.size();
  }
}

// The default that is there is read without a word about other spellings.
TEST(SpellingHints, NoneWhenTheDefaultConfigurationIsThere) {
  testing::TempDir dir;
  testing::Mailbox box(dir);
  // Mailbox has already put brivalto.cfg beside it. Where letter case is ignored both are one
  // file, which still works because the content is read before the file is opened for writing.
  write_file(dir / "BRIVALTO.CFG", read_file(box.config));
  write_file(dir / "brivalto.cfg.old", "");
  testing::ProcessResult r = run_tool({}, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

// A default that is there but refused is the file the sysop meant: no word
// about where it was looked for or other spellings of it.
TEST(SpellingHints, NoneWhenTheDefaultConfigurationIsThereButRefused) {
  testing::TempDir dir;
  testing::Mailbox box(dir);
  write_file(dir / "BRIVALTO.CFG", read_file(box.config) + "modem 1\r\n");
  write_file(dir / "brivalto.cfg", "");
  testing::ProcessResult r = run_tool({}, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("   Grund: "), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Hinweis"), std::string::npos) << r.err;
}

TEST(SpellingHints, HistoryFileInCapitals) {
  struct Case {
    std::string missing;   // the history file the case removes
    std::string capitals;  // written in its place
    std::string stdout_end;
  };
  const Case cases[] = {
      {"outbound.his", "OUTBOUND.HIS",
       " nicht \x94"
       "ffnen\r\n"},
      {"inbound.his", "INBOUND.HIS",
       " nicht \x94"
       "ffnen\r\n"},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    if (!case_sensitive(dir)) GTEST_SKIP() << "the file system here ignores letter case";
    testing::Mailbox box(dir);
    const std::string history = box.mailer + c.missing;
    const std::string calls = read_file(history);
    std::filesystem::remove(history);
    testing::ProcessResult without = run_tool({"-c", box.config}, {.cwd = dir.path()});
    write_file(box.mailer + c.capitals, calls);
    testing::ProcessResult r = run_tool({"-c", box.config}, {.cwd = dir.path()});
    // Still read by its exact name: the same failure, word for word.
    EXPECT_EQ(r.status, 3) << c.missing;
    EXPECT_EQ(r.out, without.out) << c.missing;
    EXPECT_TRUE(r.out.ends_with("!!! Kann Datei " + history + c.stdout_end)) << c.missing;
    EXPECT_EQ(without.err, kNotFound);
    EXPECT_EQ(r.err, kNotFound + "   Hinweis: Es gibt " + box.mailer + c.capitals +
                         ", gelesen wird aber nur der Name in Kleinbuchstaben: " + c.missing +
                         "\r\n")
        << c.missing;

    // A preview gives the run's hint after the run's failure message.
    testing::ProcessResult p = testing::run_preview({"-c", box.config}, {.cwd = dir.path()});
    EXPECT_EQ(p.status, 3) << c.missing;
    EXPECT_TRUE(p.err.ends_with("!!! Kann Datei " + history + c.stdout_end + r.err))
        << c.missing << ": " << p.err;
  }
}

// With the lower-case name there as well, the run did not fail for the
// name: no hint about the capitals, whatever else went wrong.
TEST(SpellingHints, NoHistoryHintWhenTheLowerCaseNameIsThereToo) {
  struct Case {
    std::string doubled;   // there in both spellings
    std::string capitals;  // its other spelling
    std::string missing;   // the history file whose absence fails the run
  };
  const Case cases[] = {
      {"outbound.his", "OUTBOUND.HIS", "inbound.his"},
      {"inbound.his", "INBOUND.HIS", "outbound.his"},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    if (!case_sensitive(dir)) GTEST_SKIP() << "the file system here ignores letter case";
    testing::Mailbox box(dir);
    write_file(box.mailer + c.capitals, read_file(box.mailer + c.doubled));
    std::filesystem::remove(box.mailer + c.missing);
    testing::ProcessResult r = run_tool({"-c", box.config}, {.cwd = dir.path()});
    EXPECT_EQ(r.status, 3) << c.doubled;
    EXPECT_TRUE(r.out.ends_with("!!! Kann Datei " + box.mailer + c.missing +
                                " nicht \x94"
                                "ffnen\r\n"))
        << c.doubled << ": " << r.out;
    EXPECT_EQ(r.err, kNotFound) << c.doubled;
  }
}

}  // namespace
}  // namespace brivalto
