#pragma once
// The program's own commands, dispatched by invoke_handler.

#include "channel/host_services.hpp"
#include "channel/request.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qvn::own {

inline constexpr std::string_view kBookmarksOnlyOnMac = "закладки нужны только на macOS";

/** The body of print_sheet and print_part: runs on a worker thread of the task runner with the whole call. */
using PrintSheetTask = std::function<void(channel::Request, channel::HostServices&)>;

/**
 * The body of clipboard_image: runs on the main thread and answers the reply
 * with the clipboard's encoded picture, or no bytes when it holds none. The
 * web view hands a paste no picture, so the page asks for it here.
 */
using ClipboardImageTask = std::function<void(channel::Reply)>;

/**
 * The body of view_picture: runs on the main thread with the whole call, its
 * rectangle's four numbers read, and answers with the picture of the caller's
 * view (view_picture.hpp).
 */
using ViewPictureTask = std::function<void(channel::Request, channel::HostServices&)>;

class OwnCommands {
public:
    /** `process_args`: the program's own path first, as captured before the toolkit saw them. */
    OwnCommands(std::vector<std::string> process_args, PrintSheetTask print_sheet, ClipboardImageTask clipboard_image = {},
                ViewPictureTask view_picture = {});

    /** invoke_handler: true for the seven names (whatever they then answer), false for any other. */
    bool dispatch(channel::Request& request, channel::HostServices& services) const;

    const std::vector<std::string>& process_args() const { return args_; }

private:
    std::vector<std::string> args_;
    PrintSheetTask print_sheet_;
    ClipboardImageTask clipboard_image_;
    ViewPictureTask view_picture_;
};

} // namespace qvn::own
