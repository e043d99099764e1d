#pragma once
// The coroutine library types under one name, engine::coro. The standard header is used where
// the library has it; the browser build's libc++ (clang 14) has only the earlier
// <experimental/coroutine>, whose types its compiler looks up for co_await and co_yield.

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::coro
#else
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::coro
#endif
