#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "tuner/files/DataFile.h"
#include "tuner/files/SystemFiles.h"

namespace datafile {

namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::optional<std::vector<uint8_t>> ReadRegular(const std::string& path, size_t maxBytes) {
  // Non-blocking, so opening a FIFO without a writer returns at once; the
  // type check then refuses it.
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::vector<uint8_t> bytes(std::min<size_t>(maxBytes, static_cast<size_t>(info.st_size)));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;  // shrunk while being read
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

bool os::WriteNew(const std::string& path, const std::vector<uint8_t>& bytes, const std::string& like) {
  struct stat old {};
  const bool replacing = ::stat(like.c_str(), &old) == 0;
  // Private until it has the old file's owner and mode, so a file others may
  // not read is never readable on the way.
  const Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666));
  if (fd.get() < 0) return false;
  if (replacing) {
    // The owner first: a change of owner clears set-id bits the mode restores.
    if (::fchown(fd.get(), old.st_uid, old.st_gid) != 0 &&
        ::fchown(fd.get(), static_cast<uid_t>(-1), old.st_gid) != 0) {
      // Not ours to give away: the folder still lets us replace the file.
    }
    if (::fchmod(fd.get(), old.st_mode & 07777) != 0) return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return ::fsync(fd.get()) == 0;
}

bool os::MoveOver(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return false;
  // The new name lives in the folder; without this a crash can bring back the old file.
  const std::string::size_type slash = to.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : to.substr(0, slash);
  const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return true;
}

}  // namespace datafile
