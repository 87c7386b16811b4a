#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"

namespace zelvo::host {

// The whole content of a file, read-only, alive as long as a copy of the
// view is. Where the host can, a large regular file is mapped instead of
// copied: its pages then come straight from the file cache, while a copy
// needs as many fresh pages, which costs more than reading them. The file
// must not shrink while it is mapped.
class FileView {
 public:
  // The content of the file, or the error read_file gives for it.
  static Result<FileView> open(const std::filesystem::path& path);
  // The content copied into memory, never mapped: what open gives where it
  // does not map.
  static Result<FileView> read(const std::filesystem::path& path);

  FileView() = default;
  explicit FileView(std::string contents) {
    auto owned = std::make_shared<const std::string>(std::move(contents));
    text_ = *owned;
    keeper_ = std::move(owned);
  }

  std::string_view text() const { return text_; }

 private:
  FileView(std::shared_ptr<const void> keeper, std::string_view text) : keeper_(std::move(keeper)), text_(text) {}

  std::shared_ptr<const void> keeper_;  // what holds the bytes: a string or a mapping
  std::string_view text_;
};

}  // namespace zelvo::host
