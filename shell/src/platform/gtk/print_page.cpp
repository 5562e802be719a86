// The platform part of print_sheet: on a later turn of the loop the system
// print dialog opens over the labelled window's page, so the page's call is
// answered first and never waits for the dialog. The dialog starts from the
// sheet's page setup; with the test switch the page prints into a PDF file
// instead of asking.
//
// The web view prints the sheet in parts, each into a PDF file of its own in
// a folder of the program's: it lays out for paper what its page shows, holds
// every picture of a print decoded and the whole PDF in memory until the
// print's last page. The page shows one part of its sheet at a time to the
// printer, as the event print_part asks it, and answers with print_part how
// many pages of the part before are the sheet's. Once the last part is
// written, the parts become the one PDF, the sheet's photos put in from their
// pack (print_parts.hpp), which goes to the chosen file whole or not at all,
// or to the printer (print_to_printer.cpp).

#include "platform/gtk/print_parts.hpp"

#include "platform/gtk/gobject_ref.hpp"

#include "pdf/assemble.hpp"
#include "pdf/pages.hpp"
#include "pdf/paper.hpp"
#include "pdf/printer_job.hpp"
#include "services/file_ops.hpp"

#include <glib/gstdio.h>

#include <cstdio>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace qvn::gtk {
namespace {

GRef<GtkPageSetup> page_setup_for(const pdf::PaperSetup& p) {
    auto owned = GRef<GtkPageSetup>::take(gtk_page_setup_new());
    GtkPageSetup* setup = owned.get();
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
    return owned;
}

/**
 * The sheet's tiles a part lays out (a section without tiles counts as one):
 * a tile laid out costs the print window about 70 KB, and the web view keeps
 * a part's PDF in memory, about a fifth of a megabyte a page with the photos
 * left out. Each part also costs seconds of its own (its print operation
 * starts, the page lays its tiles out on screen first). At 10,000 fixtures
 * three parts of 3,400 peaked 1.6 GiB above an idle start; parts of 1,700
 * took longer, and parts of 5,100 held 1.9 GiB.
 */
constexpr int kUnitsPerPart = 3400;

struct PrintJob {
    GtkPlatform* platform;
    GRef<WebKitWebView> view;
    pdf::PrintSheetArgs args;
    std::shared_ptr<pdf::PhotoPack> photos;
};

bool view_shown(WebKitWebView* view) {
    return gtk_widget_get_realized(GTK_WIDGET(view)) && GTK_IS_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view)));
}

void tell_not_shown(GtkPlatform* platform, const std::string& label) {
    platform->events().emit(*platform, label, pdf::print_failed_event,
                            {{"message", pdf::print_failed_text("the web view is not shown, so it cannot print")}});
}

// GTK names its file printer in the user's language, and WebKit finds the printer by that name.
const char* file_printer_name() { return g_dgettext("gtk30", "Print to File"); }

std::string error_text(const GError* error) { return error && error->message ? error->message : "unknown error"; }

// What a PDF goes to once it is whole: a file, or a printer's queue.
struct Destination {
    std::string file;            // "Print to File" or the test switch: the file the PDF takes the place of
    bool announce = false;       // the test switch's file: its end is written to stderr
    GRef<GtkPrinter> printer;        // else none
    GRef<GtkPrintSettings> dialog;   // the dialog's settings for the printer's job
    GRef<GtkPageSetup> dialog_setup;
    std::string title;
};

pdf::SheetOrder order_of(GtkPrintSettings* s) {
    pdf::SheetOrder o;
    switch (gtk_print_settings_get_page_set(s)) {
    case GTK_PAGE_SET_EVEN: o.set = pdf::PageSet::even; break;
    case GTK_PAGE_SET_ODD: o.set = pdf::PageSet::odd; break;
    default: o.set = pdf::PageSet::all; break;
    }
    o.reverse = gtk_print_settings_get_reverse(s);
    o.copies = std::max(1, gtk_print_settings_get_n_copies(s));
    o.collate = gtk_print_settings_get_collate(s);
    return o;
}

