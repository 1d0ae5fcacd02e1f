#pragma once

// Inside the driver only: the status vectors and interface references of the client library's OO API.

#include "driver/ClientLibrary.h"
#include "driver/DatabaseError.h"

#include <firebird/Interface.h>
#include <utility>

namespace korvante::driver::detail {

// A status vector for one call, disposed of however the call ends.
class Status
{
public:
    explicit Status(const ClientLibrary& library) : wrapper_(library.master()->getStatus()) {}
    ~Status() { wrapper_.dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    Firebird::ThrowStatusWrapper* get() { return &wrapper_; }

private:
    Firebird::ThrowStatusWrapper wrapper_;
};

// Releases a reference-counted interface unless the call that consumes it (commit, close, free) succeeded.
template <typename T> class Ref
{
public:
    explicit Ref(T* pointer = nullptr) : pointer_(pointer) {}
    ~Ref()
    {
        if (pointer_)
            pointer_->release();
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* get() const { return pointer_; }
    T* operator->() const { return pointer_; }
    T* take() { return std::exchange(pointer_, nullptr); }
    void reset(T* pointer)
    {
        if (pointer_)
            pointer_->release();
        pointer_ = pointer;
    }

private:
    T* pointer_;
};

// The failed call's status as a DatabaseError with the server's own text.
[[noreturn]] void throwStatus(const ClientLibrary& library, const Firebird::FbException& error);

// Runs calls of the client library, turning a failed status into a DatabaseError.
template <typename F> auto throwOnError(const ClientLibrary& library, F&& body)
{
    try {
        return body();
    } catch (const Firebird::FbException& error) {
        throwStatus(library, error);
    }
}

} // namespace korvante::driver::detail
