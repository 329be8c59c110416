// A bounds-checked reader of the ".kavex_rsrc" section of 64-bit little-endian ELF files, where
// the Linux build's modules keep their resources (string table entries as records named "#<id>").
#include "platform/windows/system/ElfResources.h"
#include "platform/windows/system/RawResources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace kavex::platform::windows {
namespace {

// The name with its terminating NUL (12 bytes) is compared, so only the exact name matches, not a
// longer name that starts with it.
constexpr std::string_view kSectionName{".kavex_rsrc\0", 12};
// SHT_NOBITS: a section that takes no bytes in the file.
constexpr std::uint32_t kShtNobits = 8;
// SHN_XINDEX: the names index does not fit in the header and is kept in section 0.
constexpr std::uint16_t kShnXindex = 0xFFFF;
constexpr std::uint32_t kMaxNameLength = 4096;
// A record header is a 4-byte magic, a 4-byte name length and an 8-byte data length; the name and
// then the data follow it.
constexpr std::size_t kRecordHeader = 16;

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t Size() const = 0;
  // Reads exactly size bytes at offset; false when they are not all there.
  virtual bool Read(std::uint64_t offset, void* out, std::size_t size) const = 0;

  // Never overflows, because it subtracts only after checking size <= Size(). For example, Size
  // 100, offset 90, size 20 gives 90 <= 80, which is false.
  bool Holds(std::uint64_t offset, std::uint64_t size) const {
    return size <= Size() && offset <= Size() - size;
  }
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::byte> bytes) : FBytes(bytes) {}
  std::uint64_t Size() const override { return FBytes.size(); }
  bool Read(std::uint64_t offset, void* out, std::size_t size) const override {
    if (!Holds(offset, size)) return false;
    // A zero-byte read succeeds without touching memory.
    if (size != 0) std::memcpy(out, FBytes.data() + offset, size);
    return true;
  }

 private:
  std::span<const std::byte> FBytes;
};

class FileSource final : public ByteSource {
 public:
  FileSource(int fd, std::uint64_t size) : FFd(fd), FSize(size) {}
  std::uint64_t Size() const override { return FSize; }
  bool Read(std::uint64_t offset, void* out, std::size_t size) const override {
    if (!Holds(offset, size)) return false;
    auto* target = static_cast<char*>(out);
    while (size > 0) {
      // Loops on short reads. A return of 0 (no more bytes, for example if the file shrank) fails
      // the read.
      const ssize_t got = pread(FFd, target, size, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      target += got;
      offset += static_cast<std::uint64_t>(got);
      size -= static_cast<std::size_t>(got);
    }
    return true;
  }

 private:
  int FFd;
  std::uint64_t FSize;
};

// Closes the descriptor on every return path of ReadRawResource.
class FileHandle {
 public:
  explicit FileHandle(int fd) : FFd(fd) {}
  ~FileHandle() {
    if (FFd >= 0) close(FFd);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int Get() const { return FFd; }

 private:
  int FFd;
};

template <typename T>
T LittleEndian(const unsigned char* bytes) {
  T value = 0;
  // Builds the value from the highest byte down. For example, the bytes 0x34 0x12 as a uint16 give
  // 0x1234.
  for (std::size_t i = sizeof(T); i-- > 0;) value = static_cast<T>((value << 8) | bytes[i]);
  return value;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  // Comparing both full ranges makes names of different lengths unequal.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::toupper(x) == std::toupper(y);
  });
}

struct Section {
  std::uint32_t Name = 0;
  std::uint32_t Type = 0;
  std::uint64_t Offset = 0;
  std::uint64_t Size = 0;
  std::uint32_t Link = 0;
};

class ElfReader {
 public:
  explicit ElfReader(const ByteSource& source) : FSource(source) {}

