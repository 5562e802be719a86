#include "platform/gtk/gtk_platform.hpp"

#include "config/folders.hpp"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace qvn::gtk {
namespace {

// The loop's turn for the main queue; the source holds the queue only weakly, so a source that
// outlives the platform finds nothing to run.
gboolean run_main_work(gpointer data) {
    if (auto queue = static_cast<std::weak_ptr<MainQueue>*>(data)->lock()) queue->run_pending();
    return G_SOURCE_REMOVE;
}

void wake_main(const std::weak_ptr<MainQueue>& queue) {
    g_idle_add_full(G_PRIORITY_DEFAULT, run_main_work, new std::weak_ptr<MainQueue>(queue),
                    [](gpointer d) { delete static_cast<std::weak_ptr<MainQueue>*>(d); });
}

// Page text for a log line: printable ASCII only, bounded.
std::string printable(std::string_view s) {
    std::string out;
    for (char c : s.substr(0, 160)) out.push_back(c >= 0x20 && c < 0x7F ? c : '?');
    if (s.size() > 160) out += "...";
    return out;
}

// Deny by default: a view goes only where the shell sends it (NavigationGate
// says why), and no page opens a new window by itself: links the user opens
// go to the system through the link family.
gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        const char* current = webkit_web_view_get_uri(view);
        WindowRecord* rec = static_cast<GtkPlatform*>(data)->find_by_view(view);
        const auto verdict = rec && uri ? rec->navigation.decide(uri, current ? current : "")
                                        : app::NavigationGate::Verdict::refused;
        if (verdict != app::NavigationGate::Verdict::refused && channel::is_own_page(uri)) return FALSE; // use
        std::fprintf(stderr, "quorvane: window %s does not navigate to %s\n", rec ? rec->label.c_str() : "?",
                     printable(uri ? uri : "").c_str());
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        webkit_policy_decision_ignore(decision);
        return TRUE;
    default:
        return FALSE;
    }
}

// The load the shell started stands: the gate closes again.
void on_page_committed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    if (WindowRecord* rec = static_cast<GtkPlatform*>(data)->find_by_view(view)) rec->navigation.committed();
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// The web process died (the out-of-memory killer, a crash): the view would show its last
// frame forever. Its page starts again, told why, so it can offer what the autosave kept.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
    std::fprintf(stderr, "quorvane: the web process ended (%s); the page starts again\n",
                 reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit"
                 : reason == WEBKIT_WEB_PROCESS_CRASHED             ? "crashed"
                                                                    : "ended");
    // A page that dies again at once would be started over and over: a few times a minute at most.
    struct Restarts {
        gint64 since = 0;
        int count = 0;
    };
    auto* r = static_cast<Restarts*>(g_object_get_data(G_OBJECT(view), "qvn-restarts"));
    if (!r) {
        r = new Restarts;
        g_object_set_data_full(G_OBJECT(view), "qvn-restarts", r, [](gpointer p) { delete static_cast<Restarts*>(p); });
    }
    const gint64 now = g_get_monotonic_time();
    if (now - r->since > 60 * G_USEC_PER_SEC) *r = Restarts{now, 0};
    if (++r->count > 3) {
        std::fprintf(stderr, "quorvane: the page stopped again; it is not started a fourth time this minute\n");
        return;
    }
    std::string uri = webkit_web_view_get_uri(view) ? webkit_web_view_get_uri(view) : "";
    if (!channel::is_own_page(uri)) uri = "qvn://app/index.html";
    uri = uri.substr(0, uri.find('#'));
    if (uri.find("stopped=1") == std::string::npos) uri += (uri.find('?') == std::string::npos ? "?" : "&") + std::string("stopped=1");
    auto* platform = static_cast<GtkPlatform*>(data);
    if (WindowRecord* rec = platform->find_by_view(view)) platform->load_page(*rec, uri);
}

// The page (or the automation driver) closed the view: its window goes with it.
void on_view_close(WebKitWebView* view, gpointer) {
    if (GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view)); top && gtk_widget_is_toplevel(top))
        gtk_widget_destroy(top);
}

struct DestroyBinding {
    GtkPlatform* platform;
    WindowRecord* record;
};

void destroy_binding_free(gpointer data, GClosure*) { delete static_cast<DestroyBinding*>(data); }

GRef<GdkPixbuf> icon_pixbuf(const config::WindowIcon& icon) {
    GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
    auto p = GRef<GdkPixbuf>::take(gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, config::WindowIcon::kSize,
                                                             config::WindowIcon::kSize, config::WindowIcon::kSize * 4));
    g_bytes_unref(bytes);
    return p;
}

