// Arbitrary bytes as the configuration file, parsed from memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "captured_console.h"
#include "config/read_configuration.h"
#include "fake_file_system.h"
#include "fuzz_support.h"
#include "oracle.h"

using namespace brivalto;

// Parses the fuzzer's bytes as a configuration and checks the result twice: first against fixed
// rules on the output and the stored values, then against the oracle's separate reading of the
// same bytes. A broken rule aborts inside fuzz::check, so returning 0 means that every check held.
// File, settings and console are built anew on each call, so no input depends on an earlier one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The explicit size keeps NUL bytes in the input; building from the pointer alone would stop at
  // the first one.
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  testing::FakeFileSystem fs;  // never asked: the bytes are the open file
  files::RunFiles file_run(fs);
  files::ReadableFile file(file_run);
  file.open_bytes(bytes);

  Settings settings;
  CapturedConsole console;
  bool ok = parse_configuration(file, "BRIVALTO.CFG", settings, console, fs.syntax());

  const std::string& out = console.text;
  // rfind with position 0 tests the prefix only, and the check applies to failed parses too.
  fuzz::check(out.rfind("   Konfiguration einlesen\r\n", 0) == 0, "reading is announced first");
  if (ok) {
    fuzz::check(std::string_view(out).ends_with(" Adressen.\r\n"),
                "success ends with the ignore count");
  }
  // From here on the checks ignore ok: a rejected configuration must also leave every value within
  // its limit.
  fuzz::check(settings.mailer_directory.size() <= kPathLimit, "path limit");
  fuzz::check(settings.outbound_screen.size() <= kScreenFileLimit, "outbound limit");
  fuzz::check(settings.inbound_screen.size() <= kScreenFileLimit, "inbound limit");
  fuzz::check(settings.bbs_name.size() <= kBbsNameLimit, "bbs limit");
  for (std::string_view entry : settings.ignore_list)
    fuzz::check(entry.size() <= kIgnoreEntryLimit, "ignore entry limit");
  const std::string* texts[] = {&settings.mailer_directory, &settings.outbound_screen,
                                &settings.inbound_screen, &settings.bbs_name};
  for (const std::string* text : texts) {
    fuzz::check(text->find('\n') == std::string::npos, "no line feed in a value");
    fuzz::check(text->find('\0') == std::string::npos, "no NUL in a value");
    fuzz::check(text->find('\x1A') == std::string::npos, "Ctrl-Z ends the file");
  }

  // The file format read independently gives the same settings and echoes.
  const fuzz::oracle::Config model = fuzz::oracle::read_config(bytes);
  fuzz::check(ok == model.ok, "success as the file format implies");
  fuzz::check_equal(model.console, out, "the echoes and messages the file implies");
  // Compared after a failure as well, so both readers must agree on what was stored before the
  // parse gave up.
  fuzz::check(settings.mailer_directory == model.path &&
                  settings.outbound_screen == model.outbound &&
                  settings.inbound_screen == model.inbound && settings.bbs_name == model.bbs &&
                  settings.period == model.period && settings.maximum == model.maximum &&
                  settings.ignore_list.strings() == model.ignore,
              "the settings the file implies");
  return 0;
}
