#include "console/failure_text.h"

#include <filesystem>
#include <string>
#include <vector>

#include "captured_console.h"
#include "gtest/gtest.h"
#include "support.h"

namespace brivalto {
namespace {

using platform::Failure;

TEST(FailureText, EveryFailureHasItsOwnWords) {
  testing::TempDir dir;
  const std::string path = dir / "datei";  // its directory exists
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
      {Failure::kMailerFile, "Das ist eine History-Datei des Mailers, sie wird nie beschrieben"},
      {Failure::kFifoWithoutReader, "Named Pipe (FIFO), aus der gerade kein Programm liest"},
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
      {Failure::kOther,
       "Fehler des Betriebssystems ohne n\x84"
       "here Angabe"},
      {Failure::kNone,
       "Fehler des Betriebssystems ohne n\x84"
       "here Angabe"},
  };
  for (const auto& [failure, words] : cases)
    EXPECT_EQ(failure_text(failure, path), words) << static_cast<int>(failure);
}

TEST(FailureText, NamesThePartOfThePathAtFault) {
  testing::TempDir dir;
  testing::write_file(dir / "datei", "x");
  std::filesystem::create_directory(dir / "echt");
  struct Case {
    Failure failure;
    std::string path;
    std::string words;
  };
  std::vector<Case> cases = {
      // The first missing directory, not the deepest.
      {Failure::kNotFound, dir / "fehlt/tiefer/out.ans",
       "Verzeichnis nicht gefunden: " + dir / "fehlt"},
      {Failure::kNotFound, dir / "echt/out.ans", "Datei nicht gefunden"},
      {Failure::kNotADirectory, dir / "datei/out.ans",
       "Ein Teil des Pfads ist eine Datei, kein Verzeichnis: " + dir / "datei"},
      {Failure::kNotADirectory, dir / "datei/a/b/out.ans",
       "Ein Teil des Pfads ist eine Datei, kein Verzeichnis: " + dir / "datei"},
  };
#ifndef _WIN32  // links need privileges there, and wine makes none
  // Where the new file would go: through the link.
  std::filesystem::create_directory_symlink(dir / "echt", dir / "link");
  cases.push_back({Failure::kDirectoryAccessDenied, dir / "link/out.ans",
                   "Keine Berechtigung, im Verzeichnis eine Datei anzulegen: " +
                       std::filesystem::canonical(dir / "echt").string()});
#endif
  for (const Case& c : cases) EXPECT_EQ(failure_text(c.failure, c.path), c.words) << c.path;
}

TEST(FailureText, RelativePathsStayRelative) {
  testing::TempDir dir;
  const std::string before = std::filesystem::current_path().string();
  std::filesystem::current_path(dir.path());
  std::string missing_directory = failure_text(Failure::kNotFound, "fehlt/out.ans");
  std::string missing_file = failure_text(Failure::kNotFound, "out.ans");
  std::filesystem::current_path(before);
  EXPECT_EQ(missing_directory, "Verzeichnis nicht gefunden: fehlt");
  EXPECT_EQ(missing_file, "Datei nicht gefunden");
}

TEST(FailureText, ReasonIsOneLineOnStandardErrorOnly) {
  CapturedConsole console;
  report_failure(console, Failure::kDiskFull, "/dev/full");
  EXPECT_EQ(console.text, "");
  EXPECT_EQ(console.errors,
            "   Grund: Datentr\x84"
            "ger voll oder Quota ersch\x94"
            "pft\r\n");
}

}  // namespace
}  // namespace brivalto
