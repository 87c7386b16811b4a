/*
 * Asks WMI for the machine's processors and turns each returned object into a plain record that
 * holds no COM references. The query runs in a fixed order: COM and its security, the locator, the
 * connection, the proxy's security, then the enumeration. Small owner types release what each step
 * acquired, so every early return cleans up. Property values pass through the variant converters,
 * where an absent or unsuitable value becomes an empty optional instead of an error.
 */
#include "host/windows/wmi.h"

#include <wbemidl.h>

#include <charconv>
#include <cstdio>
#include <limits>

#include "host/windows/wide_text.h"

namespace zelvo::host {
namespace {

// Owns one COM reference and releases it on destruction. Copying is disabled because a copied
// pointer would be released twice.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() { reset(); }
  T* operator->() const { return pointer_; }
  T* get() const { return pointer_; }
  // For calls that store a new reference through the pointer: the old one is released first, or it
  // would leak.
  T** out() {
    reset();
    return &pointer_;
  }
  void reset() {
    if (pointer_ != nullptr) pointer_->Release();
    pointer_ = nullptr;
  }

 private:
  T* pointer_ = nullptr;
};

// Owns a BSTR for the WMI calls. A plain wide literal would not do there, since a BSTR carries its
// length in front of the text.
class Bstr {
 public:
  explicit Bstr(const wchar_t* text) : text_(SysAllocString(text)) {}
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { SysFreeString(text_); }
  BSTR get() const { return text_; }

 private:
  BSTR text_;
};

// VariantInit must run before a call fills the value, and VariantClear frees what it then holds,
// such as a string.
struct Variant {
  Variant() { VariantInit(&value); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  ~Variant() { VariantClear(&value); }
  VARIANT value;
};

// COM for this thread, for as long as the object lives.
class ComScope {
 public:
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  ~ComScope() {
    // Only a successful initialisation is balanced; after RPC_E_CHANGED_MODE there is nothing of
    // ours to undo.
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  // Already initialised in another mode still lets us use COM.
  bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }
  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

// The code is printed as eight hex digits, so E_ACCESSDENIED reads "failed (0x80070005)".
Error com_error(const std::string& what, HRESULT result) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
  return Error{what + " failed (" + code + ")", 0};
}

ProcessorRecord read_processor(IWbemClassObject& object) {
  // The return type is taken from the converter, an optional of text or of integer, so one lambda
  // serves both. The converted result owns its data and outlives the VARIANT cleared here.
  auto property = [&](const wchar_t* name, auto convert) -> decltype(convert(VARIANT{})) {
    Variant value;
    // A property the class does not have reads as no value.
    if (FAILED(object.Get(name, 0, &value.value, nullptr, nullptr))) return std::nullopt;
    return convert(value.value);
  };
  ProcessorRecord record;
  record.socket_designation = property(L"SocketDesignation", variant_text);
  record.number_of_cores = property(L"NumberOfCores", variant_integer);
  record.number_of_logical_processors = property(L"NumberOfLogicalProcessors", variant_integer);
  return record;
}

}  // namespace

std::optional<std::string> variant_text(const VARIANT& value) {
  if (value.vt != VT_BSTR || value.bstrVal == nullptr) return std::nullopt;
  // The length comes from the BSTR itself, not from a search for a terminator.
  return to_utf8(std::wstring_view(value.bstrVal, SysStringLen(value.bstrVal)));
}

std::optional<long long> variant_integer(const VARIANT& value) {
  switch (value.vt) {
    case VT_I1: return value.cVal;
    case VT_UI1: return value.bVal;
    case VT_I2: return value.iVal;
    case VT_UI2: return value.uiVal;
    case VT_I4: return value.lVal;
    case VT_UI4: return value.ulVal;
    case VT_INT: return value.intVal;
    case VT_UINT: return value.uintVal;
    case VT_I8: return value.llVal;
    case VT_UI8:
      // Values above 9223372036854775807 do not fit the result and would turn negative in the
      // cast.
      if (value.ullVal > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return std::nullopt;
      return static_cast<long long>(value.ullVal);
    case VT_BSTR: {
      const auto text = variant_text(value);
      if (!text) return std::nullopt;
      long long number = 0;
      const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
      // The whole text must be a number: "42" gives 42, while "42x" stops before the x and gives
      // no value.
      if (error != std::errc() || end != text->data() + text->size() || text->empty()) return std::nullopt;
      return number;
    }
    default:
      return std::nullopt;
  }
}

Result<std::vector<ProcessorRecord>> query_win32_processors() {
  // Declared before every COM pointer, so it is destroyed last: the references must be released
  // before CoUninitialize.
  ComScope com;
  if (!com.usable()) return com_error("initialising COM", com.result());
  // Another part of the process may have set the security already; that is fine.
  const HRESULT security = CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                                RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
  if (FAILED(security) && security != RPC_E_TOO_LATE) return com_error("setting COM security", security);

  ComPtr<IWbemLocator> locator;
  HRESULT result = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                    reinterpret_cast<void**>(locator.out()));
  if (FAILED(result)) return com_error("creating the WMI locator", result);

  ComPtr<IWbemServices> services;
  const Bstr name_space(L"ROOT\\CIMV2");
  result = locator->ConnectServer(name_space.get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, services.out());
  if (FAILED(result)) return com_error("connecting to ROOT\\CIMV2", result);
  // Calls through this proxy carry the caller's identity to WMI, so this comes before the first
  // query.
  result = CoSetProxyBlanket(services.get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                             RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
  if (FAILED(result)) return com_error("setting the WMI proxy security", result);

  ComPtr<IEnumWbemClassObject> instances;
  const Bstr language(L"WQL");
  const Bstr query(L"SELECT * FROM Win32_Processor");
  // The call returns before the results are ready, so a failure of the query may show only in Next
  // below. Forward-only suits the single pass.
  result = services->ExecQuery(language.get(), query.get(), WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                               nullptr, instances.out());
  if (FAILED(result)) return com_error("querying Win32_Processor", result);

  std::vector<ProcessorRecord> processors;
  for (;;) {
    ComPtr<IWbemClassObject> object;
    ULONG returned = 0;
    result = instances->Next(static_cast<long>(WBEM_INFINITE), 1, object.out(), &returned);
    if (FAILED(result)) return com_error("reading Win32_Processor", result);
    // The end is no failure code: Next succeeds with zero objects.
    if (returned == 0) break;
    processors.push_back(read_processor(*object.get()));
  }
  return processors;
}

}  // namespace zelvo::host
