// The compound file of a message written by ole32's structured storage (StgCreateStorageEx).
#include <windows.h>
// objbase.h brings the structured-storage interfaces and functions.
#include <objbase.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <utility>

#include "platform/outlook/MsgLayout.h"
#include "platform/outlook/OleError.h"
#include "platform/windows/win32/WideText.h"
#include "runtime/Utf8Path.h"

namespace kavex::platform::outlook {

namespace {

using windows::WidePath;
using windows::WideText;

// Owns one reference to a COM interface.
template <typename Interface>
class ComRef {
 public:
  // Starts empty. The destructor releases any held reference, so a ComRef that leaves scope while
  // an exception is unwinding still frees its interface.
  ComRef() = default;
  ~ComRef() { Reset(); }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  Interface* operator->() const { return FPointer; }
  Interface& operator*() const { return *FPointer; }
  // Returns the address of the pointer for a creating call to fill as its out parameter. Any
  // interface already held is released first, so using one ComRef for a second call never leaks
  // the first reference.
  Interface** Receive() {
    Reset();
    return &FPointer;
  }
  // Releases the interface and clears the pointer. Calling it again is harmless because the
  // pointer is null after the first call.
  void Reset() {
    if (FPointer != nullptr) FPointer->Release();
    FPointer = nullptr;
  }

 private:
  Interface* FPointer = nullptr;
};

// Why a structured-storage call failed, for the exception's message.
class StorageFailure {
 public:
  StorageFailure(std::string what, ::HRESULT code) : FWhat(std::move(what)), FCode(code) {}
  // Formats the code as eight uppercase hex digits. For example, "creating the file" with E_FAIL
  // gives "creating the file failed (0x80004005)".
  std::string Text() const {
    char code[16];
    std::snprintf(code, sizeof code, "%08lX", static_cast<unsigned long>(FCode));
    return FWhat + " failed (0x" + code + ")";
  }

 private:
  std::string FWhat;
  ::HRESULT FCode;
};

// Any failing HRESULT becomes a StorageFailure that carries the step's description. Success codes,
// including positive ones, pass through.
void Check(::HRESULT code, const std::string& what) {
  if (FAILED(code)) throw StorageFailure(what, code);
}

// Elements inside a storage are opened with STGM_SHARE_EXCLUSIVE. STGM_CREATE replaces an element
// of the same name.
constexpr DWORD kChildMode = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

void WriteStream(IStorage& parent, const std::string& name, const std::string& bytes) {
  ComRef<IStream> stream;
  Check(parent.CreateStream(WideText(name).c_str(), kChildMode, 0, 0, stream.Receive()),
        "creating the stream " + name);
  std::size_t done = 0;
  while (done < bytes.size()) {
    // Each call writes at most 2^30 bytes, so the count fits a ULONG. A 3 GiB stream goes out in
    // three chunks.
    const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    ULONG wrote = 0;
    Check(stream->Write(bytes.data() + done, chunk, &wrote), "writing the stream " + name);
    // A call that succeeds but writes nothing would make this loop run forever, so it is treated
    // as a failure with E_FAIL.
    if (wrote == 0) throw StorageFailure("writing the stream " + name, E_FAIL);
    done += wrote;
  }
}

// Writes a storage's own streams first, then recurses into each child storage. Each child is
// committed only after all of its contents are written, so the parent's later commit includes
// them.
void WriteStorage(IStorage& storage, const MsgStorage& tree) {
  for (const auto& [name, bytes] : tree.Streams) WriteStream(storage, name, bytes);
  for (const MsgStorage& child : tree.Children) {
    ComRef<IStorage> folder;
    Check(storage.CreateStorage(WideText(child.Name).c_str(), kChildMode, 0, 0, folder.Receive()),
          "creating the storage " + child.Name);
    WriteStorage(*folder, child);
    Check(folder->Commit(STGC_DEFAULT), "committing the storage " + child.Name);
  }
}

// A name beside the target that no other writer uses at the same time.
std::filesystem::path TemporaryName(const std::filesystem::path& target) {
  // The process id separates processes, the counter separates calls within one process, and the
  // salt separates runs that happen to reuse a process id.
  static std::atomic<unsigned> counter{0};
  static const unsigned salt = std::random_device{}();
  return PathFromUtf8(Utf8FromPath(target) + ".tmp" + std::to_string(::GetCurrentProcessId()) +
                      "-" + std::to_string(salt) + "-" + std::to_string(++counter));
}

[[noreturn]] void CannotSave(const std::string& path, const std::string& reason) {
  throw EOleException("Cannot save the file \"" + path + "\": " + reason, hresult::CannotSave);
}

}  // namespace

// Builds the whole file under a temporary name and moves it over the target only after a
// successful commit. A failed save therefore leaves any file already at path as it was. Every
// StorageFailure ends as an EOleException with hresult::CannotSave.
void WriteCompoundFile(const std::string& path, const MsgStorage& root) {
  const std::filesystem::path target = PathFromUtf8(path);
  const std::wstring tempName = WidePath(TemporaryName(target));
  try {
    {
      ComRef<IStorage> file;
      // Without STGM_CREATE: a file already at the temporary name is never overwritten.
      Check(::StgCreateStorageEx(tempName.c_str(),
                                 STGM_DIRECT | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                 STGFMT_DOCFILE, 0, nullptr, nullptr, IID_IStorage,
                                 reinterpret_cast<void**>(file.Receive())),
            "creating the file");
      try {
        WriteStorage(*file, root);
        Check(file->Commit(STGC_DEFAULT), "committing the file");
      } catch (...) {
        // The storage is released before the temporary file is deleted, so the delete does not
        // meet the still-open file.
        file.Reset();
        ::DeleteFileW(tempName.c_str());
        throw;
      }
    }
    // The scope above has already closed the storage. MOVEFILE_REPLACE_EXISTING overwrites an
    // existing target, and MOVEFILE_WRITE_THROUGH returns only after the move has been flushed to
    // disk.
    if (!::MoveFileExW(tempName.c_str(), WidePath(target).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      // The error code is read before DeleteFileW runs, because that call can change the last
      // error.
      const DWORD error = ::GetLastError();
      ::DeleteFileW(tempName.c_str());
      throw StorageFailure("putting the file in place", HRESULT_FROM_WIN32(error));
    }
  } catch (const StorageFailure& failure) {
    CannotSave(path, failure.Text());
  }
}

}  // namespace kavex::platform::outlook
