// Reading a compound file with libgsf's compound-file input.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include <memory>
#include <stdexcept>

#include "CompoundFileReader.h"

namespace kavex::platform::outlook::testing {

namespace {

// This deleter drops one GObject reference. Each child and the root are therefore released when
// they leave scope, also when an exception unwinds.
struct Unref {
  void operator()(void* object) const { g_object_unref(object); }
};
using InputPtr = std::unique_ptr<GsfInput, Unref>;

std::string readAll(GsfInput* input, const std::string& name) {
  // The whole stream is read in one call, sized by gsf_input_size.
  const auto size = static_cast<std::size_t>(gsf_input_size(input));
  std::string bytes(size, '\0');
  // An empty stream skips the read and yields an empty string. A failed read returns null and is
  // raised with the stream's name.
  if (size != 0 &&
      gsf_input_read(input, size, reinterpret_cast<guint8*>(bytes.data())) == nullptr) {
    throw std::runtime_error("cannot read stream " + name);
  }
  return bytes;
}

CompoundStorage readStorage(GsfInfile* storage) {
  CompoundStorage tree;
  const int count = gsf_infile_num_children(storage);
  for (int index = 0; index < count; ++index) {
    // The child comes back as a new reference, now owned by InputPtr. Null means it could not be
    // opened.
    InputPtr child(gsf_infile_child_by_index(storage, index));
    if (!child) throw std::runtime_error("cannot open a child of a storage");
    const std::string name = gsf_input_name(child.get());
    // A storage is an infile with children (-1 for a stream).
    if (GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0) {
      // The recursion follows the nesting of storages, so the returned tree has the same shape as
      // the file.
      tree.Storages[name] = readStorage(GSF_INFILE(child.get()));
    } else {
      tree.Streams[name] = readAll(child.get(), name);
    }
  }
  return tree;
}

}  // namespace

CompoundStorage ReadCompoundFile(const std::string& path) {
  // libgsf is initialised before any of its inputs are made.
  gsf_init();
  GError* error = nullptr;
  InputPtr source(gsf_input_stdio_new(path.c_str(), &error));
  if (!source) {
    // The GError message is copied into a string before g_error_free releases it.
    const std::string reason = error != nullptr ? error->message : "cannot open";
    if (error != nullptr) g_error_free(error);
    throw std::runtime_error(path + ": " + reason);
  }
  // `root` is declared after `source`, so it is released first when the function returns or
  // throws.
  std::unique_ptr<GsfInfile, Unref> root(gsf_infile_msole_new(source.get(), &error));
  if (!root) {
    const std::string reason = error != nullptr ? error->message : "not a compound file";
    if (error != nullptr) g_error_free(error);
    throw std::runtime_error(path + ": " + reason);
  }
  return readStorage(root.get());
}

}  // namespace kavex::platform::outlook::testing
