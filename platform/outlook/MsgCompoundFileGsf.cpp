// The compound file of a message written by libgsf's compound-file output.
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <mutex>

#include "platform/outlook/MsgLayout.h"
#include "platform/outlook/OleError.h"

namespace kavex::platform::outlook {

namespace {

// Writes the storage's streams and children into an open compound-file storage; false when
// libgsf failed somewhere.
bool writeStorage(GsfOutfile* parent, const MsgStorage& storage) {
  // Each stream is written and closed before the next opens: libgsf keeps only one big open one.
  for (const auto& [name, bytes] : storage.Streams) {
    GsfOutput* stream = gsf_outfile_new_child(parent, name.c_str(), FALSE);
    if (stream == nullptr) return false;
    bool ok = bytes.empty() ||
              gsf_output_write(stream, bytes.size(), reinterpret_cast<const guint8*>(bytes.data()));
    ok = gsf_output_close(stream) && ok;
    g_object_unref(stream);
    if (!ok) return false;
  }
  for (const MsgStorage& child : storage.Children) {
    GsfOutput* folder = gsf_outfile_new_child(parent, child.Name.c_str(), TRUE);
    if (folder == nullptr) return false;
    bool ok = writeStorage(GSF_OUTFILE(folder), child);
    ok = gsf_output_close(folder) && ok;
    g_object_unref(folder);
    if (!ok) return false;
  }
  return true;
}

[[noreturn]] void cannotSave(const std::string& path, const std::string& reason) {
  throw EOleException("Cannot save the file \"" + path + "\": " + reason, hresult::CannotSave);
}

}  // namespace

void WriteCompoundFile(const std::string& path, const MsgStorage& root) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { gsf_init(); });

  // libgsf's stdio output writes beside the target and renames it into place on a good close.
  GError* error = nullptr;
  GsfOutput* sink = gsf_output_stdio_new(path.c_str(), &error);
  if (sink == nullptr) {
    const std::string reason = error != nullptr ? error->message : "cannot create it";
    if (error != nullptr) g_error_free(error);
    cannotSave(path, reason);
  }
  GsfOutfile* ole = gsf_outfile_msole_new(sink);
  bool ok = ole != nullptr && writeStorage(ole, root);
  // A failed write marks the sink, so closing it drops the half-written temporary file.
  if (!ok) gsf_output_set_error(sink, 0, "writing the message failed");
  if (ole != nullptr) {
    ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;  // closes the sink as well
    g_object_unref(ole);
  }
  if (!gsf_output_is_closed(sink)) ok = gsf_output_close(sink) && ok;
  std::string reason;
  if (const GError* sinkError = gsf_output_error(sink); sinkError != nullptr) {
    reason = sinkError->message;
  }
  g_object_unref(sink);
  if (!ok) cannotSave(path, reason.empty() ? "writing the message failed" : reason);
}

}  // namespace kavex::platform::outlook
