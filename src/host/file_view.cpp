/*
 * Reads a whole file into memory and wraps it in a view that owns the text.
 */
#include "host/file_view.h"

#include "host/files.h"

namespace zelvo::host {

Result<FileView> FileView::read(const std::filesystem::path& path) {
  Result<std::string> contents = read_file(path);
  if (!contents) return contents.error();
  return FileView(std::move(contents.value()));
}

}  // namespace zelvo::host