std::vector<pdf::PageRange> ranges_of(GtkPrintSettings* s) {
    std::vector<pdf::PageRange> out;
    if (gtk_print_settings_get_print_pages(s) != GTK_PRINT_PAGES_RANGES) return out;
    gint n = 0;
    GtkPageRange* ranges = gtk_print_settings_get_page_ranges(s, &n);
    for (gint i = 0; i < n; ++i) out.push_back({ranges[i].start, ranges[i].end});
    g_free(ranges);
    // Ranges asked for that hold no page give no page, as the web view has it.
    if (out.empty()) out.push_back({0, -1});
    return out;
}

/**
 * One print, from its first part to its PDF at the destination. Lives while
 * a part is printed (the operation's data holds it) or the PDF is made (the
 * task holds it); what is left of its folder goes with it.
 */
struct PrintRun : std::enable_shared_from_this<PrintRun> {
    GtkPlatform* platform = nullptr;
    GRef<WebKitWebView> view;
    GRef<GtkPageSetup> setup;     // none: the operation's own
    GRef<GtkPrintSettings> pdf;   // what the PDF holds
    std::shared_ptr<PrintingPage> page;
    std::shared_ptr<pdf::PhotoPack> photos;
    std::unique_ptr<Destination> to;
    std::string folder;
    std::vector<pdf::PageRange> ranges;
    pdf::SheetOrder order;
    /** Several pages a sheet are the web view's to lay out: such a print is one part of the whole sheet with every setting. */
    bool whole = false;
    std::vector<std::string> parts;
    std::vector<int> printed; // each part's pages
    std::vector<int> kept;    // and how many of them are the sheet's, as its page said
    int pages = 0;
    int started = 0;
    int asked = 0; // the part the page was asked for and is not yet answered
    gulong gone_handler = 0;
    std::vector<std::string> leftovers; // files of the folder to remove at the end

    ~PrintRun() {
        if (gone_handler) g_signal_handler_disconnect(view.get(), gone_handler);
        for (const auto& f : parts) g_remove(f.c_str());
        for (const auto& f : leftovers) g_remove(f.c_str());
        if (!folder.empty()) g_rmdir(folder.c_str());
    }

    std::string part_path(int n) const {
        gchar name[32];
        g_snprintf(name, sizeof name, "part-%04d.pdf", n);
        gchar* path = g_build_filename(folder.c_str(), name, nullptr);
        std::string out = path;
        g_free(path);
        return out;
    }
};

using RunRef = std::shared_ptr<PrintRun>;

// Runs whose page has been asked for a part and has not answered, by the
// page's window label. Never destroyed: a run lets go of GTK objects.
std::map<std::string, RunRef>& waiting_runs() {
    static auto* runs = new std::map<std::string, RunRef>;
    return *runs;
}

void stop_waiting(const RunRef& run) {
    auto& runs = waiting_runs();
    const auto it = runs.find(run->page->label());
    if (it != runs.end() && it->second == run) runs.erase(it);
    run->asked = 0;
}

void fail(const RunRef& run, const std::string& description) {
    stop_waiting(run);
    run->page->tell_failure(description);
}

// The page's window went while its print waited for it: the print goes, and its parts with it.
void on_view_gone(GtkWidget* view, gpointer) {
    auto& runs = waiting_runs();
    for (auto it = runs.begin(); it != runs.end();) {
        if (GTK_WIDGET(it->second->view.get()) == view) it = runs.erase(it);
        else ++it;
    }
}

