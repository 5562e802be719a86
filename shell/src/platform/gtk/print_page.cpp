// The platform part of print_sheet: on a later turn of the loop the system
// print dialog opens over the labelled window's page, so the page's call is
// answered first and never waits for the dialog. The dialog starts from the
// sheet's page setup; with the test switch the page prints into a PDF file
// instead of asking. A printer gets the pages as a PDF file the web view
// wrote first (print_to_printer.cpp).

#include "platform/gtk/print_parts.hpp"

#include "pdf/paper.hpp"
#include "pdf/printer_job.hpp"

#include <glib/gstdio.h>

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

// The PDF that the web view writes for a printer, in a folder of its own
// that only this user may enter; both go once the job has the file open, or
// with the print that never got that far.
struct PdfForPrinter {
    GtkPrinter* printer;        // referenced
    GtkPrintSettings* settings; // the dialog's, referenced
    GtkPageSetup* setup;        // referenced
    std::string title;
    std::string folder, pdf;

    ~PdfForPrinter() {
        if (!pdf.empty()) g_remove(pdf.c_str());
        if (!folder.empty()) g_rmdir(folder.c_str());
        g_object_unref(setup);
        g_object_unref(settings);
        g_object_unref(printer);
    }
};

// What the print operation's signals need once the job itself is gone.
struct PrintWatch {
    std::shared_ptr<PrintingPage> page;
    std::string pdf_file; // empty without the test switch
    bool failed = false;
    std::unique_ptr<PdfForPrinter> for_printer; // set when the written PDF goes on to a printer
};

void free_watch(gpointer data) { delete static_cast<PrintWatch*>(data); }

// A print that fails after the hand-over reaches the printing page as an
// event, which the page shows as one more failure. Cancelling is no failure.
void on_print_failed(WebKitPrintOperation*, GError* error, gpointer data) {
    auto* w = static_cast<PrintWatch*>(data);
    w->failed = true;
    w->page->tell_failure(error && error->message ? error->message : "unknown error");
}

// The PDF file is whole once the operation finishes without failing: under
// the test switch it is the print; for a printer it now goes to the printer.
void on_print_finished(WebKitPrintOperation*, gpointer data) {
    auto* w = static_cast<PrintWatch*>(data);
    if (!w->pdf_file.empty() && !w->failed) std::fprintf(stderr, "quorvane: print finished: %s\n", w->pdf_file.c_str());
    std::unique_ptr<PdfForPrinter> p = std::move(w->for_printer);
    if (!p || w->failed) return;
    if (!pdf::pdf_file_whole(p->pdf)) w->page->tell_failure("the web view wrote no whole PDF for the printer");
    else send_pdf_to_printer(w->page, p->printer, p->settings, p->setup, p->pdf, p->title);
}

bool view_shown(WebKitWebView* view) {
    return gtk_widget_get_realized(GTK_WIDGET(view)) && GTK_IS_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view)));
}

void tell_not_shown(GtkPlatform* platform, const std::string& label) {
    platform->events().emit(*platform, label, pdf::print_failed_event,
                            {{"message", pdf::print_failed_text("the web view is not shown, so it cannot print")}});
}

// GTK names its file printer in the user's language, and WebKit finds the printer by that name.
const char* file_printer_name() { return g_dgettext("gtk30", "Print to File"); }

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

// A printer's queue gets what the web view writes into a PDF file, made as
// for "Print to File" with the dialog's settings and page setup. Printing to
// the printer itself, the web view hands GTK's job pages that are white in
// landscape: the right number, of the right size, with nothing drawn on them.
void print_for_printer(DialogJob* job, GtkPrinter* printer, GtkPrintSettings* settings, GtkPageSetup* setup) {
    auto* watch = static_cast<PrintWatch*>(g_object_get_data(G_OBJECT(job->op), "qvn-print-watch"));
    GError* error = nullptr;
    gchar* folder = g_dir_make_tmp("quorvane-print-XXXXXX", &error);
    if (!folder) {
        watch->page->tell_failure(std::string("no folder for the printed pages: ") + (error && error->message ? error->message : "unknown error"));
        g_clear_error(&error);
        return;
    }
    const char* title = webkit_web_view_get_title(job->view);
    std::unique_ptr<PdfForPrinter> p(new PdfForPrinter{GTK_PRINTER(g_object_ref(printer)), GTK_PRINT_SETTINGS(g_object_ref(settings)),
                                                        GTK_PAGE_SETUP(g_object_ref(setup)),
                                                        title && *title ? title : g_get_application_name(), folder, ""});
    g_free(folder);
    gchar* pdf = g_build_filename(p->folder.c_str(), "sheet.pdf", nullptr);
    p->pdf = pdf;
    g_free(pdf);
    gchar* uri = g_filename_to_uri(p->pdf.c_str(), nullptr, nullptr);
    GtkPrintSettings* to_file = settings_for_printer_pdf(printer, settings);
    gtk_print_settings_set_printer(to_file, file_printer_name());
    if (uri) gtk_print_settings_set(to_file, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    g_free(uri);
    watch->for_printer = std::move(p);
    print_as_pdf(job->op, to_file, setup);
    g_object_unref(to_file);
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
            GtkPageSetup* setup = gtk_print_unix_dialog_get_page_setup(print_dialog);
            GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(print_dialog);
            // "Print to File" writes the chosen file as it is.
            if (printer && !gtk_printer_is_virtual(printer)) print_for_printer(job, printer, settings, setup);
            else print_as_pdf(job->op, settings, setup);
            g_object_unref(settings);
        }
    }
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

// The dialog WebKit's own would be, without its nested loop: modal to the
// page's window and gone with it, offering what the web view does itself
// (page sets, copies, order, scale) and PDF as the one format. Several pages
// a sheet end the web view's process, so only a printer that puts them on a
// sheet itself offers them.
void open_print_dialog(GtkPlatform* platform, WebKitWebView* view, WebKitPrintOperation* op, const std::string& label) {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GtkWidget* dialog = gtk_print_unix_dialog_new(nullptr, GTK_WINDOW(top));
    auto* print_dialog = GTK_PRINT_UNIX_DIALOG(dialog);
    gtk_print_unix_dialog_set_manual_capabilities(
        print_dialog, static_cast<GtkPrintCapabilities>(GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_REVERSE |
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
        auto* watch = new PrintWatch{std::make_shared<PrintingPage>(*job->platform, job->args.label, job->view),
                                     pdf_file.value_or(std::string()), false, nullptr};
        g_object_set_data_full(G_OBJECT(op), "qvn-print-watch", watch, free_watch);
        g_signal_connect(op, "failed", G_CALLBACK(on_print_failed), watch);
        g_signal_connect(op, "finished", G_CALLBACK(on_print_finished), watch);
        if (pdf_file) {
            GtkPrintSettings* settings = gtk_print_settings_new();
            gtk_print_settings_set_printer(settings, file_printer_name());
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
