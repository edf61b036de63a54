/*
 * Compares the words for file failures with complete expected sentences, down to the code page 437
 * bytes. Most tests fill in a FileFailure by hand, as the platform would, and pass it to
 * failure_text, so no real file, link or access list is needed. The wording depends on which
 * fields are set, above all on whether the list of writers is empty; several tests therefore
 * change one field of the same failure and ask again. The hint and reason tests go through a
 * console instead and check which stream was written to.
 */
#include "console/failure_text.h"

#include <string>
#include <vector>

#include "captured_console.h"
#include "gtest/gtest.h"

namespace brivalto::console {
namespace {

using platform::Failure;

// Each hint line of standard error, as it was written.
class HintConsole : public Console {
 public:
  void write(std::string_view cp437) override { out.emplace_back(cp437); }
  // One entry for each call, so a hint written in several pieces would show up as several entries.
  void write_error(std::string_view cp437) override { errors.emplace_back(cp437); }
  void clear_screen() override {}
  std::vector<std::string> out;
  std::vector<std::string> errors;
};

// A hint is one line on standard error, written whole, with or without the
// configuration's line it is about.
TEST(FailureText, AHintIsOneLineOnStandardError) {
  HintConsole console;
  // The empty piece adds nothing, not even a blank: the path is followed at once by the semicolon.
  write_hint(console, {"Es gibt ", "/fd/OUTBOUND.HIS", "", "; gesucht"});
  write_line_hint(console, 12, {"Der Wert \"", "x", "\" enth\x84lt keine Ziffern"});
  // A hint without pieces is still written, as its start and line end only.
  write_hint(console, {});
  EXPECT_EQ(console.errors,
            (std::vector<std::string>{
                "   Hinweis: Es gibt /fd/OUTBOUND.HIS; gesucht\r\n",
                "   Hinweis zu Zeile 12: Der Wert \"x\" enth\x84lt keine Ziffern\r\n",
                "   Hinweis: \r\n"}));
  EXPECT_TRUE(console.out.empty());
}

TEST(FailureText, EveryFailureHasItsOwnWords) {
  // Where a letter that is also a hex digit follows an escape, the literal must be split: in
  // "\x94" "ffnet" the f would otherwise be read as part of the escape. The last three entries
  // share the general words, since failure_text has none of their own for them.
  const std::pair<Failure, std::string> cases[] = {
      {Failure::kNotFound, "Datei nicht gefunden"},
      {Failure::kAccessDenied,
       "Keine Zugriffsrechte f\x81"
       "r die Datei"},
      {Failure::kIsDirectory, "Das ist ein Verzeichnis, keine Datei"},
      {Failure::kNotADirectory, "Ein Teil des Pfads ist eine Datei, kein Verzeichnis"},
      {Failure::kNotRegularFile,
       "Keine gew\x94"
       "hnliche Datei, sondern ein Ger\x84"
       "t, eine Pipe oder ein Socket"},
      {Failure::kScreenIsMailerFile,
       "Das ist eine History-Datei des Mailers, sie wird nie beschrieben"},
      {Failure::kFifoWithoutReader, "Named Pipe (FIFO), aus der gerade kein Programm liest"},
      {Failure::kInUse,
       "Ein anderes Programm hat die Datei ge\x94"
       "ffnet"},
      {Failure::kInvalidName,
       "Der Dateiname enth\x84"
       "lt Zeichen, die das Betriebssystem nicht zul\x84"
       "sst"},
      {Failure::kDiskFull,
       "Datentr\x84"
       "ger voll oder Quota ersch\x94"
       "pft"},
      {Failure::kFileTooLarge,
       "Gr\x94\xe1"
       "engrenze f\x81"
       "r Dateien dieses Prozesses erreicht (ulimit -f)"},
      {Failure::kReadOnlyFileSystem,
       "Das Dateisystem ist nur lesbar eingeh\x84"
       "ngt"},
      {Failure::kIoError,
       "Ein-/Ausgabefehler, Datentr\x84"
       "ger oder Laufwerk pr\x81"
       "fen"},
      {Failure::kNameTooLong, "Pfad oder Dateiname zu lang"},
      {Failure::kLinkLoop, "Zu viele symbolische Links, vermutlich eine Schleife"},
      {Failure::kNoName, "Kein Dateiname angegeben"},
      {Failure::kSocket, "Das ist ein Socket, keine Datei"},
      {Failure::kReadOnlyStream,
       "Der Datenstrom ist nur zum Lesen offen, wie meist die Standardeingabe"},
      {Failure::kScreenIsConfiguration,
       "Das ist die Konfigurationsdatei dieses Laufs, sie wird nie beschrieben"},
      {Failure::kReaderStalled,
       "Das Programm an der Named Pipe (FIFO) nimmt den Bildschirm nicht ab "
       "(5 Sekunden gewartet)"},
      {Failure::kChanged,
       "Die Datei wurde w\x84"
       "hrend des Laufs ver\x84"
       "ndert (gek\x81"
       "rzt oder ersetzt)"},
      {Failure::kTooManyOpenFiles, "Zu viele offene Dateien (ulimit -n)"},
      {Failure::kOther,
       "Fehler des Betriebssystems ohne n\x84"
       "here Angabe"},
      {Failure::kExists,
       "Fehler des Betriebssystems ohne n\x84"
       "here Angabe"},
      {Failure::kNone,
       "Fehler des Betriebssystems ohne n\x84"
       "here Angabe"},
  };
  // The part is left empty, so kNotFound and kNotADirectory give their short form here. Their form
  // with a path is tested next.
  for (const auto& [failure, words] : cases)
    EXPECT_EQ(failure_text({failure, {}}), words) << static_cast<int>(failure);
}

TEST(FailureText, NamesThePartOfThePathAtFault) {
  // A part turns kNotFound from a missing file into a missing directory and is added after the
  // words. An empty part for kDirectoryAccessDenied reads as ".", the current directory.
  const std::pair<platform::FileFailure, std::string> cases[] = {
      {{Failure::kNotFound, "box/fehlt"}, "Verzeichnis nicht gefunden: box/fehlt"},
      {{Failure::kNotADirectory, "/box/datei"},
       "Ein Teil des Pfads ist eine Datei, kein Verzeichnis: /box/datei"},
      {{Failure::kDirectoryAccessDenied, "/box/echt"},
       "Keine Berechtigung, im Verzeichnis eine Datei anzulegen: /box/echt"},
      {{Failure::kDirectoryAccessDenied, ""},
       "Keine Berechtigung, im Verzeichnis eine Datei anzulegen: ."},
  };
  for (const auto& [failure, words] : cases) EXPECT_EQ(failure_text(failure), words);
}

TEST(FailureText, AnUnclassedFailureKeepsTheSystemsOwnWords) {
  // Without system_text the same class gives only the general words, as the table of all failures
  // expects.
  platform::FileFailure failure{Failure::kOther};
  failure.system_text = "No such device or address";
  EXPECT_EQ(failure_text(failure), "Fehler des Betriebssystems: No such device or address");
}

TEST(FailureText, ARefusedLinkNamesTheLinkItsTargetAndBothOwners) {
  // The writers stay empty, so the link's owner is quoted as the reason for refusing it.
  platform::FileFailure failure{Failure::kLinkRefused, "/srv/bbs/out.ans"};
  failure.target = "/root/geheim";
  failure.link_owner = "bbs (1000)";
  failure.target_owner = "root (0)";
  EXPECT_EQ(failure_text(failure),
            "Einem symbolischen Link wird nicht gefolgt, er geh\x94"
            "rt weder root noch diesem Konto noch dem Besitzer seines Ziels: /srv/bbs/out.ans -> "
            "/root/geheim (Link: bbs (1000), Ziel: root (0))");
  // Where nothing is there yet, the owner is that of the folder it would
  // be made in.
  failure.target_missing = true;
  // Only the bracket at the end depends on target_missing, so the comparison starts there.
  // target_owner is unchanged, but is now read as the owner of the folder.
  EXPECT_EQ(failure_text(failure).substr(failure_text(failure).find(" (Link")),
            " (Link: bbs (1000), Ziel noch nicht da, sein Verzeichnis: root (0))");
}

// On Windows: who may change the configuration, by name and SID, and what
// it may do, as an access list allows it.
TEST(FailureText, OnWindowsNamesTheAccountBySidAndWhatItMayDo) {
  // Setting by_descriptor is what selects the Windows wording; without it the same classes would
  // give the sentences about root and the ACL entries.
  auto windows = [](Failure why, std::string part, bool folder, std::string who, std::string sid,
                    std::uint32_t rights) {
    platform::FileFailure failure{why, std::move(part)};
    failure.part_is_folder = folder;
    failure.by_descriptor = true;
    failure.who = std::move(who);
    failure.sid = std::move(sid);
    failure.rights = rights;
    return failure;
  };
  // Both Windows forms, with an account that may change the part and with a foreign owner, share
  // this start, so the cases hold only what follows it.
  const std::string intro =
      "Die Konfiguration kann ein anderes Konto als SYSTEM, die Administratoren, TrustedInstaller "
      "und dieses \x84"
      "ndern, so wird sie nicht befolgt: ";
  // The first mask has eleven bits set, but only the five with words are expected; the rest are
  // passed over. The second has three bits, all of them named. The last case has an empty SID,
  // which stands for an owner that could not be read and gives the remark in brackets instead of a
  // name.
  const std::pair<platform::FileFailure, std::string> cases[] = {
      {windows(Failure::kUntrustedOthers, "C:\\BBS\\BRIVALTO.CFG", false,
               "NT AUTHORITY\\Authenticated Users (S-1-5-11)", "S-1-5-11", 0x0013'01BF),
       "NT AUTHORITY\\Authenticated Users (S-1-5-11) darf die Datei C:\\BBS\\BRIVALTO.CFG "
       "\x84"
       "ndern: Daten schreiben (WD), Daten anh\x84"
       "ngen (AD), erweiterte Attribute schreiben (WEA), Attribute schreiben (WA), L\x94"
       "schen oder Umbenennen (D)"},
      {windows(Failure::kUntrustedOthers, "C:\\BBS", true, "Everyone (S-1-1-0)", "S-1-1-0",
               0x000C'0040),
       "Everyone (S-1-1-0) darf das Verzeichnis C:\\BBS \x84"
       "ndern: darin L\x94"
       "schen (DC), Berechtigungen \x84"
       "ndern (WDAC), Besitz \x81"
       "bernehmen (WO)"},
      {windows(Failure::kUntrustedOwner, "C:\\BBS", true, "BOX\\gast (S-1-5-21-7-1002)",
               "S-1-5-21-7-1002", 0),
       "das Verzeichnis C:\\BBS geh\x94"
       "rt BOX\\gast (S-1-5-21-7-1002)"},
      {windows(Failure::kUntrustedOwner, "C:\\BBS\\BRIVALTO.CFG", false, "", "", 0),
       "die Datei C:\\BBS\\BRIVALTO.CFG (wem es geh\x94"
       "rt und wer es \x84"
       "ndern darf, darf dieses Konto nicht lesen)"},
  };
  for (const auto& [failure, words] : cases) EXPECT_EQ(failure_text(failure), intro + words);
}

// Everyone who may change the configuration is named at once: each ACL
// entry by its account or group, "darf" for one, "d\x81rfen" for several.
TEST(FailureText, AConfigurationOthersMayChangeNamesEveryoneAtOnce) {
  using Kind = platform::Writer::Kind;
  // The number in the middle repeats the one in the name. The sentences are made from the kind and
  // the name only, so the name must already contain the number to be shown.
  const platform::Writer group{Kind::kGroup, 50, "fidonet (50)"};
  // The name can stay empty because this kind is worded as "jedes Konto" without it.
  const platform::Writer anyone{Kind::kOthers, 0, ""};
  const platform::Writer account{Kind::kAclUser, 1002, "mbox (1002)"};
  const platform::Writer acl_group{Kind::kAclGroup, 60, "staff (60)"};
  // The name here is the group put into the remark about the unreadable list, not someone known to
  // be in that list.
  const platform::Writer unreadable{Kind::kAclUnreadable, 50, "fidonet (50)"};
  const std::string start =
      "Die Konfiguration kann ein anderes Konto als root und dieses \x84"
      "ndern, so wird sie nicht befolgt: ";
  struct Case {
    Failure why;
    // Chooses between "die Datei" and "das Verzeichnis", and in the owner sentences with writers
    // also between "sie" and "es".
    bool folder;
    std::vector<platform::Writer> writers;
    std::string words;  // after `start`
  };
  // The case with four writers shows the separators: commas after the first and second, "und"
  // before the fourth. The owner cases have none, one and two writers, so the second clause is
  // seen missing, in the singular and in the plural.
  const std::vector<Case> cases = {
      {Failure::kUntrustedGroup,
       false,
       {group},
       "die Gruppe fidonet (50) darf die Datei /c \x84"
       "ndern"},
      {Failure::kUntrustedOthers,
       true,
       {anyone},
       "jedes Konto darf das Verzeichnis /c \x84"
       "ndern"},
      {Failure::kUntrustedGroup,
       false,
       {group, anyone},
       "die Gruppe fidonet (50) und jedes Konto d\x81"
       "rfen die Datei /c \x84"
       "ndern"},
      {Failure::kUntrustedGroup,
       false,
       {account, group, acl_group, anyone},
       "das Konto mbox (1002) durch den ACL-Eintrag user:mbox, die Gruppe fidonet (50), die "
       "Gruppe staff (60) durch den ACL-Eintrag group:staff und jedes Konto d\x81"
       "rfen die Datei /c \x84"
       "ndern"},
      {Failure::kUntrustedGroup,
       true,
       {unreadable},
       "wer in ihrer ACL steht (die nicht zu lesen ist, Gruppe fidonet (50)) darf das Verzeichnis "
       "/c \x84"
       "ndern"},
      {Failure::kUntrustedOwner,
       false,
       {},
       "die Datei /c geh\x94"
       "rt bbs (1001)"},
      {Failure::kUntrustedOwner,
       false,
       {anyone},
       "die Datei /c geh\x94"
       "rt bbs (1001), und jedes Konto darf sie \x84"
       "ndern"},
      {Failure::kUntrustedOwner,
       true,
       {group, anyone},
       "das Verzeichnis /c geh\x94"
       "rt bbs (1001), und die Gruppe fidonet (50) und jedes Konto d\x81"
       "rfen es \x84"
       "ndern"},
  };
  // A failure classified without its list reads as its class.
  platform::FileFailure alone{Failure::kUntrustedGroup, "/c"};
  // With no list of writers, the group's name can only come from who.
  alone.who = "fidonet (50)";
  EXPECT_EQ(failure_text(alone), start +
                                     "die Gruppe fidonet (50) darf die Datei /c \x84"
                                     "ndern");
  // who still holds the group, but the words for this class do not use it, so the group must not
  // appear in the sentence.
  alone.why = Failure::kUntrustedOthers;
  EXPECT_EQ(failure_text(alone), start +
                                     "jedes Konto darf die Datei /c \x84"
                                     "ndern");
  for (const Case& c : cases) {
    platform::FileFailure failure{c.why, "/c"};
    failure.part_is_folder = c.folder;
    // For an owner failure who is the owner, otherwise the first writer. front() needs a list that
    // is not empty; the one case with an empty list is an owner failure and never gets there.
    failure.who = c.why == Failure::kUntrustedOwner ? "bbs (1001)" : c.writers.front().name;
    failure.writers = c.writers;
    EXPECT_EQ(failure_text(failure), start + c.words) << c.words;
  }
}

// A second name that anyone who may change the folder may have given, and
// a link so named, say who that is.
TEST(FailureText, ASecondNameInAFolderOthersMayChangeNamesThem) {
  platform::FileFailure failure{Failure::kSecondName, "/fd/outbound.his"};
  // target_owner is the owner of the file and who the owner of the folder. Both are root here, so
  // the order of the two in the sentence is shown by their labels alone.
  failure.target_owner = "root (0)";
  failure.who = "root (0)";
  EXPECT_EQ(failure_text(failure),
            "Die Datei hat einen weiteren Namen, den ihr der Besitzer dieses Verzeichnisses "
            "gegeben haben kann; so wird sie nicht gelesen: /fd/outbound.his (Datei: root (0), "
            "Verzeichnis: root (0))");
  // One writer changes the sentence in two places: the opening blames anyone who may change the
  // folder, and the bracket gains a third entry naming the group.
  failure.writers = {{platform::Writer::Kind::kGroup, 50, "fidonet (50)"}};
  EXPECT_EQ(failure_text(failure),
            "Die Datei hat einen weiteren Namen, den ihr jeder gegeben haben kann, der dieses "
            "Verzeichnis \x84"
            "ndern darf; so wird sie nicht gelesen: /fd/outbound.his (Datei: root (0), "
            "Verzeichnis: root (0), \x84"
            "ndern darf es auch die Gruppe fidonet (50))");
  platform::FileFailure link{Failure::kLinkRefused, "/tmp/s/out.ans"};
  link.target = "/etc/x";
  // This owner must not show in the result: once writers are listed, the bracket speaks of the
  // link's second name and of who may change its folder.
  link.link_owner = "root (0)";
  link.target_owner = "root (0)";
  link.writers = {{platform::Writer::Kind::kOthers, 0, ""}};
  EXPECT_EQ(failure_text(link),
            "Einem symbolischen Link wird nicht gefolgt, er geh\x94"
            "rt weder root noch diesem Konto noch dem Besitzer seines Ziels: /tmp/s/out.ans -> "
            "/etc/x (Link mit weiterem Namen in einem Verzeichnis, das auch jedes Konto \x84"
            "ndern darf, Ziel: root (0))");
  // A second writer turns "darf" into "d\x81rfen". The verb stands at the end of its clause, right
  // before the comma, so the search text covers the list, the verb and the comma after it.
  link.writers.push_back({platform::Writer::Kind::kAclUser, 1002, "mbox (1002)"});
  EXPECT_NE(failure_text(link).find("das auch jedes Konto und das Konto mbox (1002) durch den "
                                    "ACL-Eintrag user:mbox \x84"
                                    "ndern d\x81"
                                    "rfen, Ziel: "),
            std::string::npos);
}

TEST(FailureText, ReasonIsOneLineOnStandardErrorOnly) {
  CapturedConsole console;
  // Goes the whole way from failure to line: report_failure has the words made by failure_text,
  // and write_reason adds the start and the line end.
  report_failure(console, {Failure::kDiskFull, {}});
  EXPECT_EQ(console.text, "");
  EXPECT_EQ(console.errors,
            "   Grund: Datentr\x84"
            "ger voll oder Quota ersch\x94"
            "pft\r\n");
}

}  // namespace
}  // namespace brivalto::console