void ask_for_part(const RunRef& run, int part, int pages_before) {
    // The window went meanwhile: nobody waits for this print any more, and its parts go with it.
    if (!view_shown(run->view.get())) return;
    run->asked = part;
    // A print of this window still waiting is one its page gave up: this one takes its place.
    waiting_runs()[run->page->label()] = run;
    if (!run->gone_handler) run->gone_handler = g_signal_connect(run->view.get(), "destroy", G_CALLBACK(on_view_gone), nullptr);
    // Several pages a sheet: one part of the whole sheet (units 0).
    const int units = run->whole ? 0 : run->platform->options().print_part_units.value_or(kUnitsPerPart);
    run->platform->events().emit(*run->platform, run->page->label(), pdf::print_part_event,
                                 {{"part", part}, {"pages", pages_before}, {"units", units}});
}

void next_part(const RunRef& run);
void make_pdf(const RunRef& run);

// What one part's operation needs of its run.
struct PartWatch {
    RunRef run;
    std::string file;
    bool failed = false;
};

void free_part_watch(gpointer data) { delete static_cast<PartWatch*>(data); }

void on_part_failed(WebKitPrintOperation*, GError* error, gpointer data) {
    auto* w = static_cast<PartWatch*>(data);
    w->failed = true;
    fail(w->run, error_text(error));
}

void on_part_finished(WebKitPrintOperation*, gpointer data) {
    auto* w = static_cast<PartWatch*>(data);
    RunRef run = w->run;
    if (w->failed) return;
    // A web process that ended while it wrote leaves a file cut short, or none, and still reports the print finished.
    if (!pdf::pdf_file_whole(w->file)) return fail(run, "the web view wrote no whole PDF");
    int got = 0;
    try {
        got = pdf::pdf_page_count(w->file);
    } catch (const std::exception& e) {
        return fail(run, e.what());
    }
    run->parts.push_back(w->file);
    run->pages += got;
    if (run->platform->options().automation) std::fprintf(stderr, "quorvane: print part %zu: %d pages\n", run->parts.size(), got);
    run->printed.push_back(got);
    ask_for_part(run, static_cast<int>(run->parts.size()) + 1, got);
}

void print_as_pdf(WebKitPrintOperation* op, GtkPrintSettings* settings, GtkPageSetup* setup) {
    // The web view draws its pages only when the settings name the PDF format:
    // without it every page comes out white. GTK's dialog leaves the format
    // out of the settings it returns.
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    webkit_print_operation_set_print_settings(op, settings);
    if (setup) webkit_print_operation_set_page_setup(op, setup);
    webkit_print_operation_print(op);
}

