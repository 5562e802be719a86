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

void run_print_sheet(channel::Request r, channel::HostServices& services, const PrintPage& print_page) {
    using namespace channel;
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
        const std::string& label = a.label;
        const PrintHandOver h = print_page ? print_page(a) : PrintHandOver{PrintHandOver::Outcome::failed, "no printing"};
        switch (h.outcome) {
        case PrintHandOver::Outcome::posted: reply.resolve(nullptr); break;
        case PrintHandOver::Outcome::no_window: reply.reject(window_not_found_text(label)); break;
        case PrintHandOver::Outcome::failed: reply.reject(print_failed_text(h.error)); break;
        }
    });
}

} // namespace qvn::pdf
