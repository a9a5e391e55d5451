/*
 * Carries the compiler's file, console, key and clock requests to a POSIX system. Names are tried
 * as spelled and then without regard to case, directory by directory. A writable handle is
 * normally parked on Close with its descriptor still open, so that the next OpenAppend with the
 * same spelling can take it back without a lookup; Create and Delete drop the parked ones, because
 * a name may mean another file afterwards. Console text is converted from code page 437 to UTF-8
 * and buffered until the buffer fills, a key is awaited or the host is destroyed.
 */
#include "common/posix_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <limits>

namespace qndx {
namespace {

// Unicode code points of bytes 80h-FFh in code page 437.
constexpr uint16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Folds ASCII only; accented letters of code page 437 must match byte for byte.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// The name with "/" separators, or nothing when it cannot name a file.
std::optional<std::string> PosixName(std::string_view name) {
  // An embedded NUL would end the name early in the system calls, which would then act on a
  // different file.
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  std::string out(name);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::string JoinPath(const std::string& dir, std::string_view component) {
  std::string out = dir;
  // An empty dir stands for the current directory, so the component must stay relative: adding "/"
  // would turn it into a path from the root.
  if (!out.empty() && out.back() != '/') out += '/';
  out += component;
  return out;
}

bool EntryExists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a link whose target is missing still counts as an existing
  // entry.
  return lstat(path.c_str(), &st) == 0;
}

// The entry of dir whose name equals component without regard to case: the
// exact spelling if present, else the first such name in byte order.
std::optional<std::string> MatchInDirectory(const std::string& dir, std::string_view component) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* e = readdir(d)) {
    std::string_view entry(e->d_name);
    if (entry == "." || entry == ".." || !EqualNoCase(entry, component)) continue;
    if (entry == component) {
      best = std::string(entry);
      break;
    }
    // readdir gives entries in no fixed order; keeping the smallest makes the choice the same on
    // each run. With "MAIN.asm" and "Main.asm" present, "main.asm" finds "MAIN.asm".
    if (!best || entry < *best) best = std::string(entry);
  }
  closedir(d);
  return best;
}

// Resolves path component by component, each one as spelled if it exists,
// else without regard to case. With last_may_be_new, a last component found
// in neither way is kept as spelled (a file to be created).
std::optional<std::string> ResolvePath(const std::string& path, bool last_may_be_new) {
  // front() needs a nonempty path, which PosixName ensures for the callers here.
  std::string out = path.front() == '/' ? "/" : "";
  size_t pos = 0;
  while (pos < path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    std::string_view component(path.data() + pos, end - pos);
    // Trailing slashes do not count as a further component: in "out//a.asm/" the last one is
    // "a.asm". Empty components are skipped below, so doubled slashes disappear from the result.
    bool last = path.find_first_not_of('/', end) == std::string::npos;
    pos = end + 1;
    if (component.empty()) continue;
    std::string spelled = JoinPath(out, component);
    // "." and ".." are taken as they stand, since MatchInDirectory passes over those entries.
    if (component == "." || component == ".." || EntryExists(spelled)) {
      out = std::move(spelled);
    } else if (std::optional<std::string> match = MatchInDirectory(out, component)) {
      out = JoinPath(out, *match);
    } else if (last && last_may_be_new) {
      out = std::move(spelled);
    } else {
      return std::nullopt;
    }
  }
  return out;
}

std::optional<std::string> ResolveExisting(std::string_view name) {
  std::optional<std::string> path = PosixName(name);
  if (!path) return std::nullopt;
  // A path that exists as spelled needs one check and no directory scan.
  if (EntryExists(*path)) return path;
  return ResolvePath(*path, false);
}

// Three bytes at most, which covers code points up to FFFFh. For example, 2500h becomes E2 94 80.
void AppendUtf8(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// DOS date and time of a file stamp, held within the years DOS can express.
void SetDosStamp(time_t t, FileInfo& info) {
  struct tm tm;
  // A time before 1980 or one that cannot be converted becomes 1980-01-01 00:00:00. Month and day
  // count from 1, so an all-zero date would not be valid.
  if (localtime_r(&t, &tm) == nullptr || tm.tm_year < 80) {
    info.dos_date = (1 << 5) | 1;
    info.dos_time = 0;
    return;
  }
  // The year field has 7 bits, so 1980 + 127 = 2107 is the last year; later times become its final
  // moment, with 29 standing for second 58.
  if (tm.tm_year > 80 + 127) {
    info.dos_date = (127 << 9) | (12 << 5) | 31;
    info.dos_time = (23 << 11) | (59 << 5) | 29;
    return;
  }
  // 2024-03-05 gives 44<<9 | 3<<5 | 5 = 22629. tm_mon counts from 0, hence the 1 added.
  info.dos_date =
      static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  // A leap second, 60, is held at 59 so that the halved value stays at 29 or below.
  info.dos_time =
      static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (std::min(tm.tm_sec, 59) / 2));
}

}  // namespace

