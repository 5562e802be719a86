// A PDF file to a printer: one GtkPrintJob with the file as its source,
// followed until the queue has printed it or the page has been told why not.

#include "platform/gtk/print_parts.hpp"

#include "platform/gtk/gobject_ref.hpp"

#include "pdf/print_sheet.hpp"
#include "pdf/printer_job.hpp"

#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

namespace qvn::gtk {

PrintingPage::PrintingPage(GtkPlatform& platform, std::string label, WebKitWebView* view)
    : platform_(&platform), label_(std::move(label)) {
    g_weak_ref_init(&view_, view);
}

PrintingPage::~PrintingPage() { g_weak_ref_clear(&view_); }

void PrintingPage::tell_failure(const std::string& description) const {
    std::fprintf(stderr, "quorvane: printing failed: %s\n", description.c_str());
    const auto view = GRef<WebKitWebView>::take(static_cast<WebKitWebView*>(g_weak_ref_get(&view_)));
    WindowRecord* rec = platform_->find_window(label_);
    if (view && rec && rec->view == view.get())
        platform_->events().emit(*platform_, label_, pdf::print_failed_event, {{"message", pdf::print_failed_text(description)}});
}

namespace {

// The printer as its queue describes it now, asked anew: the dialog's
// printer objects stopped following their queues when it closed.
struct Lookup {
    std::string name;
    std::optional<pdf::PrinterState> state;
    std::function<void(const std::optional<pdf::PrinterState>&)> then;
};

gboolean lookup_each(GtkPrinter* printer, gpointer data) {
    auto* l = static_cast<Lookup*>(data);
    if (l->name != gtk_printer_get_name(printer)) return FALSE;
    const char* message = gtk_printer_get_state_message(printer);
    l->state = pdf::PrinterState{gtk_printer_is_paused(printer) != FALSE, message ? message : ""};
    return TRUE;
}

// Called once, when the printers are all listed or the one was found.
void lookup_done(gpointer data) {
    std::unique_ptr<Lookup> l(static_cast<Lookup*>(data));
    l->then(l->state);
}

void look_up_printer(const std::string& name, std::function<void(const std::optional<pdf::PrinterState>&)> then) {
    gtk_enumerate_printers(lookup_each, new Lookup{name, std::nullopt, std::move(then)}, lookup_done, FALSE);
}

// One job from its sending to its end; lives with the job.
struct Tracking {
    std::shared_ptr<PrintingPage> page;
    std::string printer;
    pdf::JobWatch watch;
    GRef<GtkPrintJob> keep; // while held, the toolkit keeps asking the queue about the job

