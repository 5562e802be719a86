#pragma once
// A print to a printer goes as a PDF file, one job in the printer's queue.
// What the printing page hears of that job as the queue answers: nothing
// while it goes well, one failure when the queue took no job, ended it
// unprinted, or holds it behind a stopped printer.

#include <string>

namespace qvn::pdf {

/** The states the toolkit reports of a job sent to a printer's queue. */
enum class JobState { sending, pending, printing, finished, aborted };

/** What follows a state of the job. */
enum class JobStep {
    wait,          // nothing to tell
    check_printer, // the queue holds the job: the page hears of it if the printer is stopped
    refused,       // the queue took no job
    aborted,       // the queue ended the job unprinted
    printed,       // the job left the queue printed
};

/**
 * Reads the states of one job in the order they come. A job that reaches
 * its end without having been in the queue was not taken: the toolkit
 * reports such a job (a queue not accepting jobs answers it with no job)
 * as finished.
 */
class JobWatch {
public:
    JobStep on_state(JobState state);
    /** A failure was told by the sending itself: what follows is not told again. */
    void end() { ended_ = true; }
    bool ended() const { return ended_; }

private:
    bool queued_ = false;
    bool ended_ = false;
};

/** A printer as the queue describes it now. */
struct PrinterState {
    bool stopped = false;
    std::string message; // the queue's own words on its state, may be empty
};

/**
 * Whether the file ends as a whole PDF does, with its end mark in its last
 * kilobyte: a web process that ended while it wrote leaves a file cut short,
 * or none, and still reports the print finished.
 */
bool pdf_file_whole(const std::string& path);

/** The failure's description for the page (print_failed_text puts it after its own words). */
std::string printer_refused_text(const std::string& printer, const std::string& message);
std::string printer_aborted_text(const std::string& printer, const std::string& message);
std::string printer_stopped_text(const std::string& printer, const std::string& message);

} // namespace qvn::pdf
