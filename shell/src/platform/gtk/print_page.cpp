// The platform part of print_sheet: on a later turn of the loop the web view
// of the labelled window opens its print dialog over the page, so the page's
// call is answered first and never waits for the dialog. The operation gets
// the sheet's page setup first; with the test switch it prints into a PDF
// file instead of asking.

#include "platform/gtk/gtk_platform.hpp"

#include "pdf/paper.hpp"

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

gboolean run_print(gpointer data) {
    std::unique_ptr<PrintJob> job(static_cast<PrintJob*>(data));
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(job->view));
    const auto& pdf_file = job->platform->options().print_to_pdf;
    if (!view_shown(job->view)) {
        // Hidden between the hand-over and this turn of the loop.
        job->platform->events().emit(*job->platform, job->args.label, pdf::print_failed_event,
                                     {{"message", pdf::print_failed_text("the web view is not shown, so it cannot print")}});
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
            gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
            gchar* uri = g_filename_to_uri(pdf_file->c_str(), nullptr, nullptr);
            if (uri) gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
            g_free(uri);
            webkit_print_operation_set_print_settings(op, settings);
            g_object_unref(settings);
            webkit_print_operation_print(op);
        } else {
            // WebKit's print dialog over the page, modal to its window.
            webkit_print_operation_run_dialog(op, GTK_WINDOW(top));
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