  RawResource Find(std::string_view name) {
    std::array<unsigned char, 64> header{};
    // The 64-byte ELF64 file header; a shorter file is not a module.
    if (!FSource.Read(0, header.data(), header.size())) return {ResourceLookup::NotAModule, {}};
    const bool elf = header[0] == 0x7F && header[1] == 'E' && header[2] == 'L' && header[3] == 'F';
    if (!elf || header[4] != 2 /* 64-bit */ || header[5] != 1 /* little endian */) {
      return {ResourceLookup::NotAModule, {}};
    }
    // e_shoff, e_shentsize, e_shnum and e_shstrndx at their ELF64 offsets.
    FTableOffset = LittleEndian<std::uint64_t>(&header[0x28]);
    FEntrySize = LittleEndian<std::uint16_t>(&header[0x3A]);
    std::uint64_t count = LittleEndian<std::uint16_t>(&header[0x3C]);
    std::uint32_t namesIndex = LittleEndian<std::uint16_t>(&header[0x3E]);
    if (FTableOffset == 0) return {ResourceLookup::NoResourceSection, {}};
    // Each section header is read as 64 bytes, so smaller entries would overlap.
    if (FEntrySize < 64) return {ResourceLookup::Damaged, {}};

    // Files with very many sections keep the real count and names index in section 0.
    if (count == 0 || namesIndex == kShnXindex) {
      // Section 0's size and link fields carry the real count and names index.
      const auto first = ReadSection(0);
      if (!first) return {ResourceLookup::Damaged, {}};
      if (count == 0) count = first->Size;
      if (namesIndex == kShnXindex) namesIndex = first->Link;
    }
    if (count == 0) return {ResourceLookup::NoResourceSection, {}};
    // The division test comes first so that count * FEntrySize cannot overflow in the Holds check.
    if (count > FSource.Size() / FEntrySize || !FSource.Holds(FTableOffset, count * FEntrySize)) {
      return {ResourceLookup::Damaged, {}};
    }
    if (namesIndex >= count) return {ResourceLookup::Damaged, {}};
    const auto names = ReadSection(namesIndex);
    if (!names || names->Type == kShtNobits || !FSource.Holds(names->Offset, names->Size)) {
      return {ResourceLookup::Damaged, {}};
    }

    // Only the first section with the resource name is searched; the method returns from inside
    // the loop.
    for (std::uint64_t index = 0; index < count; ++index) {
      const auto section = ReadSection(index);
      if (!section) return {ResourceLookup::Damaged, {}};
      if (!IsResourceSection(*section, *names)) continue;
      if (section->Type == kShtNobits || !FSource.Holds(section->Offset, section->Size)) {
        return {ResourceLookup::Damaged, {}};
      }
      return FindRecord(*section, name);
    }
    return {ResourceLookup::NoResourceSection, {}};
  }

 private:
  std::optional<Section> ReadSection(std::uint64_t index) const {
    std::array<unsigned char, 64> raw{};
    // Rejects indexes whose offset arithmetic would overflow 64 bits.
    if (index > (UINT64_MAX - FTableOffset) / FEntrySize ||
        !FSource.Read(FTableOffset + index * FEntrySize, raw.data(), raw.size())) {
      return std::nullopt;
    }
    Section section;
    section.Name = LittleEndian<std::uint32_t>(&raw[0x00]);
    section.Type = LittleEndian<std::uint32_t>(&raw[0x04]);
    section.Offset = LittleEndian<std::uint64_t>(&raw[0x18]);
    section.Size = LittleEndian<std::uint64_t>(&raw[0x20]);
    section.Link = LittleEndian<std::uint32_t>(&raw[0x28]);
    return section;
  }

  bool IsResourceSection(const Section& section, const Section& names) const {
    // section.Name is an offset into the names section; the full 12 bytes must fit there before
    // they are read.
    if (section.Name > names.Size || names.Size - section.Name < kSectionName.size()) return false;
    std::array<char, kSectionName.size()> text{};
    return FSource.Read(names.Offset + section.Name, text.data(), text.size()) &&
           std::string_view(text.data(), text.size()) == kSectionName;
  }

