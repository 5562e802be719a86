#include "own/own_commands.hpp"

#include "channel/args.hpp"
#include "own/startup_file.hpp"

namespace qvn::own {

OwnCommands::OwnCommands(std::vector<std::string> process_args, PrintSheetTask print_sheet, ClipboardImageTask clipboard_image,
                         ViewPictureTask view_picture)
    : args_(std::move(process_args)), print_sheet_(std::move(print_sheet)), clipboard_image_(std::move(clipboard_image)),
      view_picture_(std::move(view_picture)) {}

bool OwnCommands::dispatch(channel::Request& r, channel::HostServices& services) const {
    using namespace channel;
    if (r.command == "get_startup_file") {
        const auto file = startup_file(args_);
        r.reply.resolve(file ? nlohmann::json(*file) : nlohmann::json(nullptr));
        return true;
    }
    if (r.command == "bookmark_create") {
        if (with_arguments(r, [&] { (void)arg_string(r, "path"); })) r.reply.resolve(nullptr);
        return true;
    }
    if (r.command == "bookmark_open") {
        if (with_arguments(r, [&] { (void)arg_string(r, "bookmark"); })) r.reply.reject(std::string(kBookmarksOnlyOnMac));
        return true;
    }
    if (r.command == "print_sheet" || r.command == "print_part") {
        // Handed over unread: the task reads the arguments and answers.
        if (!print_sheet_) {
            r.reply.reject("печать отказала: printing is not available");
            return true;
        }
        services.tasks().post([task = print_sheet_, req = r, &services]() mutable { task(std::move(req), services); });
        return true;
    }
    if (r.command == "clipboard_image") {
        if (!clipboard_image_) {
            r.reply.resolve_bytes({});
            return true;
        }
        services.post_to_main([task = clipboard_image_, reply = r.reply] { task(reply); });
        return true;
    }
    if (r.command == "view_picture") {
        if (!with_arguments(r, [&] {
                for (const char* key : {"x", "y", "width", "height"}) (void)arg_number(r, key);
            }))
            return true;
        if (!view_picture_) {
            r.reply.reject("no picture of the view here");
            return true;
        }
        services.post_to_main([task = view_picture_, req = r, &services]() mutable { task(std::move(req), services); });
        return true;
    }
    return false;
}

} // namespace qvn::own