PosixHost::PosixHost() { console_buffer_.reserve(kConsoleBufferSize); }

PosixHost::~PosixHost() {
  // A CR held back at the end of the output has no LF to wait for any more and is written as it
  // is.
  if (pending_cr_) {
    console_buffer_ += '\r';
    pending_cr_ = false;
  }
  Flush();
  for (const OpenFile& f : files_) {
    if (f.fd >= 0) close(f.fd);
  }
  ForgetNames();
}

// Reuses the first slot with a negative descriptor, else grows the vector. Growing may move the
// elements, so references into files_ do not survive this call.
FileHandle PosixHost::AddHandle(OpenFile file) {
  auto free_slot =
      std::find_if(files_.begin(), files_.end(), [](const OpenFile& f) { return f.fd < 0; });
  if (free_slot == files_.end()) free_slot = files_.insert(files_.end(), OpenFile{});
  *free_slot = std::move(file);
  return static_cast<FileHandle>(free_slot - files_.begin()) + 1;
}

// The descriptor must already stand at the end of the file, since at_end is set here without a
// check. If another writable handle, open or parked, has the same device and inode, shared_files_
// is set: a write through one can then move the end for the other, so OpenAppend must seek again.
PosixHost::OpenFile PosixHost::NewWritable(int fd, const std::optional<struct stat>& st,
                                           std::string_view name) {
  OpenFile file;
  file.fd = fd;
  file.writable = true;
  file.keep_open = true;
  file.at_end = true;
  file.name = name;
  file.regular = st && S_ISREG(st->st_mode);
  if (!st) {
    // Without fstat data the file cannot be compared with others, so it is treated as shared.
    shared_files_ = true;
    return file;
  }
  file.device = st->st_dev;
  file.inode = st->st_ino;
  auto same_file = [&file](const OpenFile& f) {
    return f.fd >= 0 && f.writable && f.device == file.device && f.inode == file.inode;
  };
  if (std::any_of(files_.begin(), files_.end(), same_file) ||
      std::any_of(parked_.begin(), parked_.end(), same_file)) {
    shared_files_ = true;
  }
  return file;
}

// Gives -1 for a number out of range, and a negative value for a free slot, so callers need only
// one test.
int PosixHost::FdOf(FileHandle h) const {
  if (h < 1 || static_cast<size_t>(h) > files_.size()) return -1;
  return files_[h - 1].fd;
}

// Closes the parked descriptors and makes files that are still open close for real later. Without
// the second step, a handle opened before a Create or Delete could be parked under a name that now
// means another file.
void PosixHost::ForgetNames() {
  for (const OpenFile& p : parked_) close(p.fd);
  parked_.clear();
  for (OpenFile& f : files_) f.keep_open = false;
}