void next_part(const RunRef& run) {
    if (run->whole && run->started > 0) return make_pdf(run);
    // The window went meanwhile: nobody waits for this print any more.
    if (!view_shown(run->view.get())) return;
    const int n = ++run->started;
    auto* watch = new PartWatch{run, run->part_path(n)};
    auto owned = GRef<GtkPrintSettings>::take(gtk_print_settings_copy(run->pdf.get()));
    GtkPrintSettings* s = owned.get();
    gtk_print_settings_set_printer(s, file_printer_name());
    std::string uri_of = watch->file;
    const auto& fail_part = run->platform->options().print_fail_part;
    // Test switch: this part goes into a folder that is not there, and the web view fails to write it.
    if (fail_part && *fail_part == n) {
        gchar* missing = g_build_filename(run->folder.c_str(), "missing", "part.pdf", nullptr);
        uri_of = missing;
        g_free(missing);
    }
    gchar* uri = g_filename_to_uri(uri_of.c_str(), nullptr, nullptr);
    if (uri) gtk_print_settings_set(s, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    g_free(uri);
    if (!run->whole) {
        // Every page of the part: the pages asked for, their order on paper and the copies are the whole PDF's.
        gtk_print_settings_set_print_pages(s, GTK_PRINT_PAGES_ALL);
        gtk_print_settings_set_n_copies(s, 1);
        gtk_print_settings_set_collate(s, FALSE);
        gtk_print_settings_set_reverse(s, FALSE);
        gtk_print_settings_set_page_set(s, GTK_PAGE_SET_ALL);
    }
    auto op = GRef<WebKitPrintOperation>::take(webkit_print_operation_new(run->view.get()));
    g_object_set_data_full(G_OBJECT(op.get()), "qvn-part-watch", watch, free_part_watch);
    g_signal_connect(op.get(), "failed", G_CALLBACK(on_part_failed), watch);
    g_signal_connect(op.get(), "finished", G_CALLBACK(on_part_finished), watch);
    print_as_pdf(op.get(), s, run->setup.get());
}

// The PDF of the parts at its destination; made on a worker thread (qpdf
// copies tens of megabytes of a large sheet), its outcome taken up on the main thread.
void make_pdf(const RunRef& run) {
    pdf::Assembly a;
    a.parts = run->parts;
    if (run->whole) {
        a.sequence = pdf::sheet_sequence(run->pages, {});
    } else {
        a.keep = run->kept;
        const std::vector<int> asked = pdf::pages_asked(run->ranges, std::accumulate(run->kept.begin(), run->kept.end(), 0));
        for (int at : pdf::sheet_sequence(static_cast<int>(asked.size()), run->order)) a.sequence.push_back(asked[static_cast<std::size_t>(at)]);
    }
    a.photos = run->photos.get();
    if (a.sequence.empty()) return fail(run, "none of the pages asked for is in the sheet");
    std::string target;
    if (!run->to->printer) target = run->to->file;
    else {
        gchar* p = g_build_filename(run->folder.c_str(), "sheet.pdf", nullptr);
        target = p;
        g_free(p);
        run->leftovers.push_back(target);
    }
    if (run->platform->options().automation)
        std::fprintf(stderr, "quorvane: print parts: %zu\n", run->parts.size());
    GtkPlatform* platform = run->platform;
    platform->tasks().post([run, a = std::move(a), target, platform]() mutable {
        std::string failure;
        try {
            // The chosen file stays as it was until the PDF is whole.
            services::Replacement out(target, "print into", services::Admit::any());
            pdf::assemble_pdf(a, out.fd());
            out.commit();
        } catch (const std::exception& e) {
            failure = e.what();
        }
        // The run's views and settings are the main thread's: it lets go of them there.
        platform->post_to_main([run = std::move(run), target, failure] {
            if (!failure.empty()) return fail(run, failure);
            const Destination& to = *run->to;
            if (!to.printer) {
                if (to.announce) std::fprintf(stderr, "quorvane: print finished: %s\n", target.c_str());
                return;
            }
            // The queue opens the file as it takes the job; the folder goes with the run.
            send_pdf_to_printer(run->page, to.printer.get(), to.dialog.get(), to.dialog_setup.get(), target, to.title);
        });
    });
}

/** Starts a print of the view's page into the destination, with `pdf` the settings the PDF is made with. */
void start_run(GtkPlatform* platform, WebKitWebView* view, GtkPageSetup* setup, GtkPrintSettings* pdf,
               const std::string& label, std::shared_ptr<pdf::PhotoPack> photos, std::unique_ptr<Destination> to) {
    auto run = std::make_shared<PrintRun>();
    run->platform = platform;
    run->view = GRef<WebKitWebView>::share(view);
    run->setup = GRef<GtkPageSetup>::share(setup);
    run->pdf = GRef<GtkPrintSettings>::take(gtk_print_settings_copy(pdf));
    run->page = std::make_shared<PrintingPage>(*platform, label, view);
    run->photos = std::move(photos);
    run->to = std::move(to);
    GError* error = nullptr;
    gchar* folder = g_dir_make_tmp("quorvane-print-XXXXXX", &error);
    if (!folder) {
        fail(run, "no folder for the printed pages: " + error_text(error));
        g_clear_error(&error);
        return;
    }
    run->folder = folder;
    g_free(folder);
    run->whole = gtk_print_settings_get_number_up(pdf) > 1;
    run->ranges = ranges_of(pdf);
    run->order = order_of(pdf);
    if (platform->options().automation)
        std::fprintf(stderr, "quorvane: print started, %d tiles a part\n", platform->options().print_part_units.value_or(kUnitsPerPart));
    ask_for_part(run, 1, 0);
}

// What the open dialog needs when it is answered; freed with the dialog.
struct DialogJob {
    GtkPlatform* platform;
    GRef<WebKitWebView> view;
    GRef<GtkPageSetup> setup; // the sheet's, or none
    std::string label;
    std::shared_ptr<pdf::PhotoPack> photos;
};

void free_dialog_job(gpointer data, GClosure*) { delete static_cast<DialogJob*>(data); }

// "Print to File" writes the chosen file. A printer's queue gets a PDF file
// made as for "Print to File" with the dialog's settings less what the queue
// does itself: printing to the printer itself, the web view hands GTK's job
// pages that are white in landscape, the right number, of the right size,
// with nothing drawn on them.
void print_chosen(DialogJob* job, GtkPrinter* printer, GtkPrintSettings* settings, GtkPageSetup* setup) {
    auto to = std::make_unique<Destination>();
    const char* uri = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
    const bool to_file = !printer || (gtk_printer_is_virtual(printer) && uri && *uri);
    if (to_file) {
        gchar* path = uri ? g_filename_from_uri(uri, nullptr, nullptr) : nullptr;
        if (!path) {
            PrintingPage(*job->platform, job->label, job->view.get())
                .tell_failure(std::string("the chosen file is no file of this computer: ") + (uri ? uri : "none"));
            return;
        }
        to->file = path;
        g_free(path);
        start_run(job->platform, job->view.get(), setup, settings, job->label, job->photos, std::move(to));
        return;
    }
    const char* title = webkit_web_view_get_title(job->view.get());
    to->printer = GRef<GtkPrinter>::share(printer);
    to->dialog = GRef<GtkPrintSettings>::share(settings);
    to->dialog_setup = GRef<GtkPageSetup>::share(setup);
    to->title = title && *title ? title : g_get_application_name();
    const GRef<GtkPrintSettings> for_pdf = settings_for_printer_pdf(printer, settings);
    start_run(job->platform, job->view.get(), setup, for_pdf.get(), job->label, job->photos, std::move(to));
}

// Print starts the print with the dialog's printer, settings and page setup;
// Cancel, Escape or the close button leave everything as it was.
void on_dialog_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* job = static_cast<DialogJob*>(data);
    if (response == GTK_RESPONSE_OK) {
        auto* print_dialog = GTK_PRINT_UNIX_DIALOG(dialog);
        if (!view_shown(job->view.get())) {
            tell_not_shown(job->platform, job->label);
        } else {
            const auto settings = GRef<GtkPrintSettings>::take(gtk_print_unix_dialog_get_settings(print_dialog));
            GtkPageSetup* setup = gtk_print_unix_dialog_get_page_setup(print_dialog);
            GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(print_dialog);
            print_chosen(job, printer, settings.get(), setup);
        }
    }
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

// The dialog WebKit's own would be, without its nested loop: modal to the
// page's window and gone with it, offering what the print does itself (page
// sets, copies, order, scale) and PDF as the one format. Several pages a
// sheet end the web view's process, so only a printer that puts them on a
// sheet itself offers them.
void open_print_dialog(DialogJob* job) {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(job->view.get()));
    GtkWidget* dialog = gtk_print_unix_dialog_new(nullptr, GTK_WINDOW(top));
    auto* print_dialog = GTK_PRINT_UNIX_DIALOG(dialog);
    gtk_print_unix_dialog_set_manual_capabilities(
        print_dialog, static_cast<GtkPrintCapabilities>(GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_REVERSE |
                                                        GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE |
                                                        GTK_PRINT_CAPABILITY_SCALE | GTK_PRINT_CAPABILITY_GENERATE_PDF));
    // The file printer misbehaves when the dialog starts without settings.
    const auto settings = GRef<GtkPrintSettings>::take(gtk_print_settings_new());
    gtk_print_unix_dialog_set_settings(print_dialog, settings.get());
    if (job->setup) gtk_print_unix_dialog_set_page_setup(print_dialog, job->setup.get());
    gtk_print_unix_dialog_set_embed_page_setup(print_dialog, TRUE);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    g_signal_connect_data(dialog, "response", G_CALLBACK(on_dialog_response), job, free_dialog_job, GConnectFlags(0));
    gtk_window_present(GTK_WINDOW(dialog));
}

