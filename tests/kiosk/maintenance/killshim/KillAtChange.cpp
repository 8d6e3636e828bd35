// Preloaded into a program under test (LD_PRELOAD): every call that changes
// a file or a folder (open for writing, write, rename, link, unlink, mkdir,
// rmdir, truncate) is counted, and when the environment variable
// ZARN_TEST_KILL_AT holds a number, the program is killed with SIGKILL just
// before that change, as a power cut would end it. Writes to the standard
// streams do not count.
//
// ZARN_TEST_KILL_FROM=TEXT starts the count at the first change of a path
// that holds TEXT, so that a test can cut short the part of a run it is
// about without counting the program's start. ZARN_TEST_REFUSE_DELETE=TEXT
// makes every unlink, remove and rmdir of a path that holds TEXT fail with
// EPERM, as a file the system will not let go. Test builds only.
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

long changes = 0;

const char *setting(const char *name)
{
    const char *value = getenv(name);
    return value && *value ? value : nullptr;
}

bool holds(const char *path, const char *text)
{
    return path && text && strstr(path, text) != nullptr;
}

// path, other: the paths the call changes, when it names them.
void change(const char *path = nullptr, const char *other = nullptr)
{
    static const long killAt = [] {
        const char *value = setting("ZARN_TEST_KILL_AT");
        return value ? atol(value) : 0L;
    }();
    static const char *const countFrom = setting("ZARN_TEST_KILL_FROM");
    static bool counting = countFrom == nullptr;
    if (!counting && (holds(path, countFrom) || holds(other, countFrom)))
        counting = true;
    if (counting && killAt > 0 && ++changes == killAt)
        kill(getpid(), SIGKILL);
}

bool deleteRefused(const char *path)
{
    static const char *const refused = setting("ZARN_TEST_REFUSE_DELETE");
    if (!holds(path, refused))
        return false;
    errno = EPERM;
    return true;
}

bool opensForChange(int flags)
{
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
}

template <class Function> Function next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

mode_t modeOf(int flags, va_list arguments)
{
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode_t(va_arg(arguments, int)) : 0;
}

} // namespace

#define ZARN_FORWARD(name, type, ...) static const auto real = next<type>(#name); return real(__VA_ARGS__)

extern "C" {

// The open family takes its mode only with O_CREAT or O_TMPFILE.
#define ZARN_OPEN(name, leadingParameters, leadingArguments)                                       \
    int name(leadingParameters const char *path, int flags, ...)                                   \
    {                                                                                              \
        va_list arguments;                                                                         \
        va_start(arguments, flags);                                                                \
        const mode_t mode = modeOf(flags, arguments);                                              \
        va_end(arguments);                                                                         \
        if (opensForChange(flags))                                                                 \
            change(path);                                                                          \
        ZARN_FORWARD(name, int (*)(leadingParameters const char *, int, ...),                      \
            leadingArguments path, flags, mode);                                                   \
    }
#define ZARN_FOLDER_PARAMETER int folder,
#define ZARN_FOLDER_ARGUMENT folder,

ZARN_OPEN(open, , )
ZARN_OPEN(open64, , )
ZARN_OPEN(openat, ZARN_FOLDER_PARAMETER, ZARN_FOLDER_ARGUMENT)
ZARN_OPEN(openat64, ZARN_FOLDER_PARAMETER, ZARN_FOLDER_ARGUMENT)

int creat(const char *path, mode_t mode)
{
    change(path);
    ZARN_FORWARD(creat, int (*)(const char *, mode_t), path, mode);
}

ssize_t write(int fd, const void *buffer, size_t size)
{
    if (fd > 2)
        change();
    ZARN_FORWARD(write, ssize_t (*)(int, const void *, size_t), fd, buffer, size);
}

ssize_t pwrite(int fd, const void *buffer, size_t size, off_t offset)
{
    change();
    ZARN_FORWARD(pwrite, ssize_t (*)(int, const void *, size_t, off_t), fd, buffer, size, offset);
}

ssize_t pwrite64(int fd, const void *buffer, size_t size, off64_t offset)
{
    change();
    ZARN_FORWARD(pwrite64, ssize_t (*)(int, const void *, size_t, off64_t), fd, buffer, size, offset);
}

ssize_t writev(int fd, const struct iovec *vector, int count)
{
    if (fd > 2)
        change();
    ZARN_FORWARD(writev, ssize_t (*)(int, const struct iovec *, int), fd, vector, count);
}

int ftruncate(int fd, off_t length)
{
    change();
    ZARN_FORWARD(ftruncate, int (*)(int, off_t), fd, length);
}

int ftruncate64(int fd, off64_t length)
{
    change();
    ZARN_FORWARD(ftruncate64, int (*)(int, off64_t), fd, length);
}

int rename(const char *from, const char *to)
{
    change(from, to);
    ZARN_FORWARD(rename, int (*)(const char *, const char *), from, to);
}

int renameat(int fromFolder, const char *from, int toFolder, const char *to)
{
    change(from, to);
    ZARN_FORWARD(renameat, int (*)(int, const char *, int, const char *), fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags)
{
    change(from, to);
    ZARN_FORWARD(renameat2, int (*)(int, const char *, int, const char *, unsigned int), fromFolder, from,
                 toFolder, to, flags);
}

int link(const char *from, const char *to)
{
    change(from, to);
    ZARN_FORWARD(link, int (*)(const char *, const char *), from, to);
}

int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags)
{
    change(from, to);
    ZARN_FORWARD(linkat, int (*)(int, const char *, int, const char *, int), fromFolder, from, toFolder, to,
                 flags);
}

int symlink(const char *target, const char *path)
{
    change(path);
    ZARN_FORWARD(symlink, int (*)(const char *, const char *), target, path);
}

int symlinkat(const char *target, int folder, const char *path)
{
    change(path);
    ZARN_FORWARD(symlinkat, int (*)(const char *, int, const char *), target, folder, path);
}

int unlink(const char *path)
{
    change(path);
    if (deleteRefused(path))
        return -1;
    ZARN_FORWARD(unlink, int (*)(const char *), path);
}

int unlinkat(int folder, const char *path, int flags)
{
    change(path);
    if (deleteRefused(path))
        return -1;
    ZARN_FORWARD(unlinkat, int (*)(int, const char *, int), folder, path, flags);
}

int remove(const char *path)
{
    change(path);
    if (deleteRefused(path))
        return -1;
    ZARN_FORWARD(remove, int (*)(const char *), path);
}

int rmdir(const char *path)
{
    change(path);
    if (deleteRefused(path))
        return -1;
    ZARN_FORWARD(rmdir, int (*)(const char *), path);
}

int mkdir(const char *path, mode_t mode)
{
    change(path);
    ZARN_FORWARD(mkdir, int (*)(const char *, mode_t), path, mode);
}

int mkdirat(int folder, const char *path, mode_t mode)
{
    change(path);
    ZARN_FORWARD(mkdirat, int (*)(int, const char *, mode_t), folder, path, mode);
}

} // extern "C"