std::string css_colour(const config::Rgba& c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "rgba(%u,%u,%u,%.4f)", c.r, c.g, c.b, c.a / 255.0);
    return buf;
}

} // namespace

void GtkPlatform::on_window_destroy(GtkWidget*, gpointer data) {
    auto* b = static_cast<DestroyBinding*>(data);
    b->platform->window_destroyed(b->record);
}

GtkPlatform::GtkPlatform(app::Shell& shell, PlatformOptions options)
    : shell_(shell), options_(options), main_thread_(std::this_thread::get_id()) {
    main_ = std::make_shared<MainQueue>(wake_main);
    if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("cannot open the display");
    g_set_prgname("quorvane-desktop");
    g_set_application_name("QUORVANE");
    // Dialogs the shell opens (file choosers, print) carry the icon too.
    gtk_window_set_default_icon(icon_pixbuf(shell.context().default_window_icon).get());

    const std::string id(shell.context().configuration.identity.identifier);
    // The web view's own data (local storage with the interface preferences)
    // lies in the application data folder, where cache cleaners leave it; a
    // store that an earlier version kept in the cache folder is moved once.
    GRef<WebKitWebsiteDataManager> data;
    auto base = config::webview_data_folder(id);
    auto local = config::local_data_folder(id);
    if (base && local) {
        if (auto old = config::old_webview_data_folder(id);
            old && config::move_webview_data(*old, *base) == config::DataMove::failed)
            g_warning("could not move the web view's data from %s to %s", old->c_str(), base->c_str());
        const std::string dir = base->string();
        const std::string cache = (*local / "webkit-cache").string();
        data = GRef<WebKitWebsiteDataManager>::take(webkit_website_data_manager_new(
            "base-data-directory", dir.c_str(), "base-cache-directory", cache.c_str(), nullptr));
    } else {
        data = GRef<WebKitWebsiteDataManager>::take(webkit_website_data_manager_new(nullptr));
    }
    context_ = GRef<WebKitWebContext>::take(webkit_web_context_new_with_website_data_manager(data.get()));
    page_extension_ = use_page_extension(context_.get());

    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, "qvn");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "qvn");
    register_app_scheme(*this, context_.get());
    if (options_.automation) enable_automation(*this, context_.get());

    // Before any web view is made: a view that sees the switch later hands the new look
    // to its web process while the page loads, which costs more than the switch.
    for (const auto& w : shell.context().configuration.windows)
        if (w.theme == config::Theme::dark)
            g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
}

GtkPlatform::~GtkPlatform() {
    // The runners end first, while everything their tasks reach is still here: a task stuck in the
    // kernel is left behind with only what it owns.
    asset_tasks_.stop();
    tasks_.stop();
    // Then nothing more runs on the main thread's queue: what is posted there uses the platform.
    main_->close();
    windows_.clear();
    context_.reset();
}

GtkPlatform& GtkPlatform::of(channel::HostServices& services) {
    return dynamic_cast<GtkPlatform&>(services);
}

void GtkPlatform::post_to_main(std::function<void()> work) { (void)main_->post(std::move(work)); }

bool GtkPlatform::emit_to_page(const std::string& webview_label, std::uint64_t handler_id, const std::string& event,
                               std::uint64_t event_id, const nlohmann::json& payload) {
    std::string script = channel::emit_script(handler_id, event, event_id, payload);
    auto deliver = [this, webview_label, script = std::move(script)] {
        WindowRecord* r = find_window(webview_label);
        if (!r || !r->view) return false;
        webkit_web_view_evaluate_javascript(r->view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
        return true;
    };
    if (on_main_thread()) return deliver();
    post_to_main([deliver] { deliver(); });
    return true;
}

void GtkPlatform::add_core_families(channel::FamilyList& families) {
    // The shell's own families that need windows and web views, after the registered four.
    add_platform_families(*this, families);
}

WindowRecord* GtkPlatform::find_window(const std::string& label) {
    const auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
}

WindowRecord* GtkPlatform::find_by_view(WebKitWebView* view) {
    for (auto& [label, r] : windows_)
        if (r->view == view) return r.get();
    return nullptr;
}

namespace {

// Tests see how much of a window a change repainted: without compositing the
// view draws exactly the areas its web process painted again.
gboolean report_repaint(GtkWidget*, cairo_t* cr, gpointer label) {
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
    std::string areas;
    if (list->status == CAIRO_STATUS_SUCCESS) {
        for (int i = 0; i < list->num_rectangles; ++i) {
            const cairo_rectangle_t& r = list->rectangles[i];
            char area[96];
            std::snprintf(area, sizeof area, " %.0fx%.0f@%.0f,%.0f", r.width, r.height, r.x, r.y);
            areas += area;
        }
    }
    cairo_rectangle_list_destroy(list);
    std::fprintf(stderr, "quorvane: repaint %s%s\n", static_cast<const std::string*>(label)->c_str(), areas.c_str());
    return FALSE;
}

// With no GPU render node, WebKit's composited path draws every frame through
// a software GL and an animation or a scroll costs three to four frames each;
// drawing without compositing keeps such machines (virtual desktops, remote
// sessions, the test display) at the display's own rate.
bool has_gpu_render_node() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}

}  // namespace

