#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/file_view.h"

namespace zelvo::host {
namespace {

// Below this a copy costs less than setting up and taking down a mapping.
constexpr off_t kMapFrom = 256 * 1024;

}  // namespace

Result<FileView> FileView::open(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    struct stat status {};
    void* mapped = MAP_FAILED;
    std::size_t size = 0;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size >= kMapFrom) {
      size = static_cast<std::size_t>(status.st_size);
      mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    }
    ::close(fd);
    if (mapped != MAP_FAILED) {
      std::shared_ptr<const void> keeper(mapped, [size](const void* address) {
        ::munmap(const_cast<void*>(address), size);  // NOLINT: munmap takes a non-const pointer
      });
      return FileView(std::move(keeper), std::string_view(static_cast<const char*>(mapped), size));
    }
  }
  // Small files, other kinds of file and every failure: read_file reads them
  // and words the error.
  return read(path);
}

}  // namespace zelvo::host