gboolean run_print(gpointer data) {
    std::unique_ptr<PrintJob> job(static_cast<PrintJob*>(data));
    const auto& pdf_file = job->platform->options().print_to_pdf;
    if (!view_shown(job->view.get())) {
        // Hidden between the hand-over and this turn of the loop.
        tell_not_shown(job->platform, job->args.label);
    } else {
        GRef<GtkPageSetup> setup;
        if (const auto paper = pdf::paper_setup(job->args)) setup = page_setup_for(*paper);
        if (pdf_file) {
            const auto settings = GRef<GtkPrintSettings>::take(gtk_print_settings_new());
            auto to = std::make_unique<Destination>();
            to->file = *pdf_file;
            to->announce = true;
            start_run(job->platform, job->view.get(), setup.get(), settings.get(), job->args.label, job->photos, std::move(to));
        } else {
            open_print_dialog(new DialogJob{job->platform, job->view, std::move(setup), job->args.label, job->photos});
        }
    }
    return G_SOURCE_REMOVE;
}

} // namespace

pdf::PrintHandOver GtkPlatform::print_part(const pdf::PrintPartArgs& args) {
    using O = pdf::PrintHandOver::Outcome;
    auto& runs = waiting_runs();
    const auto it = runs.find(args.label);
    if (it == runs.end() || it->second->asked != args.part)
        return {O::failed, "no print of this window waits for part " + std::to_string(args.part)};
    RunRef run = it->second;
    stop_waiting(run);
    if (!view_shown(run->view.get())) {
        fail(run, "the web view is not shown, so it cannot print");
        return {O::failed, "the web view is not shown, so it cannot print"};
    }
    if (args.part > 1) {
        // The part before ends where this one starts: at one of its own pages, never past them (none: it
        // is printed again, longer).
        const int printed = run->printed.back();
        if (args.keep > printed) {
            const std::string why = "part " + std::to_string(args.part - 1) + " has " + std::to_string(printed) +
                                    " pages, and its page kept " + std::to_string(args.keep);
            fail(run, why);
            return {O::failed, why};
        }
        run->kept.push_back(args.keep);
    }
    if (args.done) {
        if (run->parts.empty()) {
            fail(run, "the sheet has no page");
            return {O::failed, "the sheet has no page"};
        }
        make_pdf(run);
    } else {
        next_part(run);
    }
    return {O::posted, {}};
}

pdf::PrintHandOver GtkPlatform::print_page(const pdf::PrintSheetArgs& args) {
    WindowRecord* rec = find_window(args.label);
    const bool found = rec && rec->view;
    const pdf::PrintHandOver h = pdf::hand_over_for({found, loop_running_, found && view_shown(WEBKIT_WEB_VIEW(rec->view))});
    if (h.outcome != pdf::PrintHandOver::Outcome::posted) return h;
    // The photos are taken now: the page may let their file go once it is answered.
    std::shared_ptr<pdf::PhotoPack> photos;
    if (args.photos) {
        const auto temporary = options_.access ? options_.access->folders().folder(access::ScopeFolder::temporary) : std::nullopt;
        try {
            photos = std::make_shared<pdf::PhotoPack>(pdf::PhotoPack::open(*args.photos, temporary.value_or("")));
        } catch (const std::exception& e) {
            return {pdf::PrintHandOver::Outcome::failed, e.what()};
        }
    }
    auto* job = new PrintJob{this, GRef<WebKitWebView>::share(WEBKIT_WEB_VIEW(rec->view)), args, std::move(photos)};
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, run_print, job, nullptr);
    return {pdf::PrintHandOver::Outcome::posted, {}};
}

} // namespace qvn::gtk
