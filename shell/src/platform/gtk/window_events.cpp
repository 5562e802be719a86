// Host events of one window and its web view:
//   close_requested  while a page listens, closing only reports (the page closes with window_destroy);
//   window_resized   the content size, window_moved the outer position, physical pixels, on change;
//   file_drag        files dragged in from outside: enter / over / drop / leave, absolute paths,
//                    drops admitted to the file commands before the page hears of them.
// Every drag from outside is the shell's: one that carries no files is refused
// and the page hears nothing of it. Left to WebKit, a dropped address or text
// makes it load that address in place of the page. A drag that starts inside
// the program stays WebKit's.

#include "platform/gtk/gtk_platform.hpp"

#include "services/event_registry.hpp"

#include <cmath>

namespace qvn::gtk {
namespace {

namespace ev = services::host_event;

struct WindowWatch {
    GtkPlatform* platform;
    std::string label;
    WebKitWebView* view;
    GtkWindow* window;
    // Last sizes and positions told, so only changes are sent.
    bool have_size = false, have_position = false;
    double width = 0, height = 0, x = 0, y = 0;
    // The drag in progress.
    bool dragging = false;   // an outside drag is over the view
    bool files = true;       // it carries files (false once its data showed none)
    bool dropping = false;   // its drop waits for the data
    bool asked_enter = false;
    int outstanding = 0;     // data requests of ours not answered yet
    guint pending_leave = 0;
    int refs = 0;            // signal connections holding the watch
    double drag_x = 0, drag_y = 0;
};

double scale_of(WindowWatch* w) {
    const int s = gtk_widget_get_scale_factor(GTK_WIDGET(w->window));
    return s > 0 ? s : 1;
}

void emit(WindowWatch* w, std::string_view event, const nlohmann::json& payload) {
    w->platform->events().emit(*w->platform, w->label, event, payload);
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* w = static_cast<WindowWatch*>(data);
    if (!w->platform->events().listened(w->label, ev::close_requested)) return FALSE; // closes as usual
    emit(w, ev::close_requested, nullptr);
    return TRUE;
}

gboolean on_configure(GtkWidget*, GdkEventConfigure* e, gpointer data) {
    auto* w = static_cast<WindowWatch*>(data);
    const double s = scale_of(w);
    const double width = e->width * s, height = e->height * s;
    if (!w->have_size || width != w->width || height != w->height) {
        w->have_size = true;
        w->width = width;
        w->height = height;
        emit(w, ev::window_resized, {{"width", width}, {"height", height}});
    }
    double x = e->x * s, y = e->y * s;
    if (GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w->window))) {
        GdkRectangle r{};
        gdk_window_get_frame_extents(g, &r);
        x = r.x * s;
        y = r.y * s;
    }
    if (!w->have_position || x != w->x || y != w->y) {
        w->have_position = true;
        w->x = x;
        w->y = y;
        emit(w, ev::window_moved, {{"x", x}, {"y", y}});
    }
    return FALSE; // GTK's own handling goes on
}

// A new page in the view: the old page's listeners are gone with it.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* w = static_cast<WindowWatch*>(data);
    if (event == WEBKIT_LOAD_COMMITTED) w->platform->events().forget(w->label);
}

// A page that crashed listens no more: the window must close again as usual.
void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    auto* w = static_cast<WindowWatch*>(data);
    w->platform->events().forget(w->label);
}

// --- file drops ---

GdkAtom uri_list_atom() { return gdk_atom_intern_static_string("text/uri-list"); }

bool outside_drag(GdkDragContext* ctx) { return gtk_drag_get_source_widget(ctx) == nullptr; }

bool offers_uri_list(GdkDragContext* ctx) {
    for (GList* t = gdk_drag_context_list_targets(ctx); t; t = t->next)
        if (GDK_POINTER_TO_ATOM(t->data) == uri_list_atom()) return true;
    return false;
}

nlohmann::json position(WindowWatch* w, double x, double y) {
    const double s = scale_of(w);
    return {{"x", x * s}, {"y", y * s}};
}

void cancel_pending_leave(WindowWatch* w) {
    if (w->pending_leave) g_source_remove(w->pending_leave);
    w->pending_leave = 0;
}

void end_drag(WindowWatch* w) {
    cancel_pending_leave(w);
    w->dragging = w->dropping = w->asked_enter = false;
    w->files = true;
}

void ask_data(WindowWatch* w, GtkWidget* widget, GdkDragContext* ctx, guint time) {
    ++w->outstanding;
    gtk_drag_get_data(widget, ctx, uri_list_atom(), time);
}

gboolean on_drag_motion(GtkWidget* widget, GdkDragContext* ctx, gint x, gint y, guint time, gpointer data) {
    auto* w = static_cast<WindowWatch*>(data);
    if (!w->dragging && !outside_drag(ctx)) return FALSE;
    cancel_pending_leave(w);
    w->drag_x = x;
    w->drag_y = y;
    if (!w->dragging) {
        w->dragging = true;
        w->files = offers_uri_list(ctx);
        if (w->files) {
            // Enter carries the paths: ask for them, and tell the page when they come.
            w->asked_enter = true;
            ask_data(w, widget, ctx, time);
        }
    } else if (w->files && !w->asked_enter) {
        // Until enter's paths arrive the page hears nothing; enter then carries the latest position.
        emit(w, ev::file_drag, {{"type", "over"}, {"position", position(w, x, y)}});
    }
    // No files, nothing to drop: the pointer says so.
    gdk_drag_status(ctx, w->files ? GDK_ACTION_COPY : GdkDragAction(0), time);
    return TRUE;
}

