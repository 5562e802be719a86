#include "pdf/print_sheet.hpp"

#include "channel/args.hpp"

namespace qvn::pdf {

std::string window_not_found_text(const std::string& label) { return "окно «" + label + "» не найдено"; }
std::string print_failed_text(const std::string& error) { return "печать отказала: " + error; }

PrintHandOver hand_over_for(const PrintTarget& t) {
    using O = PrintHandOver::Outcome;
    if (!t.found) return {O::no_window, {}};
    if (!t.loop_running) return {O::failed, "the message loop has ended"};
    // A view that is not realised drops the request silently; say so rather than answer success.
    if (!t.shown) return {O::failed, "the web view is not shown, so it cannot print"};
    return {O::posted, {}};
}

namespace {

void answer(const channel::Reply& reply, const std::string& label, const PrintHandOver& h) {
    switch (h.outcome) {
    case PrintHandOver::Outcome::posted: reply.resolve(nullptr); break;
    case PrintHandOver::Outcome::no_window: reply.reject(window_not_found_text(label)); break;
    case PrintHandOver::Outcome::failed: reply.reject(print_failed_text(h.error)); break;
    }
}

void run_print_part(channel::Request r, channel::HostServices& services, const PrintPart& print_part) {
    using namespace channel;
    PrintPartArgs a;
    const bool ok = with_arguments(r, [&] {
        a.label = arg_string(r, "label");
        const double part = arg_number(r, "part");
        const double keep = arg_number(r, "keep");
        // Whole numbers in range only: a part is counted from 1, and keeps no more pages than a PDF holds.
        if (!(part >= 1 && part <= 1e6 && part == static_cast<int>(part)))
            throw ArgumentError(argument_error_text(r.command, "part", "a whole number from 1"));
        if (!(keep >= 0 && keep <= 1e7 && keep == static_cast<int>(keep)))
            throw ArgumentError(argument_error_text(r.command, "keep", "a whole number from 0"));
        a.part = static_cast<int>(part);
        a.keep = static_cast<int>(keep);
        if (r.args.contains("done")) a.done = arg_bool(r, "done");
    });
    if (!ok) return;
    services.post_to_main([reply = r.reply, a, print_part] {
        answer(reply, a.label, print_part ? print_part(a) : PrintHandOver{PrintHandOver::Outcome::failed, "no printing"});
    });
}

} // namespace

void run_print_sheet(channel::Request r, channel::HostServices& services, const PrintPage& print_page, const PrintPart& print_part) {
    using namespace channel;
    if (r.command == "print_part") return run_print_part(std::move(r), services, print_part);
    PrintSheetArgs a;
    const bool ok = with_arguments(r, [&] {
        a.label = arg_string(r, "label");
        a.width_mm = arg_number(r, "widthMm");
        a.height_mm = arg_number(r, "heightMm");
        a.margin_mm = arg_number(r, "marginMm");
        if (r.args.is_object() && r.args.contains("photos")) a.photos = arg_string(r, "photos");
    });
    if (!ok) return;
    services.post_to_main([reply = r.reply, a, print_page] {
        answer(reply, a.label, print_page ? print_page(a) : PrintHandOver{PrintHandOver::Outcome::failed, "no printing"});
    });
}

} // namespace qvn::pdf
