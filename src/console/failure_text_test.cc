#include "console/failure_text.h"

#include <string>
#include <vector>

#include "captured_console.h"
#include "gtest/gtest.h"

namespace brivalto::console {
namespace {

using platform::Failure;

TEST(FailureText, EveryFailureHasItsOwnWords) {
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
      {Failure::kProtected, "Das ist eine History-Datei des Mailers, sie wird nie beschrieben"},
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
      {Failure::kConfiguration,
       "Das ist die Konfigurationsdatei dieses Laufs, sie wird nie beschrieben"},
      {Failure::kReaderStalled,
       "Das Programm an der Named Pipe (FIFO) nimmt den Bildschirm nicht ab "
       "(5 Sekunden ohne Fortschritt)"},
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
  for (const auto& [failure, words] : cases)
    EXPECT_EQ(failure_text({failure, {}}), words) << static_cast<int>(failure);
}

TEST(FailureText, NamesThePartOfThePathAtFault) {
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
  platform::FileFailure failure{Failure::kOther};
  failure.system_text = "No such device or address";
  EXPECT_EQ(failure_text(failure), "Fehler des Betriebssystems: No such device or address");
}

TEST(FailureText, ARefusedLinkNamesTheLinkItsTargetAndBothOwners) {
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
  EXPECT_EQ(failure_text(failure).substr(failure_text(failure).find(" (Link")),
            " (Link: bbs (1000), Ziel noch nicht da, sein Verzeichnis: root (0))");
}

TEST(FailureText, ReasonIsOneLineOnStandardErrorOnly) {
  CapturedConsole console;
  report_failure(console, {Failure::kDiskFull, {}});
  EXPECT_EQ(console.text, "");
  EXPECT_EQ(console.errors,
            "   Grund: Datentr\x84"
            "ger voll oder Quota ersch\x94"
            "pft\r\n");
}

}  // namespace
}  // namespace brivalto::console
