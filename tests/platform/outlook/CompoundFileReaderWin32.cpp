// Reading a compound file with ole32's structured storage (StgOpenStorageEx).
#include <windows.h>
// objbase.h brings the structured-storage interfaces and functions.
#include <objbase.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "CompoundFileReader.h"
#include "platform/windows/win32/WideText.h"
#include "runtime/Utf8Path.h"

namespace kavex::platform::outlook::testing {

namespace {

// Owns one COM interface pointer and calls Release on it in the destructor. Copying is deleted, so
// each reference is released exactly once. Receive exposes the empty slot to the COM call that
// fills it.
template <typename Interface>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() {
    if (FPointer != nullptr) FPointer->Release();
  }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  Interface* operator->() const { return FPointer; }
  Interface** Receive() { return &FPointer; }

 private:
  Interface* FPointer = nullptr;
};

void check(::HRESULT code, const std::string& what) {
  // A failing HRESULT becomes a runtime_error with the code as eight hex digits. For example,
  // E_FAIL while opening x reads "opening x failed (0x80004005)".
  if (FAILED(code)) {
    char text[16];
    std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(code));
    throw std::runtime_error(what + " failed (0x" + text + ")");
  }
}

// Elements inside a compound file are opened read-only with exclusive sharing, the only sharing
// mode structured storage accepts for them.
constexpr DWORD kChildMode = STGM_READ | STGM_SHARE_EXCLUSIVE;

std::string readStream(IStorage* parent, const wchar_t* name, std::uint64_t size) {
  ComRef<IStream> stream;
  const std::string utf8 = windows::Utf8Text(name);
  check(parent->OpenStream(name, nullptr, kChildMode, 0, stream.Receive()), "opening " + utf8);
  // The buffer is sized from the stream's STATSTG size. Read may return fewer bytes than asked, so
  // the loop keeps reading until the buffer is full.
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    ULONG got = 0;
    check(stream->Read(bytes.data() + done, static_cast<ULONG>(bytes.size() - done), &got),
          "reading " + utf8);
    // A read of 0 bytes before the stated size is reached is raised, so a stream shorter than its
    // entry cannot loop forever.
    if (got == 0) throw std::runtime_error("stream " + utf8 + " ends early");
    done += got;
  }
  return bytes;
}

CompoundStorage readStorage(IStorage* storage) {
  CompoundStorage tree;
  ComRef<IEnumSTATSTG> entries;
  check(storage->EnumElements(0, nullptr, 0, entries.Receive()), "listing a storage");
  STATSTG entry{};
  // Next answers S_OK for each element and S_FALSE once none are left. Any other result, errors
  // included, also ends the listing.
  while (entries->Next(1, &entry, nullptr) == S_OK) {
    // The name is copied before CoTaskMemFree releases the buffer the enumerator allocated for it.
    const std::wstring name = entry.pwcsName;
    ::CoTaskMemFree(entry.pwcsName);
    // Only storages and streams are kept. Entries of any other type are skipped.
    if (entry.type == STGTY_STORAGE) {
      ComRef<IStorage> child;
      check(storage->OpenStorage(name.c_str(), nullptr, kChildMode, nullptr, 0, child.Receive()),
            "opening the storage " + windows::Utf8Text(name));
      // The child storage is released when `child` leaves scope, after its whole subtree has been
      // read.
      tree.Storages[windows::Utf8Text(name)] = readStorage(child.operator->());
    } else if (entry.type == STGTY_STREAM) {
      tree.Streams[windows::Utf8Text(name)] =
          readStream(storage, name.c_str(), entry.cbSize.QuadPart);
    }
  }
  return tree;
}

}  // namespace

CompoundStorage ReadCompoundFile(const std::string& path) {
  ComRef<IStorage> root;
  // The UTF-8 path is turned into a wide path for the API. STGFMT_STORAGE accepts only a compound
  // file, and any failure reaches check as an HRESULT.
  check(::StgOpenStorageEx(windows::WidePath(PathFromUtf8(path)).c_str(),
                           STGM_READ | STGM_SHARE_EXCLUSIVE, STGFMT_STORAGE, 0, nullptr, nullptr,
                           IID_IStorage, reinterpret_cast<void**>(root.Receive())),
        "opening " + path);
  return readStorage(root.operator->());
}

}  // namespace kavex::platform::outlook::testing
