#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

namespace zelvo::host::testing {

// The folder of the running test binary; the helper programs of
// tests/windows are built beside it.
inline std::filesystem::path test_binary_folder() {
  wchar_t name[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, name, MAX_PATH);
  return std::filesystem::path(std::wstring(name, length)).parent_path();
}

inline std::filesystem::path helper_program(const wchar_t* name) {
  return test_binary_folder() / (std::wstring(name) + L".exe");
}

// wine's ntdll exports its version; Windows' does not.
inline bool running_under_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Whether this machine holds the product's own install key, which some tests
// need to be absent (the test prefix under wine never holds it).
inline bool product_install_key_present() {
  for (const wchar_t* key : {L"SOFTWARE\\WOW6432Node\\Nostrel\\ZelvoSuite", L"SOFTWARE\\Nostrel\\ZelvoSuite"}) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &handle) == ERROR_SUCCESS) {
      RegCloseKey(handle);
      return true;
    }
  }
  return false;
}

// Sets an environment variable (which child processes inherit) for the
// life of the object, then puts back the old value or its absence.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::wstring name, const std::optional<std::wstring>& value) : name_(std::move(name)) {
    const DWORD size = GetEnvironmentVariableW(name_.c_str(), nullptr, 0);
    if (size > 0) {
      std::wstring old(size, L'\0');
      old.resize(GetEnvironmentVariableW(name_.c_str(), old.data(), size));
      old_ = old;
    }
    SetEnvironmentVariableW(name_.c_str(), value ? value->c_str() : nullptr);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment() { SetEnvironmentVariableW(name_.c_str(), old_ ? old_->c_str() : nullptr); }

 private:
  std::wstring name_;
  std::optional<std::wstring> old_;
};

}  // namespace zelvo::host::testing
