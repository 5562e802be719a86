#pragma once
// The one owner of a GObject reference: released when it goes, whatever path
// a function leaves by. Needs only GObject, so the page extension uses it too.
//
//   auto list = GRef<GUnixFDList>::take(g_unix_fd_list_new()); // a reference we were given
//   auto view = GRef<WebKitWebView>::share(v);                  // a reference of our own
//
// A GRef posted to another thread releases its reference there: objects that
// must be finalised on the main thread travel to it and are let go there.

#include <glib-object.h>

#include <utility>

namespace qvn::gtk {

template <class T>
class GRef {
public:
    GRef() noexcept = default;
    /** Owns a reference the caller was given (a new object, a "transfer full" result). */
    [[nodiscard]] static GRef take(T* p) noexcept { return GRef(p); }
    /** Takes a reference of its own on an object someone else holds. */
    [[nodiscard]] static GRef share(T* p) noexcept { return GRef(p ? static_cast<T*>(g_object_ref(p)) : nullptr); }

    ~GRef() { reset(); }
    GRef(GRef&& o) noexcept : p_(o.release()) {}
    GRef& operator=(GRef&& o) noexcept {
        if (this != &o) {
            reset();
            p_ = o.release();
        }
        return *this;
    }
    GRef(const GRef& o) noexcept : p_(o.p_ ? static_cast<T*>(g_object_ref(o.p_)) : nullptr) {}
    GRef& operator=(const GRef& o) noexcept {
        if (this != &o) *this = GRef(o);
        return *this;
    }

    T* get() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    /** Hands the reference to the caller (a "transfer full" argument). */
    [[nodiscard]] T* release() noexcept { return std::exchange(p_, nullptr); }
    void reset() noexcept {
        if (T* p = std::exchange(p_, nullptr)) g_object_unref(p);
    }

private:
    explicit GRef(T* p) noexcept : p_(p) {}
    T* p_ = nullptr;
};

/** The destroy notify of data that owns one reference (g_object_set_data_full, g_idle_add_full). */
inline void release_ref(gpointer object) {
    GRef<GObject> gone = GRef<GObject>::take(static_cast<GObject*>(object));
}

} // namespace qvn::gtk
