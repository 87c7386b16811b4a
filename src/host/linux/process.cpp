/*
 * Finds programs and runs them to completion, optionally capturing or discarding their output.
 * run_program resolves the name with find_program, opens a Pipe for each captured stream, starts
 * the child, reads through drain until both streams end, and then waits for the exit status. The
 * order matters: the parent's write ends must be closed before draining, and draining must come
 * before waiting, or parent and child could block on each other.
 */
#include "host/process.h"

#include "host/linux/spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace zelvo::host {
namespace {

// Directories usually carry the execute bit too, so the regular file check is needed besides
// access. stat follows symbolic links, so a link to an executable counts.
bool is_executable_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Owns both descriptors and closes them on destruction; copying is disabled because two owners
// would close the same numbers. A pipe that was never opened holds -1 twice, which close_one and
// drain both accept.
class Pipe {
 public:
  Pipe() = default;
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() { close_both(); }
  // Close-on-exec keeps the original pipe descriptors out of the started program; only the copy
  // made by dup2 onto its output stream survives.
  bool open() { return ::pipe2(fds_, O_CLOEXEC) == 0; }
  int read_end() const { return fds_[0]; }
  int write_end() const { return fds_[1]; }
  void close_write() { close_one(fds_[1]); }
  void close_both() {
    close_one(fds_[0]);
    close_one(fds_[1]);
  }

 private:
  static void close_one(int& fd) {
    if (fd >= 0) ::close(fd);
    // Resetting to -1 makes closing repeatable, so an early close_write followed by the destructor
    // cannot close a descriptor number that has since been reused.
    fd = -1;
  }
  int fds_[2] = {-1, -1};
};

// Reads both captured streams to their end without letting either fill up.
// Returns 0, or the error number of a failed read: the output is then not whole.
int drain(int out_fd, int err_fd, std::string& out, std::string& err) {
  // A stream counts as open while its fd is not negative. poll ignores negative entries, so an
  // uncaptured or finished stream needs no special handling.
  struct pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  char buffer[65536];
  for (;;) {
    int open_count = 0;
    for (const auto& fd : fds) open_count += fd.fd >= 0 ? 1 : 0;
    if (open_count == 0) return 0;
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    for (int k = 0; k < 2; ++k) {
      // Any event leads to a read, not just POLLIN: when the writer closes, poll may report only
      // POLLHUP, and the read returning 0 is what marks the end.
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      const ssize_t count = ::read(fds[k].fd, buffer, sizeof buffer);
      if (count > 0) {
        sinks[k]->append(buffer, static_cast<std::size_t>(count));
      } else if (count == 0) {
        fds[k].fd = -1;
      } else if (errno != EINTR) {
        return errno;
      }
    }
  }
}

}  // namespace

std::optional<std::string> find_program(std::string_view name) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string_view::npos) {
    std::string path(name);
    return is_executable_file(path) ? std::optional(path) : std::nullopt;
  }
  const char* search_path = std::getenv("PATH");
  const std::string directories = search_path != nullptr ? search_path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = directories.find(':', start);
    std::string directory = directories.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An empty PATH entry means the current directory: "/bin:" is tried as "/bin" and then ".".
    if (directory.empty()) directory = ".";
    std::string candidate = directory + "/" + std::string(name);
    if (is_executable_file(candidate)) return candidate;
    if (end == std::string::npos) return std::nullopt;
    start = end + 1;
  }
}

Result<ProcessResult> run_program(const std::vector<std::string>& argv, const ProcessOptions& options) {
  if (argv.empty()) return Error{"no program to run", EINVAL};
  const auto program = find_program(argv[0]);
  if (!program) return Error{argv[0] + ": command not found", ENOENT};

  // Output still buffered here would otherwise appear after the child's when both write to the
  // same place.
  std::cout.flush();
  std::fflush(nullptr);

  Pipe out_pipe;
  Pipe err_pipe;
  if ((options.out == Output::kCapture && !out_pipe.open()) || (options.err == Output::kCapture && !err_pipe.open())) {
    return Error{std::string("cannot create a pipe: ") + std::strerror(errno), errno};
  }

  posix_spawn_file_actions_t actions;
  if (const int error = posix_spawn_file_actions_init(&actions); error != 0) {
    return Error{argv[0] + ": " + std::strerror(error), error};
  }
  // A stream that cannot be routed as asked would reach the console instead.
  auto route = [&](Output how, const Pipe& pipe, int target) {
    if (how == Output::kCapture) return posix_spawn_file_actions_adddup2(&actions, pipe.write_end(), target);
    if (how == Output::kDiscard) return posix_spawn_file_actions_addopen(&actions, target, "/dev/null", O_WRONLY, 0);
    return 0;
  };
  int spawn_error = route(options.out, out_pipe, STDOUT_FILENO);
  if (spawn_error == 0) spawn_error = route(options.err, err_pipe, STDERR_FILENO);

  pid_t pid = 0;
  if (spawn_error == 0) spawn_error = spawn_with_default_signals(pid, *program, &actions, argv);
  posix_spawn_file_actions_destroy(&actions);
  if (spawn_error != 0) {
    return Error{argv[0] + ": " + std::strerror(spawn_error), spawn_error};
  }

  // The child has its own copies by now. While the parent kept a write end open, the reads in
  // drain would never see the end of the stream.
  out_pipe.close_write();
  err_pipe.close_write();
  ProcessResult result;
  const int read_error = drain(out_pipe.read_end(), err_pipe.read_end(), result.out, result.err);
  // The child is waited for in every case; a broken capture still fails the run.
  out_pipe.close_both();
  // After a failed read the child may still be writing. With the read ends closed its writes fail
  // instead of blocking on a full pipe, which could make the wait below endless.
  err_pipe.close_both();

  int wait_status = 0;
  while (::waitpid(pid, &wait_status, 0) < 0) {
    if (errno != EINTR) return Error{argv[0] + ": " + std::strerror(errno), errno};
  }
  if (read_error != 0) {
    return Error{argv[0] + ": cannot read its output: " + std::strerror(read_error), read_error};
  }
  // Follows the shell's convention for a child ended by a signal: SIGKILL, number 9, gives 137.
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  return result;
}

}  // namespace zelvo::host
