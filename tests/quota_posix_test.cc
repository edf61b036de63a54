// A file system whose quota is used up answers a write with EDQUOT, not
// ENOSPC: the run gives the quota's reason, not the system's bare words.
// Runs the real executable with a library before its C library that
// answers so (tests/quota_shim.cc).
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "process_support.h"
#include "support.h"

namespace brivalto {
namespace {

TEST(Quota, AWriteRefusedForTheQuotaGivesItsReasonAndKeepsTheScreen) {
#ifndef BRIVALTO_QUOTA_SHIM
  GTEST_SKIP() << "the tool is linked statically in this build: no library can come before "
                  "its C library";
#else
  testing::TempDir dir;
  testing::Mailbox box(dir);
  box.configure();
  testing::write_file(box.outbound_screen, "alter Screen\r\n");
  const testing::ProcessResult r =
      testing::run_tool({"-c", box.config},
                        {.cwd = dir.path(), .environment = {{"LD_PRELOAD", BRIVALTO_QUOTA_SHIM}}});
  EXPECT_EQ(r.status, 3) << r.out;
  EXPECT_TRUE(
      r.out.ends_with("!!! Fehler beim Schreiben der Datei " + box.outbound_screen + "\r\n"))
      << r.out;
  EXPECT_EQ(r.err,
            "   Grund: Datentr\x84"
            "ger voll oder Quota ersch\x94"
            "pft\r\n");
  EXPECT_EQ(testing::read_file(box.outbound_screen), "alter Screen\r\n");
  const std::string name = box.outbound_screen.substr(box.outbound_screen.rfind('/') + 1);
  EXPECT_EQ(
      testing::temporaries_in(box.outbound_screen.substr(0, box.outbound_screen.rfind('/')), name),
      std::vector<std::string>{});
#endif
}

}  // namespace
}  // namespace brivalto
