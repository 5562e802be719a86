#pragma once
// What run_app takes from the platform for the host families: the user's
// folders, the system's handler for addresses and the native dialogs.

#include "access/folders.hpp"
#include "channel/reply.hpp"
#include "channel/request.hpp"
#include "services/dialog_family.hpp"

#include <optional>
#include <string>

namespace qvn::gtk {

class GtkPlatform;

/**
 * Home, the temporary folder (g_get_tmp_dir), Desktop, Documents and
 * Downloads (g_get_user_special_dir; a kind the system does not report stays
 * empty) and the data home. Needs no display.
 */
access::FolderSet system_folders();

/** Hands the address to the system's default handler; the failure text, or none. Any thread. */
std::optional<std::string> launch_default_handler(const std::string& url);

/** Answers with the clipboard's picture (PNG, JPEG or WebP bytes), or no bytes when it holds none. Main thread. */
void read_clipboard_image(channel::Reply reply);

/** Answers view_picture with the rectangle of the caller's view as it stands on screen. Main thread. */
void answer_view_picture(GtkPlatform& platform, channel::Request request);

/** GTK's open and save dialogs and message boxes, non-blocking, over the platform's windows. */
services::DialogBackendFactory dialog_backend_factory();

} // namespace qvn::gtk
