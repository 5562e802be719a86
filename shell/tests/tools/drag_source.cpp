// qvn_drag_source FILE…: a small window (titled "qvn-drag-source") from
// which the given files can be dragged, as a file manager offers them
// (text/uri-list). The end-to-end tests drag from it with xdotool to drop
// real files on the program's window.
//
// qvn_drag_source --offer TYPE TEXT: the drag offers TEXT under the one
// target TYPE, as a browser or an editor offers a link or a selection:
// text/uri-list (TEXT as one address), _NETSCAPE_URL and text/x-moz-url
// (address and title; the latter in UTF-16), text/plain or text/html.
//
// It prints "drag-begin" on standard output when a drag starts, and
// "drag-end dropped" or "drag-end refused" when it ends, so a test knows when
// the drag is under way and when the target has answered.

#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> uris;
std::string offered_type;
std::string offered_text;

void on_drag_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
    if (offered_type.empty() || offered_type == "text/uri-list") {
        std::vector<gchar*> list;
        for (auto& u : uris) list.push_back(u.data());
        list.push_back(nullptr);
        gtk_selection_data_set_uris(data, list.data());
        return;
    }
    const GdkAtom target = gdk_atom_intern(offered_type.c_str(), FALSE);
    if (offered_type == "text/x-moz-url") {
        // UTF-16: the address, a line feed, the title.
        const std::string text = offered_text + "\n" + offered_text;
        glong n = 0;
        gunichar2* wide = g_utf8_to_utf16(text.c_str(), -1, nullptr, &n, nullptr);
        gtk_selection_data_set(data, target, 16, reinterpret_cast<const guchar*>(wide), static_cast<gint>(n * 2));
        g_free(wide);
        return;
    }
    const std::string text = offered_type == "_NETSCAPE_URL" ? offered_text + "\n" + offered_text : offered_text;
    gtk_selection_data_set(data, target, 8, reinterpret_cast<const guchar*>(text.data()), static_cast<gint>(text.size()));
}

bool failed = false;

// Also when the target never let the pointer drop (it answered "no action").
gboolean on_drag_failed(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer) {
    failed = true;
    return FALSE;
}

void on_drag_end(GtkWidget*, GdkDragContext* ctx, gpointer) {
    std::printf("drag-end %s\n", !failed && gdk_drag_drop_succeeded(ctx) ? "dropped" : "refused");
    std::fflush(stdout);
    failed = false;
}

void say(const char* what) {
    std::printf("%s\n", what);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc == 4 && std::strcmp(argv[1], "--offer") == 0) {
        offered_type = argv[2];
        offered_text = argv[3];
        uris.emplace_back(offered_text);
    } else {
        for (int i = 1; i < argc; ++i) {
            gchar* uri = g_filename_to_uri(argv[i], nullptr, nullptr);
            if (uri) uris.emplace_back(uri);
            g_free(uri);
        }
    }
    GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(win), "qvn-drag-source");
    gtk_window_set_default_size(GTK_WINDOW(win), 160, 160);
    gtk_window_move(GTK_WINDOW(win), 0, 0);
    GtkWidget* box = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(box), gtk_label_new("drag me"));
    gtk_container_add(GTK_CONTAINER(win), box);
    const std::string type = offered_type.empty() ? "text/uri-list" : offered_type;
    GtkTargetEntry target{const_cast<gchar*>(type.c_str()), 0, 0};
    // A link offers what a browser's does; files what a file manager's do.
    const auto actions = offered_type.empty() ? GDK_ACTION_COPY : GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK);
    gtk_drag_source_set(box, GDK_BUTTON1_MASK, &target, 1, actions);
    g_signal_connect(box, "drag-data-get", G_CALLBACK(on_drag_data_get), nullptr);
    g_signal_connect(box, "drag-failed", G_CALLBACK(on_drag_failed), nullptr);
    g_signal_connect(box, "drag-end", G_CALLBACK(on_drag_end), nullptr);
    g_signal_connect(box, "drag-begin", G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gpointer) { say("drag-begin"); }), nullptr);
    g_signal_connect(win, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(win);
    gtk_main();
    return 0;
}
