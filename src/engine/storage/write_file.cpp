/*
 * Replaces a file in one step. The path is first resolved through its symbolic links, then target
 * and folder are checked, and only then is a temporary file created in that same folder, written,
 * synced, closed and renamed over the target. An error at any of these steps skips the rename, so
 * the old content stays in place, and the temporary file is removed.
 */
#include "engine/storage/write_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace Holdout {

namespace {

namespace fs = std::filesystem;

// Links may chain; more than this many hops is a loop.
constexpr int kMaxLinkHops = 40;

std::string Reason(int err) { return std::strerror(err); }

// Follows symbolic links from `path` to the name the bytes should land at.
bool FollowLinks(fs::path& path, std::string& why) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    // A missing name is no error here: it is not a link, so the loop ends and a new file can be
    // created under it.
    if (ec && ec != std::errc::no_such_file_or_directory) {
      why = ec.message();
      return false;
    }
    if (!fs::is_symlink(st)) return true;
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) {
      why = ec.message();
      return false;
    }
    // A relative link counts from the folder holding the link: /a/link pointing to b/c gives
    // /a/b/c.
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  why = Reason(ELOOP);
  return false;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // write may take only part of the bytes, so the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string& error) {
  const auto fail = [&](const std::string& why) {
    error = path + ": " + why;
    return false;
  };
  fs::path target(path);
  std::string why;
  if (!FollowLinks(target, why)) return fail("cannot follow the link (" + why + ")");

  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return fail("cannot write (" + Reason(errno) + ")");
  if (exists && S_ISDIR(st.st_mode)) return fail("is a folder, not a file");
  if (exists && !S_ISREG(st.st_mode)) return fail("not a regular file (a FIFO, socket or device); not replaced");
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  struct stat dir {};
  if (::stat(folder.c_str(), &dir) != 0) return fail("cannot write into " + folder.string() + " (" + Reason(errno) + ")");
  if (!S_ISDIR(dir.st_mode)) return fail(folder.string() + " is not a folder");

  // The temporary name is unique per process; the kernel applies the umask
  // to its mode, as for any new file. An existing target keeps its mode.
  const fs::path temp = target.string() + ".tmp-" + std::to_string(::getpid());
  ::unlink(temp.c_str());
  // O_EXCL makes open fail if the name exists, which is why a leftover of the same name is
  // unlinked first.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return fail("cannot write (" + Reason(errno) + ")");
  if (exists) (void)::fchmod(fd, st.st_mode & 07777);
  // A write that returns 0 sets no errno; clearing it here lets that case be reported as EIO
  // instead of a stale reason.
  errno = 0;
  if (!WriteAll(fd, bytes)) why = Reason(errno == 0 ? EIO : errno);
  else if (::fsync(fd) != 0) why = Reason(errno);
  // The descriptor is closed on failure too, but an earlier reason is kept over one from close.
  if (::close(fd) != 0 && why.empty()) why = Reason(errno);
  if (why.empty() && ::rename(temp.c_str(), target.c_str()) != 0) why = Reason(errno);
  if (!why.empty()) {
    ::unlink(temp.c_str());
    return fail("cannot write (" + why + ")");
  }
  return true;
}

}  // namespace Holdout
