// The Linux build's resources in ELF images: every way a damaged or foreign file is reported.
#include <gtest/gtest.h>

#include <functional>

#include "ElfImage.h"
#include "platform/windows/system/ElfResources.h"

namespace kavex::platform::windows {
namespace {

using testing::ElfImage;
using testing::ResourceRecord;

RawResource ReadImage(const std::string& image, std::string_view name) {
  // This views the string's bytes as a byte span, without copying, for the reader.
  return ReadRawResource(std::as_bytes(std::span(image.data(), image.size())), name);
}

void Put(std::string& image, std::size_t at, std::uint64_t value, int bytes) {
  // Writes the value little-endian into the given number of bytes at offset "at". For example,
  // Put(i, 0x3E, 50, 2) writes 0x32, 0x00.
  for (int i = 0; i < bytes; ++i) image[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint64_t TableOffset(const std::string& image) {
  std::uint64_t value = 0;
  // Reads the 8-byte little-endian field at 0x28. In a 64-bit ELF header this is e_shoff, the
  // offset of the section header table.
  for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(image[0x28 + i]);
  return value;
}

struct ImageCase {
  const char* Label;
  std::function<void(std::string&)> Change;
  ResourceLookup Expected;
  friend void PrintTo(const ImageCase& row, std::ostream* os) { *os << row.Label; }
};

class RawResourceImageTest : public ::testing::TestWithParam<ImageCase> {};

TEST_P(RawResourceImageTest, reportsWhatTheFileHolds) {
  std::string image =
      ElfImage{{{".kavex_rsrc", ResourceRecord("LastPushTrigger", "3/5/2024 2:30:00 PM")}}}.Build();
  // Each row damages an intact image that holds one record, then states the expected status.
  GetParam().Change(image);

  const RawResource resource = ReadImage(image, "LastPushTrigger");

  EXPECT_EQ(resource.Status, GetParam().Expected) << DescribeResourceLookup(resource.Status);
  // Data must be empty for every status except Found.
  EXPECT_EQ(resource.Data,
            GetParam().Expected == ResourceLookup::Found ? "3/5/2024 2:30:00 PM" : "");
}

// The 64-bit ELF header is 64 bytes long. The rows treat byte 0 of the record as its mark, offset
// 4 as a 4-byte name length and offset 8 as an 8-byte data length.
constexpr std::size_t kRecord = 64;  // the first section's contents follow the header

// 0x28 is the section table offset and 0x3E the index of the section-name section. TableOffset +
// 64 + 0x18 is sh_offset of the section header at index 1. Bytes 4 and 5 are the ELF class and
// byte order. UINT64_MAX must still read as damaged. A table offset of 0 means no sections, and
// renaming ".kavex_rsrc" both count as a missing resource section, not damage.
INSTANTIATE_TEST_SUITE_P(
    Cases, RawResourceImageTest,
    ::testing::Values(
        ImageCase{"intact", [](std::string&) {}, ResourceLookup::Found},
        ImageCase{"data_length_past_section", [](std::string& i) { Put(i, kRecord + 8, 1000, 8); },
                  ResourceLookup::Damaged},
        ImageCase{"huge_data_length", [](std::string& i) { Put(i, kRecord + 8, UINT64_MAX, 8); },
                  ResourceLookup::Damaged},
        ImageCase{"name_length_past_section", [](std::string& i) { Put(i, kRecord + 4, 100, 4); },
                  ResourceLookup::Damaged},
        ImageCase{"unknown_record_mark", [](std::string& i) { i[kRecord] = 'X'; },
                  ResourceLookup::Damaged},
        ImageCase{"section_table_past_end", [](std::string& i) { Put(i, 0x28, i.size(), 8); },
                  ResourceLookup::Damaged},
        ImageCase{"section_past_end",
                  [](std::string& i) { Put(i, TableOffset(i) + 64 + 0x18, i.size() - 4, 8); },
                  ResourceLookup::Damaged},
        ImageCase{"names_index_out_of_range", [](std::string& i) { Put(i, 0x3E, 50, 2); },
                  ResourceLookup::Damaged},
        ImageCase{"truncated", [](std::string& i) { i.resize(100); }, ResourceLookup::Damaged},
        ImageCase{"no_section_table", [](std::string& i) { Put(i, 0x28, 0, 8); },
                  ResourceLookup::NoResourceSection},
        ImageCase{"renamed_section",
                  [](std::string& i) { i.replace(i.find(".kavex_rsrc"), 3, ".xy"); },
                  ResourceLookup::NoResourceSection},
        ImageCase{"module_of_32_bits", [](std::string& i) { i[4] = 1; },
                  ResourceLookup::NotAModule},
        ImageCase{"big_endian_module", [](std::string& i) { i[5] = 2; },
                  ResourceLookup::NotAModule},
        ImageCase{"text_file", [](std::string& i) { i = "3/5/2024 2:30:00 PM"; },
                  ResourceLookup::NotAModule},
        ImageCase{"empty_file", [](std::string& i) { i.clear(); }, ResourceLookup::NotAModule}),
    [](const auto& row) { return std::string(row.param.Label); });

TEST(RawResourcesTest, tablesOfSeveralObjectsAreReadAcrossPadding) {
  // Eight zero bytes of padding sit between records and must be skipped. The first record holds a
  // zero byte and 0xFF, which must come back intact.
  const std::string section = ResourceRecord("Blob", std::string("\0\xFF", 2)) +
                              std::string(8, '\0') + ResourceRecord("Empty", "") +
                              ResourceRecord("LastPushTrigger", "stamp");
  // A ".data" section comes first, so the resource section is not the first in the table.
  const std::string image = ElfImage{{{".data", "x"}, {".kavex_rsrc", section}}}.Build();

  EXPECT_EQ(ReadImage(image, "Blob").Data, std::string("\0\xFF", 2));
  // "empty" finds "Empty", so the name lookup ignores case, and an empty record still counts as
  // found.
  EXPECT_EQ(ReadImage(image, "empty").Status, ResourceLookup::Found);
  EXPECT_EQ(ReadImage(image, "LastPushTrigger").Data, "stamp");
  // A name with no record gives NoSuchResource, not a damage status.
  EXPECT_EQ(ReadImage(image, "Other").Status, ResourceLookup::NoSuchResource);
}

}  // namespace
}  // namespace kavex::platform::windows