    void stop_following() { keep.reset(); }
};

// The job's data holds the tracking; lookups still running hold it too.
using TrackingRef = std::shared_ptr<Tracking>;
void free_tracking(gpointer data) { delete static_cast<TrackingRef*>(data); }

std::optional<pdf::JobState> state_of(GtkPrintStatus status) {
    switch (status) {
    case GTK_PRINT_STATUS_SENDING_DATA: return pdf::JobState::sending;
    case GTK_PRINT_STATUS_PENDING:
    case GTK_PRINT_STATUS_PENDING_ISSUE: return pdf::JobState::pending;
    case GTK_PRINT_STATUS_PRINTING: return pdf::JobState::printing;
    case GTK_PRINT_STATUS_FINISHED: return pdf::JobState::finished;
    case GTK_PRINT_STATUS_FINISHED_ABORTED: return pdf::JobState::aborted;
    default: return std::nullopt;
    }
}

void tell_with_state(const TrackingRef& t, std::string (*text)(const std::string&, const std::string&)) {
    look_up_printer(t->printer, [t, text](const std::optional<pdf::PrinterState>& s) {
        t->page->tell_failure(text(t->printer, s ? s->message : std::string()));
    });
}

void on_job_status(GtkPrintJob* job, gpointer) {
    TrackingRef t = *static_cast<TrackingRef*>(g_object_get_data(G_OBJECT(job), "qvn-tracking"));
    const auto state = state_of(gtk_print_job_get_status(job));
    if (!state) return;
    switch (t->watch.on_state(*state)) {
    case pdf::JobStep::wait: break;
    case pdf::JobStep::check_printer:
        look_up_printer(t->printer, [t](const std::optional<pdf::PrinterState>& s) {
            if (!s || !s->stopped || t->watch.ended()) return;
            // Told once; the job may wait there for days.
            t->watch.end();
            t->page->tell_failure(pdf::printer_stopped_text(t->printer, s->message));
            t->stop_following();
        });
        break;
    case pdf::JobStep::refused: tell_with_state(t, pdf::printer_refused_text); break;
    case pdf::JobStep::aborted: tell_with_state(t, pdf::printer_aborted_text); break;
    case pdf::JobStep::printed: break;
    }
    if (t->watch.ended()) t->stop_following();
}

void on_job_sent(GtkPrintJob* job, gpointer, const GError* error) {
    if (!error) return;
    TrackingRef t = *static_cast<TrackingRef*>(g_object_get_data(G_OBJECT(job), "qvn-tracking"));
    t->watch.end();
    t->page->tell_failure("the printer «" + t->printer + "» was not reached: " + (error->message ? error->message : "unknown error"));
}

// Of the dialog's choices the queue itself makes the copies, collated or
// not, prints the sheets in reverse and picks odd or even sheets, where the
// printer can: the web view's own copies come out one page after another
// even when collated copies were asked for, and its several pages a sheet
// end its process. What only the web view can do it does into the PDF: the
// page ranges and the scale.
struct QueueDoes {
    bool copies, reverse;
};

QueueDoes queue_does(GtkPrinter* printer) {
    const GtkPrintCapabilities caps = gtk_printer_get_capabilities(printer);
    return {(caps & GTK_PRINT_CAPABILITY_COPIES) && (caps & GTK_PRINT_CAPABILITY_COLLATE), (caps & GTK_PRINT_CAPABILITY_REVERSE) != 0};
}

GRef<GtkPrintSettings> settings_for_job(GtkPrinter* printer, GtkPrintSettings* dialog) {
    const QueueDoes does = queue_does(printer);
    auto owned = GRef<GtkPrintSettings>::take(gtk_print_settings_copy(dialog));
    GtkPrintSettings* s = owned.get();
    if (!does.copies) {
        gtk_print_settings_set_n_copies(s, 1);
        gtk_print_settings_set_collate(s, FALSE);
    }
    if (!does.reverse) gtk_print_settings_set_reverse(s, FALSE);
    gtk_print_settings_set_print_pages(s, GTK_PRINT_PAGES_ALL);
    gtk_print_settings_unset(s, GTK_PRINT_SETTINGS_PAGE_RANGES);
    gtk_print_settings_set_scale(s, 100);
    return owned;
}

} // namespace

GRef<GtkPrintSettings> settings_for_printer_pdf(GtkPrinter* printer, GtkPrintSettings* dialog) {
    const QueueDoes does = queue_does(printer);
    auto owned = GRef<GtkPrintSettings>::take(gtk_print_settings_copy(dialog));
    GtkPrintSettings* s = owned.get();
    if (does.copies) {
        gtk_print_settings_set_n_copies(s, 1);
        gtk_print_settings_set_collate(s, FALSE);
    }
    if (does.reverse) gtk_print_settings_set_reverse(s, FALSE);
    gtk_print_settings_set_number_up(s, 1);
    gtk_print_settings_unset(s, GTK_PRINT_SETTINGS_NUMBER_UP_LAYOUT);
    gtk_print_settings_set_page_set(s, GTK_PAGE_SET_ALL);
    return owned;
}

void send_pdf_to_printer(std::shared_ptr<PrintingPage> page, GtkPrinter* printer, GtkPrintSettings* settings,
                         GtkPageSetup* setup, const std::string& pdf, const std::string& title) {
    const std::string name = gtk_printer_get_name(printer);
    auto owned = GRef<GtkPrintJob>::take(gtk_print_job_new(title.c_str(), printer, settings_for_job(printer, settings).get(), setup));
    GtkPrintJob* job = owned.get();
    GError* error = nullptr;
    if (!gtk_print_job_set_source_file(job, pdf.c_str(), &error)) {
        page->tell_failure("the printed pages could not be read back: " + std::string(error && error->message ? error->message : "unknown error"));
        g_clear_error(&error);
        return;
    }
    auto tracking = std::make_shared<Tracking>(Tracking{std::move(page), name, {}, std::move(owned)});
    g_object_set_data_full(G_OBJECT(job), "qvn-tracking", new TrackingRef(tracking), free_tracking);
    gtk_print_job_set_track_print_status(job, TRUE);
    g_signal_connect(job, "status-changed", G_CALLBACK(on_job_status), nullptr);
    gtk_print_job_send(job, on_job_sent, nullptr, nullptr);
}

} // namespace qvn::gtk
