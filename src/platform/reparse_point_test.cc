// Reading the reparse data of symbolic links and junctions, as the system
// hands it over, on every host.
#include "platform/reparse_point.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace brivalto::platform {
namespace {

using Bytes = std::vector<unsigned char>;

void put16(Bytes& out, std::size_t value) {
  out.push_back(static_cast<unsigned char>(value & 0xff));
  out.push_back(static_cast<unsigned char>((value >> 8) & 0xff));
}
void put32(Bytes& out, std::uint32_t value) {
  put16(out, value & 0xffff);
  put16(out, value >> 16);
}

// Reparse data as FSCTL_GET_REPARSE_POINT gives it: a symbolic link's
// carries flags, a junction's does not; the substitute name, then the print
// name, in the path buffer.
Bytes reparse_data(std::uint32_t tag, std::u16string substitute, std::u16string print,
                   std::uint32_t flags = 0) {
  Bytes buffer;
  for (char16_t c : substitute) put16(buffer, c);
  for (char16_t c : print) put16(buffer, c);
  Bytes out;
  put32(out, tag);
  const std::size_t header = tag == kSymlinkTag ? 12 : 8;
  put16(out, header + buffer.size());
  put16(out, 0);
  put16(out, 0);
  put16(out, substitute.size() * 2);
  put16(out, substitute.size() * 2);
  put16(out, print.size() * 2);
  if (tag == kSymlinkTag) put32(out, flags);
  out.insert(out.end(), buffer.begin(), buffer.end());
  return out;
}

std::u16string target_of(const Bytes& data) { return reparse_target(data.data(), data.size()); }

TEST(ReparsePoint, TargetsInTheFormTheWalkGoesOnFrom) {
  struct Case {
    const char* what;
    Bytes data;
    std::u16string target;
  };
  const std::vector<Case> cases = {
      {"relative link", reparse_data(kSymlinkTag, u"..\\real", u"..\\real", 1), u"..\\real"},
      {"relative link, root-like", reparse_data(kSymlinkTag, u"\\??\\C:\\x", u"", 1),
       u"\\??\\C:\\x"},
      {"drive", reparse_data(kSymlinkTag, u"\\??\\C:\\box", u"C:\\box"), u"C:\\box"},
      {"share", reparse_data(kSymlinkTag, u"\\??\\UNC\\server\\share\\x", u""),
       u"\\\\server\\share\\x"},
      {"UNC with nothing after it", reparse_data(kSymlinkTag, u"\\??\\UNC\\", u""), u"\\\\"},
      {"share, lower case", reparse_data(kSymlinkTag, u"\\??\\unc/s\\h", u""), u"\\\\s\\h"},
      {"UNC alone", reparse_data(kSymlinkTag, u"\\??\\UNC", u""), u"\\\\?\\UNC"},
      {"volume", reparse_data(kSymlinkTag, u"\\??\\Volume{1}\\x", u""), u"\\\\?\\Volume{1}\\x"},
      {"drive without prefix", reparse_data(kSymlinkTag, u"D:\\x", u""), u"D:\\x"},
      {"rooted without drive", reparse_data(kSymlinkTag, u"\\x", u""), u""},
      {"print name when no substitute", reparse_data(kSymlinkTag, u"", u"..\\p", 1), u"..\\p"},
      {"junction", reparse_data(kMountPointTag, u"\\??\\C:\\box", u"C:\\box"), u"C:\\box"},
      {"junction ending in separators", reparse_data(kMountPointTag, u"\\??\\C:\\box\\/", u""),
       u"C:\\box"},
      {"junction to a drive's root", reparse_data(kMountPointTag, u"\\??\\C:\\", u""), u"C:\\"},
      {"junction to a share", reparse_data(kMountPointTag, u"\\??\\UNC\\s\\h\\", u""),
       u"\\\\s\\h\\"},
      // Spelled without the system's prefix, a junction's target is kept as it is.
      {"junction spelled as a drive path", reparse_data(kMountPointTag, u"C:\\box\\", u""),
       u"C:\\box\\"},
      {"symbolic link keeps its separator", reparse_data(kSymlinkTag, u"\\??\\C:\\box\\", u""),
       u"C:\\box\\"},
      {"other reparse point", reparse_data(0x80000013, u"\\??\\C:\\x", u""), u""},
      {"no names", reparse_data(kSymlinkTag, u"", u""), u""},
  };
  for (const Case& c : cases) EXPECT_EQ(target_of(c.data), c.target) << c.what;
}

TEST(ReparsePoint, NamesAreReadLittleEndian) {
  const Bytes data = reparse_data(kSymlinkTag, u"\u00e4\u4e2d", u"", 1);
  EXPECT_EQ(target_of(data), u"\u00e4\u4e2d");
}

TEST(ReparsePoint, ShortOrInconsistentDataHasNoTarget) {
  const Bytes link = reparse_data(kSymlinkTag, u"..\\x", u"", 1);
  ASSERT_EQ(target_of(link), u"..\\x");
  // Cut anywhere, the data leads nowhere; each cut in a buffer of its own
  // size, so that a sanitizer sees a read past it.
  for (std::size_t size = 0; size < link.size(); ++size) {
    const Bytes cut(link.begin(), link.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_EQ(target_of(cut), u"") << size;
  }
  // A junction's header is four bytes shorter.
  const Bytes junction = reparse_data(kMountPointTag, u"\\??\\C:\\x", u"");
  EXPECT_EQ(reparse_target(junction.data(), 16), u"");
  EXPECT_EQ(target_of(junction), u"C:\\x");

  // A data length that ends before the name: the name is not read.
  Bytes short_length = link;
  short_length[4] = static_cast<unsigned char>(short_length[4] - 1);
  EXPECT_EQ(target_of(short_length), u"");
  // A longer one is bounded by the bytes there are.
  Bytes long_length = link;
  long_length[5] = 0x7f;
  EXPECT_EQ(target_of(long_length), u"..\\x");
  // A name that begins past the data.
  Bytes far = link;
  far[8] = 0x40;
  EXPECT_EQ(target_of(far), u"");
  // A substitute name that cannot be read: the print name is, at its own
  // offset and length.
  Bytes print_only = reparse_data(kSymlinkTag, u"..\\x", u"..\\pq", 1);
  print_only[8] = 0x40;
  print_only[10] = 6;
  EXPECT_EQ(target_of(print_only), u"..\\pq");
  // An odd byte count reads the whole units it holds.
  Bytes odd = link;
  odd[10] = 5;
  EXPECT_EQ(target_of(odd), u"..");
}

TEST(ReparsePoint, OnlySymbolicLinksAndJunctionsAreLinks) {
  EXPECT_TRUE(is_link_tag(0xA000000C));
  EXPECT_TRUE(is_link_tag(0xA0000003));
  EXPECT_FALSE(is_link_tag(0x80000013));  // deduplicated
  EXPECT_FALSE(is_link_tag(0x9000001A));  // cloud file
  EXPECT_FALSE(is_link_tag(0));
}

}  // namespace
}  // namespace brivalto::platform
