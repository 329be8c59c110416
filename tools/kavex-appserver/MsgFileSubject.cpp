// libgsf reads the compound file straight from the bytes; nothing is written to disk.
#include "tools/kavex-appserver/MsgFileSubject.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-utils.h>

#include <memory>

#include "runtime/AnsiText.h"
#include "runtime/Utf16.h"

namespace kavex::appserver {
namespace {

// Lets unique_ptr drop the libgsf object's GObject reference with g_object_unref, so each early
// return below releases the input and the infile.
struct TUnref {
  void operator()(void* pObject) const { g_object_unref(pObject); }
};
using TInputPtr = std::unique_ptr<GsfInput, TUnref>;
using TInfilePtr = std::unique_ptr<GsfInfile, TUnref>;

// Returns the whole child stream named pName as raw bytes, or nothing when pStorage has no such
// child or the read fails.
std::optional<std::string> ReadStream(GsfInfile* pStorage, const char* pName) {
  TInputPtr input(gsf_infile_child_by_name(pStorage, pName));
  if (!input) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(gsf_input_size(input.get())), '\0');
  // A zero-length stream is returned as an empty string without a read; gsf_input_read returns
  // null when it cannot deliver bytes.size() bytes.
  if (!bytes.empty() && gsf_input_read(input.get(), bytes.size(),
                                       reinterpret_cast<guint8*>(bytes.data())) == nullptr) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

std::optional<std::string> MsgFileSubject(std::string_view pBytes) {
  gsf_init();
  // FALSE keeps ownership of the bytes with the caller, so pBytes must stay alive until source and
  // root are released at the end of this call.
  TInputPtr source(gsf_input_memory_new(reinterpret_cast<const guint8*>(pBytes.data()),
                                        static_cast<gsf_off_t>(pBytes.size()), FALSE));
  if (!source) return std::nullopt;
  GError* error = nullptr;
  TInfilePtr root(gsf_infile_msole_new(source.get(), &error));
  // The error is only freed: a parse failure also leaves root null, and that is what the next
  // check acts on.
  if (error != nullptr) g_error_free(error);
  // Every message file has its property stream; another compound file is no message.
  if (!root || !ReadStream(root.get(), "__properties_version1.0")) return std::nullopt;
  // The stream read as UTF-16LE is tried first; the code page stream is read only when it is
  // absent.
  if (auto unicode = ReadStream(root.get(), "__substg1.0_0037001F")) {
    return Utf16LEToUtf8(*unicode);
  }
  if (auto codePage = ReadStream(root.get(), "__substg1.0_0037001E")) {
    return AnsiToUtf8(*codePage);
  }
  return std::string();
}

}  // namespace kavex::appserver
