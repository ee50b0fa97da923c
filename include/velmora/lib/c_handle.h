#pragma once

#include <cstdlib>
#include <memory>
#include <type_traits>

namespace velmora::lib {

/// Calls a C library's `Free` function, which takes the handle or the handle's address.
template <auto Free>
struct c_deleter {
    template <class T>
    void operator()(T* handle) const {
        if constexpr (std::is_invocable_v<decltype(Free), T*>)
            Free(handle);
        else
            Free(&handle);
    }
};

/// Owns a C library's handle, as in `c_handle<XML_ParserStruct, XML_ParserFree>`.
template <class T, auto Free>
using c_handle = std::unique_ptr<T, c_deleter<Free>>;

/// Owns bytes that came from `malloc`.
using malloc_ptr = c_handle<char, std::free>;

}  // namespace velmora::lib
