// For the ThreadSanitizer build of the tests only. QProcess starts a program with a clone that
// shares the parent's memory until the child calls exec, which the sanitizer does not see (it
// turns vfork into fork for this reason, but Qt calls clone itself). The child then runs on the
// sanitizer's record of the parent's thread, after which the parent's locks go unseen and every
// queue guarded by a mutex is reported as a race. Taking the shared memory out of that clone
// gives the child a copy, as fork does, and the parent still waits until the child has called
// exec: QProcess sees the same start, the same failures and the same exit.
#if defined(__SANITIZE_THREAD__)
#include <cstdarg>
#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

extern "C" int clone(int (*function)(void *), void *stack, int flags, void *argument, ...)
{
    va_list rest;
    va_start(rest, argument);
    pid_t *parentTid = va_arg(rest, pid_t *);
    void *tls = va_arg(rest, void *);
    pid_t *childTid = va_arg(rest, pid_t *);
    va_end(rest);
    using TClone = int (*)(int (*)(void *), void *, int, void *, ...);
    static const auto next = reinterpret_cast<TClone>(dlsym(RTLD_NEXT, "clone"));
    if ((flags & CLONE_VM) && (flags & CLONE_VFORK))
        flags &= ~CLONE_VM;
    return next(function, stack, flags, argument, parentTid, tls, childTid);
}
#endif
