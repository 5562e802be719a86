// Native dialogs: GTK's file chooser (through GtkFileChooserNative, so a
// portal is used where the desktop offers one) and message boxes. Each is
// shown without a nested loop; its response answers later on the main loop.

#include "platform/gtk/gtk_platform.hpp"
#include "platform/gtk/host_parts.hpp"

#include <filesystem>

namespace qvn::gtk {
namespace {

using services::DialogBackend;
using services::FileDialogRequest;
using services::FileDialogResult;
using services::MessageRequest;

// "tessary" → "*.[tT][eE][sS][sS][aA][rR][yY]": the filter ignores the case of letters, as users expect.
std::string case_free_pattern(const std::string& ext) {
    if (ext == "*") return "*";
    std::string p = "*.";
    for (char c : ext) {
        const bool lower = c >= 'a' && c <= 'z';
        const bool upper = c >= 'A' && c <= 'Z';
        if (lower || upper) {
            p += '[';
            p += static_cast<char>(lower ? c - 32 : c);
            p += static_cast<char>(lower ? c : c + 32);
            p += ']';
        } else if (c == '*' || c == '?' || c == '[' || c == ']') {
            p += '[';
            p += c;
            p += ']';
        } else {
            p += c;
        }
    }
    return p;
}

struct PickJob {
    std::function<void(FileDialogResult)> done;
};

// A button activated from the keyboard (Return in the file name, say) shows
// itself pressed for a quarter second before it is clicked, and the file
// chooser's Save goes through that twice: half a second between the key and
// the answer. In file choosers the click comes on the next turn of the main
// loop instead (as from GTK's own timer, never inside the key's handling).
void (*gtk_button_activate)(GtkButton*) = nullptr;
constexpr const char* CLICK_PENDING = "qvn-click-pending";

gboolean click_now(gpointer data) {
    GtkButton* button = GTK_BUTTON(data);
    g_object_set_data(G_OBJECT(button), CLICK_PENDING, nullptr);
    if (gtk_widget_get_realized(GTK_WIDGET(button))) gtk_button_clicked(button);
    return G_SOURCE_REMOVE;
}

void activate_at_once_in_file_choosers(GtkButton* button) {
    if (!GTK_IS_FILE_CHOOSER_DIALOG(gtk_widget_get_toplevel(GTK_WIDGET(button)))) {
        gtk_button_activate(button);
        return;
    }
    // One click however often it is activated meanwhile, as GTK's own timer gives.
    if (g_object_get_data(G_OBJECT(button), CLICK_PENDING)) return;
    g_object_set_data(G_OBJECT(button), CLICK_PENDING, button);
    g_idle_add_full(G_PRIORITY_DEFAULT, click_now, GRef<GtkButton>::share(button).release(), release_ref);
}

void speed_up_file_chooser_buttons() {
    if (gtk_button_activate) return;
    // Held for the life of the program: the class must not be finalised under the replaced handler.
    auto* klass = static_cast<GtkButtonClass*>(g_type_class_ref(GTK_TYPE_BUTTON));
    gtk_button_activate = klass->activate;
    if (gtk_button_activate) klass->activate = activate_at_once_in_file_choosers;
}

void on_pick_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<PickJob> job(static_cast<PickJob*>(data));
    FileDialogResult result;
    if (response == GTK_RESPONSE_ACCEPT) {
        GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
        for (GSList* f = files; f; f = f->next) {
            result.paths.emplace_back(static_cast<char*>(f->data));
            g_free(f->data);
        }
        g_slist_free(files);
    }
    gtk_native_dialog_destroy(dialog);
    GRef<GtkNativeDialog>::take(dialog).reset(); // the reference the dialog was made with
    job->done(std::move(result));
}

struct AskJob {
    std::function<void(bool)> done;
};

void on_ask_response(GtkDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<AskJob> job(static_cast<AskJob*>(data));
    gtk_widget_destroy(GTK_WIDGET(dialog));
    job->done(response == GTK_RESPONSE_OK);
}

class GtkDialogs final : public DialogBackend {
public:
    explicit GtkDialogs(GtkPlatform& platform) : platform_(platform) {}

    void pick(const FileDialogRequest& r, std::function<void(FileDialogResult)> done) override {
        speed_up_file_chooser_buttons();
        const bool save = r.mode == FileDialogRequest::Mode::save;
        const GtkFileChooserAction action = save          ? GTK_FILE_CHOOSER_ACTION_SAVE
                                            : r.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                          : GTK_FILE_CHOOSER_ACTION_OPEN;
        const std::string title = !r.title.empty() ? r.title : save ? "Save File" : r.directory ? "Open Folder" : "Open File";
        GtkFileChooserNative* dialog =
            gtk_file_chooser_native_new(title.c_str(), parent(r.parent_window), action, save ? "_Save" : "_Open", "_Cancel");
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
        gtk_file_chooser_set_select_multiple(chooser, !save && r.multiple);
        gtk_file_chooser_set_local_only(chooser, TRUE);
        if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        for (const services::FileFilter& f : r.filters) {
            GtkFileFilter* filter = gtk_file_filter_new();
            gtk_file_filter_set_name(filter, f.name.c_str());
            for (const std::string& e : f.extensions) gtk_file_filter_add_pattern(filter, case_free_pattern(e).c_str());
            gtk_file_chooser_add_filter(chooser, filter); // takes the floating reference
        }
        if (r.default_path) place(chooser, *r.default_path, save);
        g_signal_connect(dialog, "response", G_CALLBACK(on_pick_response), new PickJob{std::move(done)});
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    }

    void ask(const MessageRequest& r, std::function<void(bool)> done) override {
        const GtkMessageType type = r.kind == MessageRequest::Kind::error     ? GTK_MESSAGE_ERROR
                                    : r.kind == MessageRequest::Kind::warning ? GTK_MESSAGE_WARNING
                                    : r.buttons == MessageRequest::Buttons::ok_cancel ? GTK_MESSAGE_QUESTION
                                                                                       : GTK_MESSAGE_INFO;
        GtkWidget* box = gtk_message_dialog_new(parent(r.parent_window), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                                type,
                                                r.buttons == MessageRequest::Buttons::ok_cancel ? GTK_BUTTONS_OK_CANCEL
                                                                                                : GTK_BUTTONS_OK,
                                                "%s", r.message.c_str());
        gtk_window_set_title(GTK_WINDOW(box), r.title.empty() ? "QUORVANE" : r.title.c_str());
        gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
        g_signal_connect(box, "response", G_CALLBACK(on_ask_response), new AskJob{std::move(done)});
        gtk_widget_show(box);
    }

private:
    GtkWindow* parent(const std::string& label) {
        WindowRecord* rec = platform_.find_window(label);
        return rec ? rec->window : nullptr;
    }

    // A folder opens the dialog there; a file path also proposes its name (save) or selects it (open).
    static void place(GtkFileChooser* chooser, const std::string& path, bool save) {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path p(path);
        if (fs::is_directory(p, ec)) {
            gtk_file_chooser_set_current_folder(chooser, p.c_str());
            return;
        }
        if (p.has_parent_path() && fs::is_directory(p.parent_path(), ec))
            gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
        if (save && p.has_filename()) gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
        else if (!save && fs::exists(p, ec)) gtk_file_chooser_select_filename(chooser, p.c_str());
    }

    GtkPlatform& platform_;
};

} // namespace

services::DialogBackendFactory dialog_backend_factory() {
    return [](channel::HostServices& services) -> std::unique_ptr<DialogBackend> {
        return std::make_unique<GtkDialogs>(GtkPlatform::of(services));
    };
}

} // namespace qvn::gtk
