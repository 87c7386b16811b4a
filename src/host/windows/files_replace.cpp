// Writing a file on Windows. What to do is decided in write_plan; this file
// gathers the facts and makes the calls. ReplaceFileW puts the new file in
// place and gives it the old one's access list and attributes. A process
// that holds the file open without delete sharing (a plain reader, the
// running service) keeps it from working: it is waited for about a second,
// and then the file is written in place.
#include <windows.h>

#include <cerrno>

#include "host/files.h"
#include "host/windows/error.h"
#include "host/windows/file_handle.h"
#include "host/windows/wide_text.h"
#include "host/write_plan.h"

namespace zelvo::host {
namespace {

using Produce = std::function<void(const WriteBytes&)>;
// Fills an open file; ERROR_SUCCESS or the error of the first failure.
using Fill = std::function<DWORD(HANDLE)>;

constexpr DWORD kRetryPauseMs = 100;
constexpr int kRetries = 10;  // about a second in all


bool is_sharing_error(DWORD code) { return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION; }

Error failure_for(const std::string& what, DWORD code) {
  return is_sharing_error(code) ? error_for(what, EBUSY) : windows_error(what, code);
}

PathFacts facts_of(DWORD attributes) {
  PathFacts facts;
  if (attributes == INVALID_FILE_ATTRIBUTES) return facts;  // missing
  facts.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? NodeKind::kDirectory : NodeKind::kRegular;
  // The rename would replace a read-only file; an open for writing would not.
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) facts.write_access = EACCES;
  return facts;
}

Fill produced_into(const Produce& produce) {
  return [&produce](HANDLE file) {
    DWORD code = ERROR_SUCCESS;
    produce([&](std::string_view piece) {
      if (code == ERROR_SUCCESS) code = write_all(file, piece);
    });
    return code;
  };
}

// The whole content of the complete temporary file.
Fill copied_from(const std::wstring& source) {
  return [&source](HANDLE file) {
    FileHandle from(CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!from.valid()) return GetLastError();
    char buffer[65536];
    for (;;) {
      DWORD count = 0;
      if (!ReadFile(from.get(), buffer, sizeof buffer, &count, nullptr)) return GetLastError();
      if (count == 0) return static_cast<DWORD>(ERROR_SUCCESS);
      if (const DWORD code = write_all(file, std::string_view(buffer, count))) return code;
    }
  };
}

// Opens the existing file, truncates and fills it, and flushes it to disk.
// Not atomic: a reader or a crash in between sees a partial file. It is the
// way left where a replacement cannot work; other holders that share
// writing see the new content at once.
Status write_in_place(const std::wstring& target, const std::string& what, const Fill& fill) {
  FileHandle file(CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return failure_for(what, GetLastError());
  if (const DWORD code = fill(file.get())) return windows_error(what, code);
  if (!FlushFileBuffers(file.get())) return windows_error(what, GetLastError());
  if (!file.close()) return windows_error(what, GetLastError());
  return ok_status();
}

// Whether another process holds the file open without sharing its deletion.
bool held_by_another_process(const std::wstring& target) {
  FileHandle probe(CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return !probe.valid() && GetLastError() == ERROR_SHARING_VIOLATION;
}

struct Replaced {
  DWORD error = ERROR_SUCCESS;
  bool in_use = false;  // a process holds the file
};

// ReplaceFileW once the file is free. While another process holds it, the
// call is not even made: it would fail, and under wine it leaves the empty
// file it meant to move the old one to.
Replaced replace_when_free(const std::wstring& target, const std::wstring& temp) {
  for (int attempt = 0; held_by_another_process(target); ++attempt) {
    if (attempt == kRetries) return {ERROR_SHARING_VIOLATION, true};
    Sleep(kRetryPauseMs);
  }
  if (ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    return {};
  }
  const DWORD error = GetLastError();
  return {error, is_sharing_error(error) || held_by_another_process(target)};
}

// The new file takes the place of an existing one, or, where that cannot
// work, its bytes are written into it.
Status put_over(const std::wstring& target, const std::string& what, const std::wstring& temp,
                const PathFacts& facts) {
  const Replaced replaced = replace_when_free(target, temp);
  if (replaced.error == ERROR_SUCCESS) return ok_status();
  // ReplaceFileW may have removed the old file before it failed to rename
  // the new one (ERROR_UNABLE_TO_MOVE_REPLACEMENT): the new one then goes
  // to the free name.
  if (GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES &&
      MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
    return ok_status();
  }
  const int code = replaced.in_use ? EBUSY : errno_for_windows_error(replaced.error);
  if (fallback_after(ReplaceStep::kRename, code, facts) == Fallback::kInPlace) {
    return write_in_place(target, what, copied_from(temp));
  }
  return replaced.in_use ? error_for(what, EBUSY) : windows_error(what, replaced.error);
}

Status replace(const std::filesystem::path& path, const std::string& what, const PathFacts& facts,
               const Produce& produce) {
  const std::wstring target = path.wstring();
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(L".");
  HANDLE opened = INVALID_HANDLE_VALUE;
  // A hidden name of fixed length: a target whose own name is as long as
  // the system allows can still be replaced.
  const auto temp = create_unique((folder / L".zelvo.").wstring(),
                                  [&](const std::wstring& name) {
                                    opened = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                                         FILE_ATTRIBUTE_NORMAL, nullptr);
                                    return opened != INVALID_HANDLE_VALUE;
                                  });
  if (!temp) {
    if (fallback_after(ReplaceStep::kNamedTemp, temp.error().code, facts) == Fallback::kInPlace) {
      return write_in_place(target, what, produced_into(produce));
    }
    return error_for(what, temp.error().code);
  }
  FileHandle file(opened);
  const std::wstring& temp_name = temp.value();
  auto fail = [&](Error error) {
    file.close();
    DeleteFileW(temp_name.c_str());
    return Status(std::move(error));
  };
  if (const DWORD code = produced_into(produce)(file.get())) return fail(windows_error(what, code));
  if (!FlushFileBuffers(file.get())) return fail(windows_error(what, GetLastError()));
  if (!file.close()) return fail(windows_error(what, GetLastError()));
  if (facts.kind == NodeKind::kMissing) {
    if (!MoveFileExW(temp_name.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return fail(windows_error(what, GetLastError()));
    }
    return ok_status();
  }
  const Status put = put_over(target, what, temp_name, facts);
  DeleteFileW(temp_name.c_str());  // left only where it did not take the target's place
  return put;
}

}  // namespace

Status replace_file_atomically_with(const std::filesystem::path& path, const Produce& produce) {
  const std::string what = to_utf8(path.wstring());
  // The system would take a name with a NUL for its part before it.
  if (path.native().find(L'\0') != std::wstring::npos) return error_for(what, EINVAL);
  const PathFacts facts = facts_of(GetFileAttributesW(path.wstring().c_str()));
  const WritePlan plan = plan_write(facts);
  switch (plan.way) {
    case WriteWay::kRefuse:
      return error_for(what, plan.refusal);
    case WriteWay::kInPlace:
      return write_in_place(path.wstring(), what, produced_into(produce));
    case WriteWay::kReplace:
      break;
  }
  return replace(path, what, facts, produce);
}

}  // namespace zelvo::host
