/*
 * Reads whole files into memory and creates temporary files and folders whose access list names
 * the current user alone. create_private_temp_file and TempDir::create work the same way: they
 * build a PrivateSecurity, stop if it is not ok, and let create_unique try random names under
 * temp_root until one is new. read_file is independent of them and enforces the caller's size
 * limit.
 */
#include "host/files.h"

#include <windows.h>
#include <sddl.h>

#include <cerrno>
#include <cstring>

#include "host/windows/error.h"
#include "host/windows/file_handle.h"
#include "host/windows/wide_text.h"

namespace zelvo::host {
namespace {

// A security descriptor granting the current user alone full access; what
// is created inside a folder carrying it inherits the same.
class PrivateSecurity {
 public:
  // A failure at any step leaves descriptor_ null. Callers must test ok() first, because a null
  // descriptor in the attributes means default access rights, not private ones.
  PrivateSecurity() {
    FileHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.out())) return;
    DWORD size = 0;
    // Called without a buffer, this fails but stores the needed byte count in size. The second
    // call fills the buffer, which holds both the TOKEN_USER and the SID it points to.
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    wchar_t* sid_text = nullptr;
    if (GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid_text)) {
      // D:P makes a protected list that takes no entries from the parent folder. Its one entry
      // allows (A) full file access (FA) to the SID, and OICI passes it on to files and folders
      // created inside.
      const std::wstring sddl = L"D:P(A;OICI;FA;;;" + std::wstring(sid_text) + L")";
      LocalFree(sid_text);
      ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor_, nullptr);
    }
  }
  // The destructor frees the descriptor, so a copy would free it a second time.
  PrivateSecurity(const PrivateSecurity&) = delete;
  PrivateSecurity& operator=(const PrivateSecurity&) = delete;
  ~PrivateSecurity() {
    if (descriptor_ != nullptr) LocalFree(descriptor_);
  }
  bool ok() const { return descriptor_ != nullptr; }
  // The result points into this object, which must outlive the call that uses it. FALSE keeps the
  // new handle from being inherited by child processes.
  SECURITY_ATTRIBUTES* attributes() {
    attributes_ = SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), descriptor_, FALSE};
    return &attributes_;
  }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  SECURITY_ATTRIBUTES attributes_{};
};

std::wstring temp_root() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  return std::wstring(buffer, length);  // ends with a backslash
}

}  // namespace

// On Windows EBUSY stands for one cause only, which its C library words
// for devices: another process holds the file open.
std::string describe_error(int code) {
  if (code == EBUSY) return "The file is in use by another process";
  return std::strerror(code);
}

Result<std::string> read_file(const std::filesystem::path& path, std::size_t max_bytes) {
  const std::wstring name = path.wstring();
  // Full sharing lets other processes go on writing, renaming or deleting the file while it is
  // read.
  FileHandle file(CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    // Saved first, because GetFileAttributesW may overwrite the last error.
    const DWORD code = GetLastError();
    // Windows refuses to open a folder as a file; say what it is, as Linux does.
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return error_for(to_utf8(name), EISDIR);
    }
    return windows_error(to_utf8(name), code);
  }
  std::string contents;
  // A file on disk is refused by its size before it is read.
  LARGE_INTEGER size{};
  // Pipes and devices have no such size, so for them only the check in the loop applies.
  if (GetFileType(file.get()) == FILE_TYPE_DISK && GetFileSizeEx(file.get(), &size)) {
    if (static_cast<unsigned long long>(size.QuadPart) > max_bytes) return error_for(to_utf8(name), EFBIG);
    contents.reserve(static_cast<std::size_t>(size.QuadPart));
  }
  char buffer[65536];
  DWORD count = 0;
  for (;;) {
    if (!ReadFile(file.get(), buffer, sizeof buffer, &count, nullptr)) return windows_error(to_utf8(name), GetLastError());
    if (count == 0) break;
    contents.append(buffer, count);
    // The file may have grown since its size was taken.
    if (contents.size() > max_bytes) return error_for(to_utf8(name), EFBIG);
  }
  return contents;
}

Result<std::filesystem::path> create_private_temp_file(std::string_view prefix) {
  PrivateSecurity security;
  if (!security.ok()) return windows_error("cannot build a private security descriptor", GetLastError());
  const auto name = create_unique(temp_root() + to_wide(prefix), [&](const std::wstring& candidate) {
    // CREATE_NEW fails on an existing name, which makes create_unique try another. An invalid
    // handle is not closed, so the last error is still there for create_unique to read.
    const FileHandle file(CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, security.attributes(), CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.valid();
  });
  if (!name) return name.error();
  return std::filesystem::path(name.value());
}

Result<TempDir> TempDir::create(std::string_view prefix) {
  PrivateSecurity security;
  if (!security.ok()) return windows_error("cannot build a private security descriptor", GetLastError());
  const auto name = create_unique(temp_root() + to_wide(prefix), [&](const std::wstring& candidate) {
    return CreateDirectoryW(candidate.c_str(), security.attributes()) != FALSE;
  });
  if (!name) return name.error();
  return TempDir(std::filesystem::path(name.value()));
}

}  // namespace zelvo::host