// Returns a descriptor the caller must close, or -1. When fstat fails the descriptor is still
// returned but st stays empty, so callers must test st before using it.
int PosixHost::OpenExisting(std::string_view name, int flags, std::optional<struct stat>& st) {
  std::optional<std::string> path = PosixName(name);
  if (!path) return -1;
  // The name as spelled first: when that opens, ResolveExisting would have
  // given it; when it exists but does not open, no other spelling is tried.
  int fd = open(path->c_str(), flags | O_CLOEXEC);
  if (fd < 0) {
    if (EntryExists(*path)) return -1;
    path = ResolvePath(*path, false);
    if (!path) return -1;
    fd = open(path->c_str(), flags | O_CLOEXEC);
    if (fd < 0) return -1;
  }
  st.emplace();
  if (fstat(fd, &*st) != 0) {
    // Opening a directory for reading succeeds on POSIX systems, so it has to be refused here.
    st.reset();
  } else if (S_ISDIR(st->st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

FileHandle PosixHost::OpenRead(std::string_view name) {
  std::optional<struct stat> st;
  const int fd = OpenExisting(name, O_RDONLY, st);
  if (fd < 0) return kNoFile;
  OpenFile file;
  file.fd = fd;
  file.regular = st && S_ISREG(st->st_mode);
  return AddHandle(std::move(file));
}

FileHandle PosixHost::Create(std::string_view name) {
  ForgetNames();
  std::optional<std::string> path = PosixName(name);
  if (!path) return kNoFile;
  // Only the last component may be new: directories are not created, and a file that exists in
  // another case is truncated in place of making a second one.
  path = ResolvePath(*path, true);
  if (!path) return kNoFile;
  // Opened for reading as well, so a created file can be read back through the same handle; one
  // opened by OpenAppend cannot.
  int fd = open(path->c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return kNoFile;
  std::optional<struct stat> st;
  st.emplace();
  if (fstat(fd, &*st) != 0) st.reset();
  return AddHandle(NewWritable(fd, st, name));
}

FileHandle PosixHost::OpenAppend(std::string_view name) {
  // Parked files are found by exact spelling. Another spelling of the same name opens the file
  // anew, and NewWritable then notices the shared inode.
  auto parked = std::find_if(parked_.begin(), parked_.end(),
                             [name](const OpenFile& p) { return p.name == name; });
  if (parked != parked_.end()) {
    // From here on this local record alone holds the descriptor, so a failed seek must close it.
    OpenFile file = std::move(*parked);
    parked_.erase(parked);
    // Sought only when something may have moved the position or the end.
    if ((!file.at_end || shared_files_) && lseek(file.fd, 0, SEEK_END) < 0) {
      close(file.fd);
      return kNoFile;
    }
    file.at_end = true;
    file.keep_open = true;
    return AddHandle(std::move(file));
  }
  std::optional<struct stat> st;
  const int fd = OpenExisting(name, O_WRONLY, st);
  if (fd < 0) return kNoFile;
  if (lseek(fd, 0, SEEK_END) < 0) {
    close(fd);
    return kNoFile;
  }
  return AddHandle(NewWritable(fd, st, name));
}

long PosixHost::Read(FileHandle h, char* buffer, size_t size) {
  int fd = FdOf(h);
  if (fd < 0) return -1;
  OpenFile& f = files_[h - 1];
  // Reading moves the position, so a later OpenAppend of this file must seek to the end.
  f.at_end = false;
  // Keeps the byte count within what the long result can express.
  size = std::min<size_t>(size, std::numeric_limits<long>::max());
  size_t done = 0;
  while (done < size) {
    ssize_t n = read(fd, buffer + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Hand over what arrived; the error shows on the next call.
      return done > 0 ? static_cast<long>(done) : -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
    // The next read would find the end.
    if (f.regular && done < size) break;
  }
  return static_cast<long>(done);
}

// Repeats until all bytes are written. After an error the result is -1 even if a part has already
// reached the file. at_end needs no change: writing at the end leaves the position at the end.
long PosixHost::Write(FileHandle h, const char* data, size_t size) {
  int fd = FdOf(h);
  if (fd < 0 || size > static_cast<size_t>(std::numeric_limits<long>::max())) return -1;
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) return -1;
    done += static_cast<size_t>(n);
  }
  return static_cast<long>(done);
}

long PosixHost::Seek(FileHandle h, long offset, SeekFrom from) {
  int fd = FdOf(h);
  if (fd < 0) return -1;
  // Cleared even if the seek fails or lands on the end; that costs at most one extra seek in
  // OpenAppend.
  files_[h - 1].at_end = false;
  int whence = from == SeekFrom::kStart     ? SEEK_SET
               : from == SeekFrom::kCurrent ? SEEK_CUR
                                            : SEEK_END;
  off_t pos = lseek(fd, static_cast<off_t>(offset), whence);
  return pos < 0 ? -1 : static_cast<long>(pos);
}

void PosixHost::Close(FileHandle h) {
  int fd = FdOf(h);
  if (fd < 0) return;
  OpenFile& f = files_[h - 1];
  if (f.keep_open) {
    auto same = std::find_if(parked_.begin(), parked_.end(),
                             [&f](const OpenFile& p) { return p.name == f.name; });
    // At most one parked file per name, since OpenAppend takes the first match; the newly closed
    // one replaces the older.
    if (same != parked_.end()) {
      close(same->fd);
      parked_.erase(same);
    }
    // At the limit the front entry, the one parked longest, is closed to make room.
    if (parked_.size() == kMaxParkedFiles) {
      close(parked_.front().fd);
      parked_.erase(parked_.begin());
    }
    parked_.push_back(std::move(f));
  } else {
    close(fd);
  }
  // Marks the slot as free, whether the descriptor was closed or has moved to the parked list.
  f = OpenFile{};
}

bool PosixHost::Delete(std::string_view name) {
  // Done before the name is removed; otherwise a later OpenAppend could take back a descriptor of
  // the deleted file and write where no name leads.
  ForgetNames();
  std::optional<std::string> path = ResolveExisting(name);
  return path && unlink(path->c_str()) == 0;
}

std::optional<FileInfo> PosixHost::FindFile(std::string_view name) {
  std::optional<std::string> path = ResolveExisting(name);
  struct stat st;
  // stat follows links where the lookup did not, so a link without a target is reported as not
  // found, as are directories and devices.
  if (!path || stat(path->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  FileInfo info;
  info.size = static_cast<uint32_t>(
      std::min<uint64_t>(static_cast<uint64_t>(st.st_size), std::numeric_limits<uint32_t>::max()));
  SetDosStamp(st.st_mtime, info);
  return info;
}

std::string PosixHost::ProgramPath() {
  std::string buffer(256, '\0');
  while (true) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return "";
    // readlink cuts a long path without notice and adds no NUL. A result that fills the whole
    // buffer may be cut, so it is read again into one twice the size.
    if (static_cast<size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<size_t>(n));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string PosixHost::CurrentDirectory() {
  std::string buffer(256, '\0');
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    // Only ERANGE means that the buffer is too small; other errors would repeat forever.
    if (errno != ERANGE) return "";
    buffer.resize(buffer.size() * 2);
  }
  // getcwd ends the path with a NUL inside the larger buffer, so the rest is cut off.
  buffer.resize(buffer.find('\0'));
  return buffer;
}

uint32_t PosixHost::FreeMemoryKb() {
  long pages = sysconf(_SC_AVPHYS_PAGES);
  long page_size = sysconf(_SC_PAGESIZE);
  if (pages < 0 || page_size < 0) return 0;
  // Multiplied in 64 bits, as the byte count may exceed 32 bits; the result in KB is then capped.
  uint64_t kb = static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size) / 1024;
  return static_cast<uint32_t>(std::min<uint64_t>(kb, std::numeric_limits<uint32_t>::max()));
}

void PosixHost::PutConsoleByte(unsigned char c) {
  // Makes room for the longest UTF-8 form, 3 bytes, before the character is known to need it.
  if (console_buffer_.size() + 3 > kConsoleBufferSize) Flush();
  if (c < 0x80) {
    console_buffer_ += static_cast<char>(c);
  } else {
    AppendUtf8(kCp437High[c - 0x80], console_buffer_);
  }
}

// Turns CR LF into LF and keeps a CR that stands alone. A CR is held in pending_cr_ until the next
// byte decides, even across calls: "a\r" followed by "\n" still gives one line end. In "\r\r\n"
// the first CR is written and the second joins the LF.
void PosixHost::ConsoleWrite(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (!pending_cr_) {
      // A run of plain ASCII goes in at once, flushed where byte by byte
      // would flush it.
      size_t end = i;
      while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80 &&
             text[end] != '\r') {
        ++end;
      }
      while (i < end) {
        if (console_buffer_.size() + 3 > kConsoleBufferSize) Flush();
        // After the check above at least 3 bytes are free, so n is at least 1 and the loop moves
        // on. The buffer fills to 2 below its size, the point at which PutConsoleByte would flush
        // too.
        const size_t n = std::min(end - i, kConsoleBufferSize - 2 - console_buffer_.size());
        console_buffer_.append(text.data() + i, n);
        i += n;
      }
      // Otherwise the run stopped at a CR or a byte above 7Fh, which is handled below.
      if (i == text.size()) break;
    }
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (pending_cr_) {
      pending_cr_ = false;
      if (c == '\n') {
        PutConsoleByte('\n');
        continue;
      }
      PutConsoleByte('\r');
    }
    if (c == '\r') {
      pending_cr_ = true;
    } else {
      PutConsoleByte(c);
    }
  }
}

void PosixHost::Flush() {
  size_t done = 0;
  while (done < console_buffer_.size()) {
    ssize_t n = write(STDOUT_FILENO, console_buffer_.data() + done, console_buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // On an error the remaining text is dropped, since the buffer is cleared either way; it cannot
    // grow past its size when the output is gone.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  console_buffer_.clear();
}

int PosixHost::WaitKey() {
  // The text shown so far may ask for the key, so it must be visible before the wait.
  Flush();
  termios saved;
  bool raw = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (raw) {
    termios t = saved;
    // Without ICANON a key arrives before Enter is pressed, and without ECHO it is not shown. VMIN
    // 1 and VTIME 0 make the read wait for one byte without a time limit. Input that is not a
    // terminal is read as it comes.
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &t);
  }
  unsigned char c = 0;
  ssize_t n;
  do {
    n = read(STDIN_FILENO, &c, 1);
  } while (n < 0 && errno == EINTR);
  // Restored before either return, or the shell would be left without echo and line editing.
  if (raw) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  if (n != 1) return kKeyEndOfInput;
  return c == 27 ? kKeyEscape : c;
}

uint32_t PosixHost::TimeOfDay() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm;
  if (localtime_r(&ts.tv_sec, &tm) == nullptr) return 0;
  // Local time. 13:05:07.25 gives 47107 seconds and the result 4710725. A leap second counts as
  // 59, which keeps the result below 8640000, the hundredths in a day.
  uint32_t seconds =
      static_cast<uint32_t>((tm.tm_hour * 60 + tm.tm_min) * 60 + std::min(tm.tm_sec, 59));
  return seconds * 100 + static_cast<uint32_t>(ts.tv_nsec / 10000000);
}

}  // namespace qndx
