// The platform part of print_sheet: on a later turn of the loop the system
// print dialog opens over the labelled window's page, so the page's call is
// answered first and never waits for the dialog. The dialog starts from the
// sheet's page setup; with the test switch the page prints into a PDF file
// instead of asking.

#include "platform/gtk/gtk_platform.hpp"

#include "pdf/paper.hpp"

#include <gtk/gtkunixprint.h>

#include <cstdio>
#include <memory>
#include <string>

namespace qvn::gtk {
namespace {

GtkPageSetup* page_setup_for(const pdf::PaperSetup& p) {
    GtkPageSetup* setup = gtk_page_setup_new();
    GtkPaperSize* paper = p.standard_name ? gtk_paper_size_new(p.standard_name->c_str())
                                          : gtk_paper_size_new_custom("qvn-sheet", "Sheet", p.portrait_width_mm,
                                                                      p.portrait_height_mm, GTK_UNIT_MM);
    gtk_page_setup_set_paper_size(setup, paper);
    gtk_paper_size_free(paper);
    gtk_page_setup_set_orientation(setup, p.landscape ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT);
    gtk_page_setup_set_top_margin(setup, p.top_mm, GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(setup, p.bottom_mm, GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(setup, p.left_mm, GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(setup, p.right_mm, GTK_UNIT_MM);
    return setup;
}

struct PrintJob {
    GtkPlatform* platform;
    WebKitWebView* view; // referenced
    pdf::PrintSheetArgs args;
};

// What the print operation's signals need once the job itself is gone.
struct PrintWatch {
    GtkPlatform* platform;
    std::string label;
    std::string pdf_file; // empty without the test switch
    bool failed = false;
};

void free_watch(gpointer data) { delete static_cast<PrintWatch*>(data); }

// A print that fails after the hand-over reaches the printing page as an
// event, which the page shows as one more failure. Cancelling is no failure.
void on_print_failed(WebKitPrintOperation*, GError* error, gpointer data) {
    auto* w = static_cast<PrintWatch*>(data);
    w->failed = true;
    const std::string message = error && error->message ? error->message : "unknown error";
    std::fprintf(stderr, "quorvane: printing failed: %s\n", message.c_str());
    w->platform->events().emit(*w->platform, w->label, pdf::print_failed_event,
                               {{"message", pdf::print_failed_text(message)}});
}

// Under the test switch: the PDF file is whole once the operation finishes without failing.
void on_print_finished(WebKitPrintOperation*, gpointer data) {
    auto* w = static_cast<PrintWatch*>(data);
    if (!w->pdf_file.empty() && !w->failed) std::fprintf(stderr, "quorvane: print finished: %s\n", w->pdf_file.c_str());
}

bool view_shown(WebKitWebView* view) {
    return gtk_widget_get_realized(GTK_WIDGET(view)) && GTK_IS_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view)));
}

void tell_not_shown(GtkPlatform* platform, const std::string& label) {
    platform->events().emit(*platform, label, pdf::print_failed_event,
                            {{"message", pdf::print_failed_text("the web view is not shown, so it cannot print")}});
}

// The web view renders the pages as a PDF, and draws them only when the
// settings name that format: without it every page comes out white. GTK's
// dialog leaves the format out of the settings it returns (it offers no
// choice when PDF is all the program makes), so it is always set here.
void print_as_pdf(WebKitPrintOperation* op, GtkPrintSettings* settings, GtkPageSetup* setup) {
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    webkit_print_operation_set_print_settings(op, settings);
    if (setup) webkit_print_operation_set_page_setup(op, setup);
    webkit_print_operation_print(op);
}

// What the open dialog needs when it is answered; freed with the dialog.
struct DialogJob {
    GtkPlatform* platform;
    WebKitWebView* view;     // referenced
    WebKitPrintOperation* op; // referenced
    std::string label;
};

void free_dialog_job(gpointer data, GClosure*) {
    auto* job = static_cast<DialogJob*>(data);
    g_object_unref(job->op);
    g_object_unref(job->view);
    delete job;
}

// Print starts the operation with the dialog's printer, settings and page
// setup; Cancel, Escape or the close button leave everything as it was.
void on_dialog_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* job = static_cast<DialogJob*>(data);
    if (response == GTK_RESPONSE_OK) {
        auto* print_dialog = GTK_PRINT_UNIX_DIALOG(dialog);
        if (!view_shown(job->view)) {
            tell_not_shown(job->platform, job->label);
        } else {
            GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(print_dialog);
            print_as_pdf(job->op, settings, gtk_print_unix_dialog_get_page_setup(print_dialog));
            g_object_unref(settings);
        }
    }
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

// The dialog WebKit's own would be, without its nested loop: modal to the
// page's window and gone with it, offering what the web view does itself
// (several pages a sheet, page sets, copies, scale) and PDF as the one format.
void open_print_dialog(GtkPlatform* platform, WebKitWebView* view, WebKitPrintOperation* op, const std::string& label) {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GtkWidget* dialog = gtk_print_unix_dialog_new(nullptr, GTK_WINDOW(top));
    auto* print_dialog = GTK_PRINT_UNIX_DIALOG(dialog);
    gtk_print_unix_dialog_set_manual_capabilities(
        print_dialog, static_cast<GtkPrintCapabilities>(GTK_PRINT_CAPABILITY_NUMBER_UP | GTK_PRINT_CAPABILITY_NUMBER_UP_LAYOUT |
                                                        GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_REVERSE |
                                                        GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE |
                                                        GTK_PRINT_CAPABILITY_SCALE | GTK_PRINT_CAPABILITY_GENERATE_PDF));
    // The file printer misbehaves when the dialog starts without settings.
    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_unix_dialog_set_settings(print_dialog, settings);
    g_object_unref(settings);
    if (GtkPageSetup* setup = webkit_print_operation_get_page_setup(op)) gtk_print_unix_dialog_set_page_setup(print_dialog, setup);
    gtk_print_unix_dialog_set_embed_page_setup(print_dialog, TRUE);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    auto* job = new DialogJob{platform, WEBKIT_WEB_VIEW(g_object_ref(view)), WEBKIT_PRINT_OPERATION(g_object_ref(op)), label};
    g_signal_connect_data(dialog, "response", G_CALLBACK(on_dialog_response), job, free_dialog_job, GConnectFlags(0));
    gtk_window_present(GTK_WINDOW(dialog));
}

gboolean run_print(gpointer data) {
    std::unique_ptr<PrintJob> job(static_cast<PrintJob*>(data));
    const auto& pdf_file = job->platform->options().print_to_pdf;
    if (!view_shown(job->view)) {
        // Hidden between the hand-over and this turn of the loop.
        tell_not_shown(job->platform, job->args.label);
    } else {
        WebKitPrintOperation* op = webkit_print_operation_new(job->view);
        if (const auto paper = pdf::paper_setup(job->args)) {
            GtkPageSetup* setup = page_setup_for(*paper);
            webkit_print_operation_set_page_setup(op, setup);
            g_object_unref(setup);
        }
        auto* watch = new PrintWatch{job->platform, job->args.label, pdf_file.value_or(std::string()), false};
        g_object_set_data_full(G_OBJECT(op), "qvn-print-watch", watch, free_watch);
        g_signal_connect(op, "failed", G_CALLBACK(on_print_failed), watch);
        g_signal_connect(op, "finished", G_CALLBACK(on_print_finished), watch);
        if (pdf_file) {
            GtkPrintSettings* settings = gtk_print_settings_new();
            gtk_print_settings_set_printer(settings, "Print to File");
            gchar* uri = g_filename_to_uri(pdf_file->c_str(), nullptr, nullptr);
            if (uri) gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
            g_free(uri);
            print_as_pdf(op, settings, nullptr);
            g_object_unref(settings);
        } else {
            open_print_dialog(job->platform, job->view, op, job->args.label);
        }
        g_object_unref(op);
    }
    g_object_unref(job->view);
    return G_SOURCE_REMOVE;
}

} // namespace

pdf::PrintHandOver GtkPlatform::print_page(const pdf::PrintSheetArgs& args) {
    WindowRecord* rec = find_window(args.label);
    const bool found = rec && rec->view;
    const pdf::PrintHandOver h = pdf::hand_over_for({found, loop_running_, found && view_shown(WEBKIT_WEB_VIEW(rec->view))});
    if (h.outcome != pdf::PrintHandOver::Outcome::posted) return h;
    auto* job = new PrintJob{this, WEBKIT_WEB_VIEW(g_object_ref(rec->view)), args};
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, run_print, job, nullptr);
    return {pdf::PrintHandOver::Outcome::posted, {}};
}

} // namespace qvn::gtk
