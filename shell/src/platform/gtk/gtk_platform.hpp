#pragma once
// The GTK 3 + WebKitGTK half of the shell: the only code that includes GTK
// or WebKit headers. Windows and web views live on the main thread; other
// threads reach them only through post_to_main.

#include "app/navigation_gate.hpp"
#include "app/shell.hpp"
#include "core/main_queue.hpp"
#include "platform/gtk/gobject_ref.hpp"
#include "pdf/print_sheet.hpp"
#include "services/event_registry.hpp"
#include "services/host_access.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qvn::gtk {

struct PlatformOptions {
    /** --automation: the web context allows automation and the main view is built controlled by it. */
    bool automation = false;
    /** The access layer shared with the host families: drops are admitted through it. */
    std::shared_ptr<services::HostAccess> access;
    /**
     * Test switch ($QVN_TEST_PRINT_TO_PDF): print_sheet prints the page into
     * this PDF file instead of opening the print dialog.
     */
    std::optional<std::string> print_to_pdf;
    /** Test switches ($QVN_TEST_PRINT_PART_UNITS, $QVN_TEST_PRINT_FAIL_PART): the sheet's tiles a part, and a part (from 1) that fails. */
    std::optional<int> print_part_units;
    std::optional<int> print_fail_part;
    /**
     * Test switch ($QVN_TEST_REPAINTS): each draw of a window's view prints
     * "quorvane: repaint <label> WxH@X,Y …", the areas the web view repainted.
     */
    bool report_repaints = false;
};

/** A reference on a reply of the JSON channel (a boxed type, not a GObject). */
struct ScriptReplyUnref {
    void operator()(WebKitScriptMessageReply* r) const { webkit_script_message_reply_unref(r); }
};
using ScriptReplyRef = std::unique_ptr<WebKitScriptMessageReply, ScriptReplyUnref>;

/** One window of the program with its web view. */
struct WindowRecord {
    std::string label;
    GtkWindow* window = nullptr;  // the toolkit's: destroyed with its widgets
    WebKitWebView* view = nullptr; // inside the window
    GRef<WebKitUserContentManager> content;
    /**
     * Replies to requests with a wrong key: held, never answered, released
     * with the view. At most kMaxHeld of each: beyond, the oldest is let go
     * unanswered.
     */
    std::deque<ScriptReplyRef> held_replies;
    std::deque<GRef<WebKitURISchemeRequest>> held_requests;
    static constexpr std::size_t kMaxHeld = 256;
    /** What the view may load: only what the shell loads (load_page). */
    app::NavigationGate navigation;
};

class GtkPlatform final : public app::Platform {
public:
    GtkPlatform(app::Shell& shell, PlatformOptions options);
    ~GtkPlatform() override;

    // HostServices
    const config::ApplicationContext& context() const override { return shell_.context(); }
    TaskRunner& tasks() override { return tasks_; }
    /** Threads for serving the page's files alone: file work cannot take them. */
    TaskRunner& asset_tasks() { return asset_tasks_; }
    /** Whether the web processes load the program's page extension (raw bytes then never take the scheme). */
    bool page_extension_loaded() const { return page_extension_; }
    void post_to_main(std::function<void()> work) override;
    /**
     * The main thread's queue, for work posted from other threads that may
     * outlive the platform (a reply sink, a page's staged body): closed as the
     * platform goes, so what is posted to it runs only while the platform is
     * there. What crosses to it from another thread carries no GObject
     * reference that the crossing would let go off the main thread.
     */
    const std::shared_ptr<MainQueue>& main_queue() const { return main_; }
    bool on_main_thread() const override { return std::this_thread::get_id() == main_thread_; }
    bool emit_to_page(const std::string& webview_label, std::uint64_t handler_id, const std::string& event,
                      std::uint64_t event_id, const nlohmann::json& payload) override;

    // Platform
    void add_core_families(channel::FamilyList& families) override;
    int run() override;

    /**
     * Creates a window with its web view on the page of `def` (main thread).
     * Throws std::runtime_error when the label is taken. The page address is
     * "qvn://app/" + def.page.
     */
    WindowRecord& open_window(const config::WindowDefinition& def);

    /** Loads `uri` into the window's view: the one way a view's page changes. */
    void load_page(WindowRecord& record, const std::string& uri);

    /** Main thread only. Null when no window has that label. */
    WindowRecord* find_window(const std::string& label);
    WindowRecord* find_by_view(WebKitWebView* view);
    const std::map<std::string, std::unique_ptr<WindowRecord>>& windows() const { return windows_; }

    /** The print request of print_sheet (main thread). */
    pdf::PrintHandOver print_page(const pdf::PrintSheetArgs& args);
    /** The page's answer for the next part of its print (print_part; main thread). */
    pdf::PrintHandOver print_part(const pdf::PrintPartArgs& args);

    /** The pages' host-event listeners. */
    services::EventRegistry& events() { return *events_; }
    std::shared_ptr<services::EventRegistry> event_registry() const { return events_; }
    const PlatformOptions& options() const { return options_; }

    app::Shell& shell() { return shell_; }
    WebKitWebContext* web_context() { return context_.get(); }

    /** The platform behind the services a family or own command receives. */
    static GtkPlatform& of(channel::HostServices& services);

private:
    void create_start_windows();
    void window_destroyed(WindowRecord* record);
    static void on_window_destroy(GtkWidget* widget, gpointer data);

    app::Shell& shell_;
    PlatformOptions options_;
    std::thread::id main_thread_;
    std::shared_ptr<MainQueue> main_;
    TaskRunner tasks_;
    TaskRunner asset_tasks_{2};
    bool page_extension_ = false;
    GRef<WebKitWebContext> context_;
    std::map<std::string, std::unique_ptr<WindowRecord>> windows_;
    std::shared_ptr<services::EventRegistry> events_ = std::make_shared<services::EventRegistry>();
    bool loop_running_ = false;
};

/** The platform factory that run_app hands to the builder. */
app::PlatformFactory platform_factory(PlatformOptions options);

// Parts of the platform, one file each.
void register_app_scheme(GtkPlatform& platform, WebKitWebContext* context);
/** Decodes the page at `uri` and the files it names ahead of their requests (scheme_handler.cpp). */
void prepare_first_page(GtkPlatform& platform, const std::string& uri);
void attach_message_channel(GtkPlatform& platform, WindowRecord& record);
void enable_automation(GtkPlatform& platform, WebKitWebContext* context);
/** Close requests, size and position changes, file drops and page loads of one window (window_events.cpp). */
void attach_window_events(GtkPlatform& platform, WindowRecord& record, bool takes_file_drops);
/** The view's right-click menu: text edits in a text field, nothing elsewhere (context_menu.cpp). */
void attach_context_menu(GtkPlatform& platform, WindowRecord& record);
/** The families of the platform: window, webview, event, path (core_families.cpp). */
void add_platform_families(GtkPlatform& platform, channel::FamilyList& families);
/** Lets the web processes load the program's page extension (page_extension_host.cpp); false when it is not there. */
bool use_page_extension(WebKitWebContext* context);
/** SIGTERM and SIGINT end the message loop, so the families' exit steps run (exit_signals.cpp). */
void quit_loop_on_signals();

} // namespace qvn::gtk
