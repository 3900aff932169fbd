// Owning references to GLib objects: the object is unreferenced once the
// last holder lets go, as a shared_ptr would release it.
#pragma once

#include <glib-object.h>
#include <utility>

namespace dsp_device::usb_testbed {

template <class T>
class GObjectRef {
public:
    GObjectRef() = default;
    // Takes over a reference the caller already holds (a `_new` or a
    // `resolve` result).
    static GObjectRef adopt(T* object) { return GObjectRef(object); }
    // Adds a reference of its own (an object passed to a signal handler).
    static GObjectRef share(T* object) {
        if (object)
            g_object_ref(object);
        return GObjectRef(object);
    }
    GObjectRef(const GObjectRef& other) : object_(other.object_) {
        if (object_)
            g_object_ref(object_);
    }
    GObjectRef(GObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    GObjectRef& operator=(GObjectRef other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~GObjectRef() {
        if (object_)
            g_object_unref(object_);
    }

    [[nodiscard]] T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    explicit GObjectRef(T* object) : object_(object) {}
    T* object_ = nullptr;
};

} // namespace dsp_device::usb_testbed
