#include "host/file_view.h"

namespace zelvo::host {

// No mapping here: the content is read into memory.
Result<FileView> FileView::open(const std::filesystem::path& path) { return read(path); }

}  // namespace zelvo::host
