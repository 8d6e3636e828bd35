// Preloaded into a program under test (LD_PRELOAD): every call that changes
// a file or a folder (open for writing, write, rename, link, unlink, mkdir,
// rmdir, truncate) is counted, and when the environment variable
// ZARN_TEST_KILL_AT holds a number, the program is killed with SIGKILL just
// before that change, as a power cut would end it. Writes to the standard
// streams do not count. Test builds only.
#include <cstdarg>
#include <cstdlib>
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

void change()
{
    static const long killAt = [] {
        const char *setting = getenv("ZARN_TEST_KILL_AT");
        return setting ? atol(setting) : 0L;
    }();
    if (killAt > 0 && ++changes == killAt)
        kill(getpid(), SIGKILL);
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
#define ZARN_OPEN(name, leadingParameters, leadingArguments)                                        \
    int name(leadingParameters const char *path, int flags, ...)                                     \
    {                                                                                                \
        va_list arguments;                                                                           \
        va_start(arguments, flags);                                                                  \
        const mode_t mode = modeOf(flags, arguments);                                                \
        va_end(arguments);                                                                           \
        if (opensForChange(flags))                                                                   \
            change();                                                                                \
        ZARN_FORWARD(name, int (*)(leadingParameters const char *, int, ...), leadingArguments path, \
                     flags, mode);                                                                   \
    }
#define ZARN_FOLDER_PARAMETER int folder,
#define ZARN_FOLDER_ARGUMENT folder,

ZARN_OPEN(open, , )
ZARN_OPEN(open64, , )
ZARN_OPEN(openat, ZARN_FOLDER_PARAMETER, ZARN_FOLDER_ARGUMENT)
ZARN_OPEN(openat64, ZARN_FOLDER_PARAMETER, ZARN_FOLDER_ARGUMENT)

int creat(const char *path, mode_t mode)
{
    change();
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
    change();
    ZARN_FORWARD(rename, int (*)(const char *, const char *), from, to);
}

int renameat(int fromFolder, const char *from, int toFolder, const char *to)
{
    change();
    ZARN_FORWARD(renameat, int (*)(int, const char *, int, const char *), fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags)
{
    change();
    ZARN_FORWARD(renameat2, int (*)(int, const char *, int, const char *, unsigned int), fromFolder, from,
                 toFolder, to, flags);
}

int link(const char *from, const char *to)
{
    change();
    ZARN_FORWARD(link, int (*)(const char *, const char *), from, to);
}

int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags)
{
    change();
    ZARN_FORWARD(linkat, int (*)(int, const char *, int, const char *, int), fromFolder, from, toFolder, to,
                 flags);
}

int symlink(const char *target, const char *path)
{
    change();
    ZARN_FORWARD(symlink, int (*)(const char *, const char *), target, path);
}

int symlinkat(const char *target, int folder, const char *path)
{
    change();
    ZARN_FORWARD(symlinkat, int (*)(const char *, int, const char *), target, folder, path);
}

int unlink(const char *path)
{
    change();
    ZARN_FORWARD(unlink, int (*)(const char *), path);
}

int unlinkat(int folder, const char *path, int flags)
{
    change();
    ZARN_FORWARD(unlinkat, int (*)(int, const char *, int), folder, path, flags);
}

int remove(const char *path)
{
    change();
    ZARN_FORWARD(remove, int (*)(const char *), path);
}

int rmdir(const char *path)
{
    change();
    ZARN_FORWARD(rmdir, int (*)(const char *), path);
}

int mkdir(const char *path, mode_t mode)
{
    change();
    ZARN_FORWARD(mkdir, int (*)(const char *, mode_t), path, mode);
}

int mkdirat(int folder, const char *path, mode_t mode)
{
    change();
    ZARN_FORWARD(mkdirat, int (*)(int, const char *, mode_t), folder, path, mode);
}

} // extern "C"