gboolean send_leave(gpointer data) {
    auto* w = static_cast<WindowWatch*>(data);
    w->pending_leave = 0;
    if (w->dragging && !w->dropping) {
        // A drag that left before its enter was told, or that carries no files, ends unheard.
        const bool told = w->files && !w->asked_enter;
        end_drag(w);
        if (told) emit(w, ev::file_drag, {{"type", "leave"}});
    }
    return G_SOURCE_REMOVE;
}

void on_drag_leave(GtkWidget* widget, GdkDragContext*, guint, gpointer data) {
    auto* w = static_cast<WindowWatch*>(data);
    if (!w->dragging) return;
    g_signal_stop_emission_by_name(widget, "drag-leave");
    // GTK sends a leave just before a drop too: wait a turn to see which it is.
    cancel_pending_leave(w);
    w->pending_leave = g_idle_add(send_leave, w);
}

gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* ctx, gint x, gint y, guint time, gpointer data) {
    auto* w = static_cast<WindowWatch*>(data);
    if (!w->dragging && !outside_drag(ctx)) return FALSE;
    cancel_pending_leave(w);
    if (!(w->dragging ? w->files : offers_uri_list(ctx))) {
        // Refused here, so WebKit never sees it (it would load a dropped address).
        end_drag(w);
        gtk_drag_finish(ctx, FALSE, FALSE, time);
        return TRUE;
    }
    w->dragging = true;
    w->dropping = true;
    w->drag_x = x;
    w->drag_y = y;
    ask_data(w, widget, ctx, time);
    return TRUE;
}

std::vector<std::string> dropped_paths(GtkSelectionData* sel) {
    std::vector<std::string> out;
    gchar** uris = sel ? gtk_selection_data_get_uris(sel) : nullptr;
    for (gchar** u = uris; u && *u; ++u) {
        if (gchar* path = g_filename_from_uri(*u, nullptr, nullptr)) {
            out.emplace_back(path);
            g_free(path);
        }
    }
    g_strfreev(uris);
    return out;
}

void on_drag_data_received(GtkWidget* widget, GdkDragContext* ctx, gint, gint, GtkSelectionData* sel, guint,
                           guint time, gpointer data) {
    auto* w = static_cast<WindowWatch*>(data);
    if (w->outstanding == 0) return; // WebKit's own drag
    --w->outstanding;
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    if (!w->dragging) return; // an answer to a drag that is over
    const std::vector<std::string> paths = dropped_paths(sel);
    const nlohmann::json pos = position(w, w->drag_x, w->drag_y);
    if (w->dropping) {
        const bool ok = !paths.empty();
        // Readable before the page hears of them.
        if (ok && w->platform->options().access) w->platform->options().access->admit_dropped(paths);
        gtk_drag_finish(ctx, ok, FALSE, time);
        const bool told = w->files && !w->asked_enter;
        end_drag(w);
        // The page always hears enter before drop, even when the drop outran enter's answer.
        if (ok && !told) emit(w, ev::file_drag, {{"type", "enter"}, {"paths", paths}, {"position", pos}});
        if (ok) emit(w, ev::file_drag, {{"type", "drop"}, {"paths", paths}, {"position", pos}});
        else if (told) emit(w, ev::file_drag, {{"type", "leave"}});
        return;
    }
    if (w->asked_enter) {
        w->asked_enter = false;
        // A list of addresses that are no files (a link, say) is no file drag: the page hears nothing.
        if (paths.empty()) w->files = false;
        else emit(w, ev::file_drag, {{"type", "enter"}, {"paths", paths}, {"position", pos}});
    }
}

void release_watch(gpointer data, GClosure*) {
    auto* w = static_cast<WindowWatch*>(data);
    if (--w->refs > 0) return;
    cancel_pending_leave(w);
    delete w;
}

template <class F>
void connect(gpointer instance, const char* signal, F handler, WindowWatch* w) {
    ++w->refs;
    g_signal_connect_data(instance, signal, G_CALLBACK(handler), w, release_watch, GConnectFlags(0));
}

} // namespace

void attach_window_events(GtkPlatform& platform, WindowRecord& record, bool takes_file_drops) {
    auto* w = new WindowWatch{&platform, record.label, record.view, record.window};
    // The watch lives until the last of these handlers is gone.
    connect(record.window, "delete-event", on_delete, w);
    connect(record.window, "configure-event", on_configure, w);
    connect(record.view, "load-changed", on_load_changed, w);
    connect(record.view, "web-process-terminated", on_web_process_terminated, w);
    // Without these, files dropped from outside stay WebKit's own.
    if (!takes_file_drops) return;
    connect(record.view, "drag-motion", on_drag_motion, w);
    connect(record.view, "drag-leave", on_drag_leave, w);
    connect(record.view, "drag-drop", on_drag_drop, w);
    connect(record.view, "drag-data-received", on_drag_data_received, w);
}

} // namespace qvn::gtk
