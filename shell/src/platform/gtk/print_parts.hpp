#pragma once
// The parts of print_sheet after the dialog: the page a print belongs to,
// and a PDF file sent to a printer as one job (print_to_printer.cpp). The
// web view prints the pages into PDF parts, which become the one PDF
// (print_page.cpp, pdf/assemble.hpp).

#include "platform/gtk/gobject_ref.hpp"
#include "platform/gtk/gtk_platform.hpp"

#include <gtk/gtkunixprint.h>

#include <memory>
#include <string>

namespace qvn::gtk {

/**
 * The page that asked to print. A failure goes to it as the print_failed
 * event while its web view still shows it; a later print window of the same
 * label is another page and hears nothing of this print.
 */
class PrintingPage {
public:
    PrintingPage(GtkPlatform& platform, std::string label, WebKitWebView* view);
    ~PrintingPage();
    PrintingPage(const PrintingPage&) = delete;
    PrintingPage& operator=(const PrintingPage&) = delete;

    /** Logs the failure and tells the page "печать отказала: <description>". */
    void tell_failure(const std::string& description) const;
    GtkPlatform& platform() const { return *platform_; }
    const std::string& label() const { return label_; }

private:
    GtkPlatform* platform_;
    std::string label_;
    mutable GWeakRef view_;
};

/** The settings the web view writes the PDF for a printer with: the dialog's, less what the printer's queue does itself. */
GRef<GtkPrintSettings> settings_for_printer_pdf(GtkPrinter* printer, GtkPrintSettings* dialog);

/**
 * Sends the PDF, written with settings_for_printer_pdf, to the printer as one
 * job with the dialog's settings and page setup: the job asks the queue for
 * what the PDF does not hold already. The file is open once this returns,
 * and may go. The page hears of a job the queue refuses, ends unprinted or
 * holds behind a stopped printer.
 */
void send_pdf_to_printer(std::shared_ptr<PrintingPage> page, GtkPrinter* printer, GtkPrintSettings* settings,
                         GtkPageSetup* setup, const std::string& pdf, const std::string& title);

} // namespace qvn::gtk
