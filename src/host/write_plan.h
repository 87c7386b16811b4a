#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "base/result.h"

namespace zelvo::host {

// How a file is written, decided from what is at its path. The per-OS
// replacement routines gather the facts and make the calls; the choices are
// made here, as data, so that every kind of path is tested without a host.

// What an open of the path for writing would reach.
enum class NodeKind { kMissing, kRegular, kDirectory, kDevice, kFifo, kSocket, kOther };

struct PathFacts {
  NodeKind kind = NodeKind::kMissing;
  // The errno of a look-up that failed for another reason than a missing node.
  int lookup_error = 0;
  // For an existing node: 0 when the caller may open it for writing, else
  // the errno of the access check.
  int write_access = 0;
  // Whether the last name of the path's link chain is the node itself. Not
  // so for a link that names no path (/proc/self/fd/N of a pipe or of a
  // deleted file), or when the chain changed while it was followed.
  bool reached_by_name = true;
  // The number of names (hard links) of a regular file.
  unsigned long links = 1;
  // Whether the node is the root of a mount of its own (a file bind-mounted
  // over the path), which no rename can replace.
  bool mount_root = false;
};

enum class WriteWay {
  kReplace,  // a complete new file takes the place of the last name of the link chain
  kInPlace,  // the existing node is opened and written over, its new size reserved first
  kRefuse,
};

struct WritePlan {
  WriteWay way = WriteWay::kReplace;
  int refusal = 0;  // the errno to report when refused
  bool operator==(const WritePlan&) const = default;
};

WritePlan plan_write(const PathFacts& facts);

// The steps of a replacement whose failure another way of writing may survive.
enum class ReplaceStep {
  kUnnamedTemp,  // creating the temporary file without a name (Linux O_TMPFILE)
  kNamedTemp,    // creating the temporary file under a hidden name
  kLink,         // giving the unnamed temporary file its name
  kRename,       // putting the complete temporary file in the target's place
};

enum class Fallback { kNamedTemp, kInPlace, kFail };

// What to try after `step` failed with the errno `code`.
Fallback fallback_after(ReplaceStep step, int code, const PathFacts& facts);

// The target of a symbolic link: the link's text when `path` is a link, no
// value when it is not one or when nothing is there, or the look-up's error.
using ReadLink = std::function<Result<std::optional<std::filesystem::path>>(const std::filesystem::path&)>;

// The last name of the link chain that starts at `path`: links are followed
// as the system follows them (a relative text from the link's own folder)
// until a name that is no link, which may not exist yet. More than 40 links
// fail with ELOOP, as the system's own limit does.
Result<std::filesystem::path> follow_links(const std::filesystem::path& path, const ReadLink& read_link);

}  // namespace zelvo::host
