/* Preloaded into the ThreadSanitizer test runs. libstdc++ locks a timed mutex
 * against the steady clock with pthread_mutex_clocklock, which GCC 12's
 * ThreadSanitizer does not intercept: it never sees the lock, then reports the
 * unlock as one of an unlocked mutex and loses the ordering the mutex gives.
 * This takes the same lock through pthread_mutex_timedlock, which it does
 * intercept, with the deadline moved to the real-time clock. */
#define _GNU_SOURCE
#include <pthread.h>
#include <time.h>

int pthread_mutex_clocklock(pthread_mutex_t* mutex, clockid_t clock, const struct timespec* deadline) {
    if (clock == CLOCK_REALTIME) return pthread_mutex_timedlock(mutex, deadline);
    struct timespec now, real;
    clock_gettime(clock, &now);
    clock_gettime(CLOCK_REALTIME, &real);
    long long ns = (long long)(deadline->tv_sec - now.tv_sec) * 1000000000LL + (deadline->tv_nsec - now.tv_nsec);
    if (ns < 0) ns = 0;
    ns += real.tv_nsec;
    struct timespec at = {real.tv_sec + (time_t)(ns / 1000000000LL), (long)(ns % 1000000000LL)};
    return pthread_mutex_timedlock(mutex, &at);
}