  RawResource FindRecord(const Section& section, std::string_view name) const {
    std::uint64_t position = 0;
    while (position < section.Size) {
      const std::uint64_t remaining = section.Size - position;
      std::array<unsigned char, kRecordHeader> header{};
      // Reads up to a full header. Near the end of the section fewer bytes are left, and those are
      // enough only for the zero-padding check.
      const std::size_t available =
          static_cast<std::size_t>(std::min<std::uint64_t>(remaining, 16));
      if (!FSource.Read(section.Offset + position, header.data(), available)) {
        return {ResourceLookup::Damaged, {}};
      }
      // The linker may pad between the tables of different objects with zero bytes.
      if (std::all_of(header.begin(), header.begin() + std::min<std::size_t>(available, 8),
                      [](unsigned char b) { return b == 0; })) {
        // Padding is skipped in steps of 8, the same alignment that records use.
        position += 8;
        continue;
      }
      if (available < kRecordHeader || std::memcmp(header.data(), "KXRS", 4) != 0) {
        return {ResourceLookup::Damaged, {}};
      }
      const auto nameLength = LittleEndian<std::uint32_t>(&header[4]);
      const auto dataLength = LittleEndian<std::uint64_t>(&header[8]);
      const std::uint64_t body = remaining - kRecordHeader;
      // The name may be at most 4096 bytes, and the name and data must fit in what remains of the
      // section. The subtractions run only after the checks before them hold, so none can wrap.
      if (nameLength > kMaxNameLength || nameLength > body || dataLength > body - nameLength) {
        return {ResourceLookup::Damaged, {}};
      }
      const std::uint64_t nameAt = section.Offset + position + kRecordHeader;
      std::string recordName(nameLength, '\0');
      if (!FSource.Read(nameAt, recordName.data(), nameLength)) {
        return {ResourceLookup::Damaged, {}};
      }
      if (SameNameIgnoringCase(recordName, name)) {
        // dataLength fits in the section, which fits in the source, so the allocation is bounded
        // by the file's size.
        std::string data(static_cast<std::size_t>(dataLength), '\0');
        if (!FSource.Read(nameAt + nameLength, data.data(), data.size())) {
          return {ResourceLookup::Damaged, {}};
        }
        return {ResourceLookup::Found, std::move(data)};
      }
      // The next record starts at the next multiple of 8. For example, 16 + 5 + 10 = 31 rounds to
      // 32.
      position += (kRecordHeader + nameLength + dataLength + 7) / 8 * 8;
    }
    return {ResourceLookup::NoSuchResource, {}};
  }

  const ByteSource& FSource;
  std::uint64_t FTableOffset = 0;
  std::uint64_t FEntrySize = 0;
};

}  // namespace

RawResource ReadRawResource(const std::filesystem::path& moduleFile, std::string_view name) {
  // O_CLOEXEC keeps the descriptor out of children started while the file is open.
  FileHandle file(open(moduleFile.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  // Directories and other non-regular files count as missing.
  if (file.Get() < 0 || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return {ResourceLookup::NoFile, {}};
  }
  // The size comes from fstat; reads past it fail in Holds.
  const FileSource source(file.Get(), static_cast<std::uint64_t>(info.st_size));
  return ElfReader(source).Find(name);
}

// The same parser over a file image already in memory.
RawResource ReadRawResource(std::span<const std::byte> fileImage, std::string_view name) {
  const MemorySource source(fileImage);
  return ElfReader(source).Find(name);
}

RawResource ReadStringResource(const std::filesystem::path& moduleFile, unsigned id) {
  // String entry 42 is looked up as the record named "#42".
  return ReadRawResource(moduleFile, "#" + std::to_string(id));
}

}  // namespace kavex::platform::windows