WindowRecord& GtkPlatform::open_window(const config::WindowDefinition& def) {
    if (windows_.count(def.label)) throw std::runtime_error("a window labelled " + def.label + " exists already");
    auto rec = std::make_unique<WindowRecord>();
    rec->label = def.label;

    rec->content = GRef<WebKitUserContentManager>::take(webkit_user_content_manager_new());
    const char* allow[] = {"qvn://app/*", nullptr};
    for (const std::string& text : shell_.page_scripts(def.label)) {
        WebKitUserScript* s = webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
        webkit_user_content_manager_add_script(rec->content.get(), s);
        webkit_user_script_unref(s);
    }

    const auto settings = GRef<WebKitSettings>::take(webkit_settings_new());
    webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings.get(), FALSE);
    static const bool gpu = has_gpu_render_node();
    if (!gpu) webkit_settings_set_hardware_acceleration_policy(settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

    // Autofill: WebKitGTK fills no forms of its own (that is the browser's
    // work), so the configured "on" has nothing to switch. The secure origin
    // form does not apply either: the page lives on the own scheme, whose one
    // origin, qvn://app, never changes between versions, so local storage stays.
    rec->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "user-content-manager",
                                             rec->content.get(), "settings", settings.get(), "is-controlled-by-automation",
                                             options_.automation ? TRUE : FALSE, "is-ephemeral",
                                             def.private_mode ? TRUE : FALSE, nullptr));
    if (options_.report_repaints)
        g_signal_connect_data(rec->view, "draw", G_CALLBACK(report_repaint), new std::string(rec->label),
                              +[](gpointer label, GClosure*) { delete static_cast<std::string*>(label); }, G_CONNECT_DEFAULT);
    if (!def.zoom_hotkeys) {
        // WebKitGTK binds no zoom keys itself and Ctrl+wheel reaches the page,
        // which zooms its own way; should anything still change the view's
        // zoom, it goes back to 1.
        g_signal_connect(rec->view, "notify::zoom-level", G_CALLBACK(+[](WebKitWebView* v, GParamSpec*, gpointer) {
                             if (webkit_web_view_get_zoom_level(v) != 1.0) webkit_web_view_set_zoom_level(v, 1.0);
                         }),
                         nullptr);
    }
    attach_message_channel(*this, *rec);
    g_signal_connect(rec->view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(rec->view, "load-changed", G_CALLBACK(on_page_committed), this);
    g_signal_connect(rec->view, "create", G_CALLBACK(on_create), nullptr);
    g_signal_connect(rec->view, "close", G_CALLBACK(on_view_close), nullptr);
    g_signal_connect(rec->view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);

    GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    rec->window = GTK_WINDOW(win);
    gtk_window_set_title(rec->window, def.title.c_str());
    gtk_window_set_default_size(rec->window, static_cast<int>(def.width), static_cast<int>(def.height));
    if (def.min_width || def.min_height || def.max_width || def.max_height) {
        GdkGeometry g{};
        int mask = 0;
        if (def.min_width || def.min_height) {
            g.min_width = static_cast<int>(def.min_width.value_or(0));
            g.min_height = static_cast<int>(def.min_height.value_or(0));
            mask |= GDK_HINT_MIN_SIZE;
        }
        if (def.max_width || def.max_height) {
            g.max_width = static_cast<int>(def.max_width.value_or(G_MAXSHORT));
            g.max_height = static_cast<int>(def.max_height.value_or(G_MAXSHORT));
            mask |= GDK_HINT_MAX_SIZE;
        }
        gtk_window_set_geometry_hints(rec->window, nullptr, &g, static_cast<GdkWindowHints>(mask));
    }
    gtk_window_set_resizable(rec->window, def.resizable);
    gtk_window_set_decorated(rec->window, def.decorations);
    gtk_window_set_deletable(rec->window, def.closable);
    gtk_window_set_keep_above(rec->window, def.always_on_top);
    gtk_window_set_keep_below(rec->window, def.always_on_bottom);
    gtk_window_set_skip_taskbar_hint(rec->window, def.skip_taskbar);
    gtk_window_set_accept_focus(rec->window, def.focusable);
    gtk_window_set_focus_on_map(rec->window, def.focus);
    if (def.centred) gtk_window_set_position(rec->window, GTK_WIN_POS_CENTER);
    // Shadow: the window manager (or GTK, for a frame of its own) draws it by
    // default. Screen capture: X11 and Wayland have no way to refuse it, which
    // is what the unprotected window wants anyway.
    if (def.transparent) {
        if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(win))) gtk_widget_set_visual(win, rgba);
        gtk_widget_set_app_paintable(win, TRUE);
    }
    if (!def.maximizable || !def.minimizable) {
        // GTK has no per-window switch; the frame's functions are the window
        // manager hints that say which keys the title bar offers.
        const int functions = GDK_FUNC_ALL | (def.maximizable ? 0 : GDK_FUNC_MAXIMIZE) |
                              (def.minimizable ? 0 : GDK_FUNC_MINIMIZE);
        g_signal_connect(win, "realize", G_CALLBACK(+[](GtkWidget* w, gpointer f) {
                             gdk_window_set_functions(gtk_widget_get_window(w),
                                                      static_cast<GdkWMFunction>(GPOINTER_TO_INT(f)));
                         }),
                         GINT_TO_POINTER(functions));
    }
    gtk_window_set_icon(rec->window, icon_pixbuf(shell_.context().default_window_icon).get());

    if (def.background) {
        const config::Rgba& c = *def.background;
        const GdkRGBA rgba{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
        webkit_web_view_set_background_color(rec->view, &rgba);
        const auto css = GRef<GtkCssProvider>::take(gtk_css_provider_new());
        const std::string rule = "window { background-color: " + css_colour(c) + "; }";
        gtk_css_provider_load_from_data(css.get(), rule.c_str(), -1, nullptr);
        gtk_style_context_add_provider(gtk_widget_get_style_context(win), GTK_STYLE_PROVIDER(css.get()),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }

    gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(rec->view));
    WindowRecord* raw = rec.get();
    g_signal_connect_data(win, "destroy", G_CALLBACK(on_window_destroy), new DestroyBinding{this, raw},
                          destroy_binding_free, GConnectFlags(0));
    windows_.emplace(def.label, std::move(rec));
    attach_window_events(*this, *raw, def.shell_takes_file_drops);
    attach_context_menu(*this, *raw);

    const std::string uri = "qvn://app/" + def.page;
    // The first window's page is decoded while its web process starts.
    if (windows_.size() == 1) prepare_first_page(*this, uri);
    load_page(*raw, uri);
    if (def.maximized) gtk_window_maximize(raw->window);
    if (def.fullscreen) gtk_window_fullscreen(raw->window);
    if (def.visible) gtk_widget_show_all(win);
    return *raw;
}

