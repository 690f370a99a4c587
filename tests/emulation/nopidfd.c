/* Preloaded into the armhf programs run under qemu-user (cross builds only).
 * Qt starts child processes with clone(CLONE_PIDFD) once waitid() shows that
 * the kernel has pidfds; qemu-user 7.2 passes the probe through but refuses
 * that clone, so no child would ever start. Failing the probe makes Qt take
 * its plain fork() path, which emulates well. Removed from the environment at
 * once, so the build machine's own programs started from here never see it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#ifndef P_PIDFD
#define P_PIDFD 3
#endif

__attribute__((constructor)) static void forgetPreload(void) { unsetenv("LD_PRELOAD"); }

long syscall(long number, ...)
{
    static long (*next)(long, ...);
    va_list ap;
    long a[6];
    va_start(ap, number);
    for (int i = 0; i < 6; ++i)
        a[i] = va_arg(ap, long);
    va_end(ap);
    if (number == SYS_waitid && a[0] == P_PIDFD) {
        errno = ENOSYS;
        return -1;
    }
    if (!next)
        next = (long (*)(long, ...))dlsym(RTLD_NEXT, "syscall");
    return next(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}
