/* Preloaded into a program under measurement: every fsync, fdatasync, sync
 * and syncfs adds one line to the file named by VEXU_SYNC_LOG (the call's
 * name, and the path of the descriptor it syncs), then runs as usual. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void note(const char* call, int syncedFd)
{
    const char* path = getenv("VEXU_SYNC_LOG");
    if (path == NULL || *path == '\0')
        return;
    char line[4200];
    char target[4096] = "";
    if (syncedFd >= 0) {
        char link[64];
        snprintf(link, sizeof link, "/proc/self/fd/%d", syncedFd);
        ssize_t n = readlink(link, target, sizeof target - 1);
        target[n > 0 ? n : 0] = '\0';
    }
    int length = snprintf(line, sizeof line, "%s %s\n", call, target);
    if (length <= 0)
        return;
    int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    (void)!write(fd, line, (size_t)length < sizeof line ? (size_t)length : sizeof line - 1);
    close(fd);
}

int fsync(int fd)
{
    static int (*real)(int);
    if (real == NULL)
        real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    note("fsync", fd);
    return real(fd);
}

int fdatasync(int fd)
{
    static int (*real)(int);
    if (real == NULL)
        real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
    note("fdatasync", fd);
    return real(fd);
}

void sync(void)
{
    static void (*real)(void);
    if (real == NULL)
        real = (void (*)(void))dlsym(RTLD_NEXT, "sync");
    note("sync", -1);
    real();
}

int syncfs(int fd)
{
    static int (*real)(int);
    if (real == NULL)
        real = (int (*)(int))dlsym(RTLD_NEXT, "syncfs");
    note("syncfs", fd);
    return real(fd);
}
