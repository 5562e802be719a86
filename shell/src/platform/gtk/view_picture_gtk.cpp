// view_picture: the caller's view drawn as it stands into a picture of one
// rectangle. The view draws what it last painted, so the picture is the
// screen's own pixels and costs the web process nothing.
#include "platform/gtk/gtk_platform.hpp"
#include "platform/gtk/host_parts.hpp"

#include "channel/args.hpp"
#include "own/view_picture.hpp"

#include <cairo.h>

#include <memory>

namespace qvn::gtk {

namespace {

struct SurfaceFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextFree {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

} // namespace

void answer_view_picture(GtkPlatform& platform, channel::Request r) {
    WindowRecord* record = platform.find_window(r.caller.window_label);
    if (!record || !record->view || !gtk_widget_get_realized(GTK_WIDGET(record->view))) {
        r.reply.reject("the view is not shown");
        return;
    }
    GtkWidget* widget = GTK_WIDGET(record->view);
    const int scale = gtk_widget_get_scale_factor(widget);
    std::string why;
    const auto rect = own::picture_rect(channel::arg_number(r, "x"), channel::arg_number(r, "y"), channel::arg_number(r, "width"),
                                        channel::arg_number(r, "height"), webkit_web_view_get_zoom_level(record->view),
                                        scale, gtk_widget_get_allocated_width(widget),
                                        gtk_widget_get_allocated_height(widget), why);
    if (!rect) {
        r.reply.reject(why);
        return;
    }
    std::unique_ptr<cairo_surface_t, SurfaceFree> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, rect->width, rect->height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        r.reply.reject("no memory for the picture");
        return;
    }
    cairo_surface_set_device_scale(surface.get(), scale, scale);
    {
        std::unique_ptr<cairo_t, ContextFree> cr(cairo_create(surface.get()));
        cairo_translate(cr.get(), -rect->x, -rect->y);
        gtk_widget_draw(widget, cr.get());
    }
    cairo_surface_flush(surface.get());
    r.reply.resolve_bytes(own::rgba_picture(cairo_image_surface_get_data(surface.get()), cairo_image_surface_get_stride(surface.get()),
                                            rect->width, rect->height));
}

} // namespace qvn::gtk
