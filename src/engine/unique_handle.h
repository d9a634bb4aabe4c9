// engine::UniqueHandle: the one owner of a handle that a C library hands out (libcurl, SQLite, libzip).
#pragma once

#include <memory>

namespace engine {

// Frees a handle with the library's own function; its result, if any, is of no use at that point.
template <auto Free>
struct FreeHandle {
  template <class T>
  void operator()(T* handle) const noexcept {
    Free(handle);
  }
};

// Move-only, moves noexcept, copying deleted; a null handle is never freed:
//   using CurlEasy = engine::UniqueHandle<CURL, &curl_easy_cleanup>;
template <class T, auto Free>
using UniqueHandle = std::unique_ptr<T, FreeHandle<Free>>;

}  // namespace engine
