// Scoped lock over a pthread mutex: locked for the life of the object.
#pragma once

#include <pthread.h>

namespace NRX {

class AutoMutex {
public:
    explicit AutoMutex(pthread_mutex_t *mutex) : mutex_(mutex) { pthread_mutex_lock(mutex_); }
    ~AutoMutex() { pthread_mutex_unlock(mutex_); }
    AutoMutex(AutoMutex const &) = delete;
    AutoMutex &operator=(AutoMutex const &) = delete;

private:
    pthread_mutex_t *mutex_;
};

}  // namespace NRX
