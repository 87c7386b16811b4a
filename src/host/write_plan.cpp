#include "host/write_plan.h"

#include <cerrno>

namespace zelvo::host {
namespace {

constexpr int kMaxLinks = 40;

bool may_open_in_place(const PathFacts& facts) {
  return facts.kind == NodeKind::kRegular && facts.write_access == 0;
}

bool is_permission(int code) { return code == EACCES || code == EPERM; }

}  // namespace

WritePlan plan_write(const PathFacts& facts) {
  if (facts.lookup_error != 0) return {WriteWay::kRefuse, facts.lookup_error};
  switch (facts.kind) {
    case NodeKind::kMissing:
      return {WriteWay::kReplace};
    case NodeKind::kDirectory:
      return {WriteWay::kRefuse, EISDIR};
    default:
      break;
  }
  // A rename would replace a file the caller may not write, an immutable
  // file (EPERM) or a file on a read-only mount; an open for writing would
  // not. The error is the system's own first reason.
  if (is_permission(facts.write_access) || facts.write_access == EROFS) {
    return {WriteWay::kRefuse, facts.write_access};
  }
  // A device, a pipe or a socket is a channel, not a file's content: an open
  // for writing reaches it, a replacement would put a plain file in its place.
  if (facts.kind != NodeKind::kRegular) return {WriteWay::kInPlace};
  // A link through /proc names a pipe or a deleted file: only an open through
  // the path reaches it.
  if (!facts.reached_by_name) return {WriteWay::kInPlace};
  // A file mounted over the path cannot be renamed over: write it in place
  // without ever giving a temporary file a name beside it.
  if (facts.mount_root) return {WriteWay::kInPlace};
  // Several hard links are replaced as one: the path gets the new file whole
  // and the other names keep the old bytes, as a snapshot made with hard
  // links expects; writing in place would change every snapshot too, and
  // would give up the atomic replacement.
  return {WriteWay::kReplace};
}

Fallback fallback_after(ReplaceStep step, int code, const PathFacts& facts) {
  switch (step) {
    case ReplaceStep::kUnnamedTemp:
      // The file system or the kernel has no unnamed files.
      if (code == EOPNOTSUPP || code == EISDIR || code == EINVAL) return Fallback::kNamedTemp;
      [[fallthrough]];
    case ReplaceStep::kNamedTemp:
      // The folder refuses a new file (read-only, root-squashed, no
      // CAP_DAC_OVERRIDE) while the file itself may still be written.
      if ((is_permission(code) || code == EROFS) && may_open_in_place(facts)) return Fallback::kInPlace;
      return Fallback::kFail;
    case ReplaceStep::kLink:
      // The data is complete but cannot be named here; a named copy can.
      return Fallback::kNamedTemp;
    case ReplaceStep::kRename:
      // A file bind-mounted over the path cannot be renamed over (EBUSY, or
      // EXDEV across mounts); a sticky folder may refuse to drop another
      // user's file that the caller may still write.
      if ((code == EBUSY || code == EXDEV || is_permission(code)) && may_open_in_place(facts)) {
        return Fallback::kInPlace;
      }
      return Fallback::kFail;
  }
  return Fallback::kFail;
}

Result<std::filesystem::path> follow_links(const std::filesystem::path& path, const ReadLink& read_link) {
  std::filesystem::path current = path;
  for (int hops = 0;; ++hops) {
    const auto text = read_link(current);
    if (!text) return text.error();
    if (!text.value()) return current;
    if (hops == kMaxLinks) return Error{current.string() + ": too many levels of symbolic links", ELOOP};
    const std::filesystem::path& next = *text.value();
    current = next.has_root_path() ? next : current.parent_path() / next;
  }
}

}  // namespace zelvo::host
