/*
 * Reads and writes whole files with POSIX calls. A descriptor guard closes files on every exit
 * path, and errors go through Fail with errno and a message naming the path. A write goes to a
 * mkstemp file in the target's folder, which gets its final mode, is synced, and is renamed over
 * the target.
 */
#include "core/FileIo.h"

#include "core/SystemErrorText.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace orvalis {

namespace {

[[noreturn]] void Fail(int err, const std::string& what) {
    throw std::system_error(err, PortugueseErrorCategory(), what);
}

class FdGuard {
public:
    explicit FdGuard(int fd) : fd_(fd) {}
    ~FdGuard() {
        if (fd_ >= 0) ::close(fd_);
    }
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;
    int get() const { return fd_; }
    // Hands the descriptor out so the caller can close it and check the result; the destructor
    // then does nothing.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

mode_t CurrentUmask() {
    // umask can only be read by setting it, so it is set to 0 and restored at once.
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

} // namespace

std::string ReadFileBytes(const std::string& path) {
    FdGuard fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) Fail(errno, "n\xE3o foi poss\xEDvel abrir " + path);
    std::string out;
    struct stat st {};
    // The size is only a reservation hint; the loop reads to end of file whatever fstat reported.
    if (::fstat(fd.get(), &st) == 0 && st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(errno, "n\xE3o foi poss\xEDvel ler " + path);
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes, bool ownerOnly) {
    // The mode a new file would get: with umask 022 this is 0644.
    mode_t mode = 0666 & ~CurrentUmask();
    struct stat existing {};
    if (ownerOnly)
        mode = 0600;
    else if (::stat(path.c_str(), &existing) == 0)
        mode = existing.st_mode & 07777;

    std::string temp = path + ".tmp-XXXXXX";
    // mkstemp fills in the X's of temp in place and creates the file with mode 0600, which the
    // fchmod below replaces.
    FdGuard fd(::mkstemp(temp.data()));
    if (fd.get() < 0) Fail(errno, "n\xE3o foi poss\xEDvel gravar " + path);
    auto failAndRemove = [&](int err, const std::string& what) {
        ::unlink(temp.c_str());
        Fail(err, what);
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            failAndRemove(errno, "n\xE3o foi poss\xEDvel gravar " + path);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fchmod(fd.get(), mode) != 0)
        failAndRemove(errno, "n\xE3o foi poss\xEDvel ajustar as permiss\xF5"
                             "es de " +
                                 path);
    // The data is on disk before the rename makes it visible under the target name.
    if (::fsync(fd.get()) != 0) failAndRemove(errno, "n\xE3o foi poss\xEDvel gravar no disco " + path);
    // Closed here rather than by the guard, so a failing close is reported before the rename.
    if (::close(fd.release()) != 0) failAndRemove(errno, "n\xE3o foi poss\xEDvel gravar " + path);
    if (::rename(temp.c_str(), path.c_str()) != 0)
        failAndRemove(errno, "n\xE3o foi poss\xEDvel substituir " + path);
}

} // namespace orvalis
