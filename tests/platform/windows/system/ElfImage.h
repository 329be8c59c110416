// Builds small 64-bit little-endian ELF images with chosen sections, for the resource reader tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavex::platform::windows::testing {

// One resource record as kavex_add_resources lays it out.
inline std::string ResourceRecord(std::string_view name, std::string_view data) {
  std::string record = "KXRS";
  const auto put = [&record](std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) record += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(name.size(), 4);
  put(data.size(), 8);
  record += name;
  record += data;
  record.append((8 - record.size() % 8) % 8, '\0');
  return record;
}

// Layout: header (64 bytes), the sections' contents in order, the section names, the section
// table (null section, the given sections, the names section).
struct ElfImage {
  std::vector<std::pair<std::string, std::string>> Sections;  // name, contents

  std::string Build() const {
    std::string names(1, '\0');
    std::vector<std::uint32_t> nameOffsets;
    for (const auto& [name, contents] : Sections) {
      nameOffsets.push_back(static_cast<std::uint32_t>(names.size()));
      names += name + '\0';
    }
    const auto namesName = static_cast<std::uint32_t>(names.size());
    names += std::string(".shstrtab") + '\0';

    std::string image(64, '\0');
    std::vector<std::uint64_t> offsets;
    for (const auto& section : Sections) {
      offsets.push_back(image.size());
      image += section.second;
    }
    const std::uint64_t namesOffset = image.size();
    image += names;
    image.append((8 - image.size() % 8) % 8, '\0');
    const std::uint64_t tableOffset = image.size();
    const auto count = static_cast<std::uint16_t>(Sections.size() + 2);

    const auto put = [&image](std::size_t at, std::uint64_t value, int bytes) {
      for (int i = 0; i < bytes; ++i) image[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const auto addSection = [&](std::uint32_t name, std::uint32_t type, std::uint64_t offset,
                                std::uint64_t size) {
      const std::size_t at = image.size();
      image.append(64, '\0');
      put(at + 0x00, name, 4);
      put(at + 0x04, type, 4);
      put(at + 0x18, offset, 8);
      put(at + 0x20, size, 8);
      put(at + 0x30, 1, 8);  // alignment
    };
    addSection(0, 0, 0, 0);
    for (std::size_t i = 0; i < Sections.size(); ++i) {
      addSection(nameOffsets[i], 1 /* PROGBITS */, offsets[i], Sections[i].second.size());
    }
    addSection(namesName, 3 /* STRTAB */, namesOffset, names.size());

    image.replace(0, 4,
                  "\x7F"
                  "ELF");
    image[4] = 2;      // 64-bit
    image[5] = 1;      // little endian
    image[6] = 1;      // version
    put(0x10, 1, 2);   // relocatable
    put(0x12, 62, 2);  // x86-64
    put(0x14, 1, 4);   // version
    put(0x28, tableOffset, 8);
    put(0x34, 64, 2);  // header size
    put(0x3A, 64, 2);  // section header size
    put(0x3C, count, 2);
    put(0x3E, count - 1, 2);
    return image;
  }
};

}  // namespace kavex::platform::windows::testing