void GtkPlatform::load_page(WindowRecord& record, const std::string& uri) {
    // The gate compares addresses as WebKit writes them (its URL parser's form).
    const auto request = GRef<WebKitURIRequest>::take(webkit_uri_request_new(uri.c_str()));
    record.navigation.expect(webkit_uri_request_get_uri(request.get()));
    webkit_web_view_load_uri(record.view, uri.c_str());
}

void GtkPlatform::window_destroyed(WindowRecord* record) {
    const auto it = windows_.find(record->label);
    if (it == windows_.end() || it->second.get() != record) return;
    events_->forget(record->label);
    windows_.erase(it);
    // Nothing keeps the process alive once its last window is gone.
    if (windows_.empty() && loop_running_) gtk_main_quit();
}

void GtkPlatform::create_start_windows() {
    for (const auto& def : shell_.context().configuration.windows) {
        if (!def.create_at_start) continue;
        try {
            open_window(def);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Failed to setup app: %s\n", e.what());
            std::exit(101);
        }
    }
}

int GtkPlatform::run() {
    // The configured windows are created on the loop's first turn.
    g_idle_add_full(
        G_PRIORITY_HIGH,
        +[](gpointer self) -> gboolean {
            static_cast<GtkPlatform*>(self)->create_start_windows();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
    quit_loop_on_signals();
    loop_running_ = true;
    gtk_main();
    loop_running_ = false;
    return 0;
}

app::PlatformFactory platform_factory(PlatformOptions options) {
    return [options](app::Shell& shell) -> std::unique_ptr<app::Platform> {
        return std::make_unique<GtkPlatform>(shell, options);
    };
}

} // namespace qvn::gtk
