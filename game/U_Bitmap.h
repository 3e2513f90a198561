// A decoded picture in the game's own form, so that the server reads courses
// without any drawing library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// Leaves new pixels uninitialised: a decoder writes every pixel anyway, and
// clearing a large course first costs a pass over all of its memory.
template <class T> struct TNoInitAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = TNoInitAllocator<U>; };
    TNoInitAllocator() = default;
    template <class U> TNoInitAllocator(const TNoInitAllocator<U>&) noexcept {}
    template <class U> void construct(U* Place) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(Place)) U;
    }
    template <class U, class... A> void construct(U* Place, A&&... Args) {
        ::new (static_cast<void*>(Place)) U(std::forward<A>(Args)...);
    }
};

// Rows top to bottom, Width pixels each without padding. A pixel is
// 0xFFRRGGBB: opaque, the layout the drawing side wraps without a copy.
struct TBitmap {
    static constexpr std::uint32_t Opaque = 0xFF000000u;

    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t, TNoInitAllocator<std::uint32_t>> Pixels;

    TBitmap() = default;
    // Pixels left unset, for a decoder that writes each of them. Throws
    // std::bad_alloc when they do not fit into memory.
    TBitmap(int W, int H) : Width(W), Height(H), Pixels(std::size_t(W) * std::size_t(H)) {}
    TBitmap(int W, int H, std::uint32_t Fill)
        : Width(W), Height(H), Pixels(std::size_t(W) * std::size_t(H), Fill) {}

    bool IsNull() const { return Pixels.empty(); }
    std::uint32_t* Row(int Y) { return Pixels.data() + std::size_t(Y) * std::size_t(Width); }
    const std::uint32_t* Row(int Y) const { return Pixels.data() + std::size_t(Y) * std::size_t(Width); }

    friend bool operator==(const TBitmap&, const TBitmap&) = default;
};
