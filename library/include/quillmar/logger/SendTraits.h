// SendTraits: which argument types the logger's typed sends take.
//
// The value sends, SendIf and the scratch-pad writes are templates over
// their value's type, so that every integer type finds exactly one form, a
// string literal or a pointer never becomes a bool, and a character never
// passes for a number. These constants say which types each form accepts;
// the send families of QuillmarLogger.h share them, so none depends on the
// order in which another is declared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace quillmar::detail {

// bool and the character types, which are integral to C++ but never a
// number to a send.
template <class T>
inline constexpr bool kSendCharType =
    std::is_same_v<T, bool> || std::is_same_v<T, char> || std::is_same_v<T, wchar_t> ||
    std::is_same_v<T, char8_t> || std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t>;

// The size of an integer type, 0 for any other type. The sends' overloads
// are tried against every argument, an incomplete class's among them,
// whose size must not be asked.
template <class T>
inline constexpr std::size_t kIntegerSize = 0;
template <class T>
  requires std::is_integral_v<T>
inline constexpr std::size_t kIntegerSize<T> = sizeof(T);

// Integer and Int64: every signed integer type.
template <class T>
inline constexpr bool kSendSigned =
    std::is_integral_v<T> && std::is_signed_v<T> && !kSendCharType<T>;

// Word: the unsigned integer types below 32 bits, sent in signed decimal.
template <class T>
inline constexpr bool kSendWord =
    std::is_integral_v<T> && std::is_unsigned_v<T> && !kSendCharType<T> && kIntegerSize<T> < 4;

// Cardinal: the 32-bit unsigned type.
template <class T>
inline constexpr bool kSendCardinal = std::is_same_v<T, std::uint32_t>;

// The 64-bit unsigned types (std::size_t, std::uint64_t, unsigned long
// long), sent as the Cardinal is but 64 bits wide.
template <class T>
inline constexpr bool kSendUnsigned64 =
    std::is_integral_v<T> && std::is_unsigned_v<T> && !kSendCharType<T> && kIntegerSize<T> == 8;

// Every integer the Send of an integer (and SendIf) takes.
template <class T>
inline constexpr bool kSendInteger =
    kSendSigned<T> || kSendWord<T> || kSendCardinal<T> || kSendUnsigned64<T>;

// A PWideChar: UTF-16 text up to its NUL, or null.
template <class P>
inline constexpr bool kSendWideText = std::is_same_v<P, const char16_t*> ||
                                      std::is_same_v<P, char16_t*> ||
                                      std::is_same_v<P, std::nullptr_t>;

// The integers a scratch-pad Write takes in signed decimal: every signed
// one, and the unsigned ones up to 32 bits.
template <class T>
inline constexpr bool kWriteInteger =
    std::is_integral_v<T> && !kSendCharType<T> &&
    (std::is_signed_v<T> || kIntegerSize<T> <= sizeof(std::uint32_t));

}  // namespace quillmar::detail
