#include "pdf/printer_job.hpp"

#include <algorithm>
#include <fstream>

namespace qvn::pdf {

JobStep JobWatch::on_state(JobState state) {
    if (ended_) return JobStep::wait;
    switch (state) {
    case JobState::sending: return JobStep::wait;
    case JobState::pending: queued_ = true; return JobStep::check_printer;
    case JobState::printing: queued_ = true; return JobStep::wait;
    case JobState::finished: ended_ = true; return queued_ ? JobStep::printed : JobStep::refused;
    case JobState::aborted: ended_ = true; return queued_ ? JobStep::aborted : JobStep::refused;
    }
    return JobStep::wait;
}

bool pdf_file_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    const std::streamoff tail = std::min<std::streamoff>(size, 1024);
    if (tail < 5) return false;
    std::string end(static_cast<std::size_t>(tail), '\0');
    in.seekg(size - tail);
    if (!in.read(end.data(), tail)) return false;
    return end.find("%%EOF") != std::string::npos;
}

namespace {

std::string with_message(std::string text, const std::string& message) {
    return message.empty() ? text : text + " (" + message + ")";
}

} // namespace

std::string printer_refused_text(const std::string& printer, const std::string& message) {
    return with_message("the printer «" + printer + "» did not take the job", message);
}

std::string printer_aborted_text(const std::string& printer, const std::string& message) {
    return with_message("the printer «" + printer + "» ended the job unprinted", message);
}

std::string printer_stopped_text(const std::string& printer, const std::string& message) {
    return with_message("the printer «" + printer + "» is stopped: the job waits in its queue until it is started again", message);
}

} // namespace qvn::pdf
