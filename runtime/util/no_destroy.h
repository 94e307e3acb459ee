#pragma once
// A process-lifetime object that is deliberately never destroyed: built on first use,
// its destructor never runs, so nothing that outlives it (another static's destructor,
// a detached thread, a late callback at exit) can reach freed memory.
//
//   const Table& table() {
//       static rt::NoDestroy<Table> t(buildTable());
//       return *t;
//   }
//
// Only for objects that own nothing the process must give back in order (files to
// flush, sources on the loop, windows): those belong to the runtime (runtime.h).
#include <new>
#include <utility>

namespace rt {

template <class T>
class NoDestroy {
public:
    template <class... Args>
    explicit NoDestroy(Args&&... args) {
        new (storage_) T(std::forward<Args>(args)...);
    }
    NoDestroy(const NoDestroy&) = delete;
    NoDestroy& operator=(const NoDestroy&) = delete;
    ~NoDestroy() = default; // T's destructor is never called

    T& get() { return *std::launder(reinterpret_cast<T*>(storage_)); }
    const T& get() const { return *std::launder(reinterpret_cast<const T*>(storage_)); }
    T& operator*() { return get(); }
    const T& operator*() const { return get(); }
    T* operator->() { return &get(); }
    const T* operator->() const { return &get(); }

private:
    alignas(T) unsigned char storage_[sizeof(T)];
};

} // namespace rt
