// The application's own scheme "qvn": pages and their files from the asset
// table, and the raw-bytes command channel under qvn://app/__ipc/.

#include "platform/gtk/gtk_platform.hpp"

#include "assets/serve.hpp"
#include "channel/command_script.hpp"

#include <libsoup/soup.h>

#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <variant>

namespace qvn::gtk {
namespace {

void finish(WebKitURISchemeRequest* request, int status, const std::vector<std::pair<std::string, std::string>>& headers,
            Bytes body) {
    const gsize size = body.size();
    auto* heap = new Bytes(std::move(body));
    GBytes* data = g_bytes_new_with_free_func(heap->data(), size, [](gpointer p) { delete static_cast<Bytes*>(p); }, heap);
    const auto stream = GRef<GInputStream>::take(g_memory_input_stream_new_from_bytes(data));
    g_bytes_unref(data);
    const auto response =
        GRef<WebKitURISchemeResponse>::take(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
    SoupMessageHeaders* h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : headers) {
        if (name == "Content-Type") webkit_uri_scheme_response_set_content_type(response.get(), value.c_str());
        soup_message_headers_append(h, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), h); // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

Bytes text_bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Answers of the raw-bytes channel. Called from any thread, also after the platform is gone (a task
// stuck in the kernel that returns): WebKit is only touched in work on the main queue, which runs only
// while the platform is there. The request travels there as a plain reference, taken into an owning
// type on the main thread: one that never gets there is never released off it.
class RawSink final : public channel::ReplySink {
public:
    RawSink(GtkPlatform& p, WebKitURISchemeRequest* r)
        : main_(p.main_queue()), platform_(&p), request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(r))) {}
    ~RawSink() override {
        if (request_) main_->post([r = take()] { const auto gone = GRef<WebKitURISchemeRequest>::take(r); });
    }
    void value(std::string json_text) override { send(200, "application/json", text_bytes(json_text)); }
    void bytes(Bytes body) override { send(200, "application/octet-stream", std::move(body)); }
    void error(std::string text) override { send(400, "text/plain; charset=utf-8", text_bytes(text)); }
    void hold() override {
        GtkPlatform* p = platform_;
        main_->post([p, r = take()] {
            auto request = GRef<WebKitURISchemeRequest>::take(r);
            WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request.get());
            WindowRecord* rec = view ? p->find_by_view(view) : nullptr;
            if (!rec) return; // its page is gone
            rec->held_requests.push_back(std::move(request));
            if (rec->held_requests.size() > WindowRecord::kMaxHeld) rec->held_requests.pop_front();
        });
    }

private:
    WebKitURISchemeRequest* take() { return std::exchange(request_, nullptr); }
    void send(int status, const char* type, Bytes body) {
        std::string content_type = type;
        main_->post([r = take(), status, content_type, body = std::move(body)]() mutable {
            const auto request = GRef<WebKitURISchemeRequest>::take(r);
            finish(request.get(), status,
                   {{"Content-Type", content_type},
                    {"Access-Control-Allow-Origin", std::string(channel::kOwnOrigin)},
                    {"Cache-Control", "no-store"}},
                   std::move(body));
        });
    }

    std::shared_ptr<MainQueue> main_;
    GtkPlatform* platform_; // used only in work on the main queue
    WebKitURISchemeRequest* request_; // a reference of ours, until it is sent to the main thread
};

std::optional<std::string> header(SoupMessageHeaders* h, std::string_view name) {
    if (!h) return std::nullopt;
    const char* v = soup_message_headers_get_one(h, std::string(name).c_str());
    if (!v) return std::nullopt;
    return std::string(v);
}

// Only the command script's own bodies come here (after the key passed): raw
// bytes. WebKit cannot give a Blob or File body as a stream (it dies in the
// attempt); the script never sends one, and a body that cannot be read whole
// is the call's error, never a shorter body.
std::variant<Bytes, std::string> read_body(WebKitURISchemeRequest* request) {
    Bytes body;
    const auto in = GRef<GInputStream>::take(webkit_uri_scheme_request_get_http_body(request));
    if (!in) return body;
    std::uint8_t chunk[65536];
    std::optional<std::string> failure;
    for (;;) {
        gsize n = 0;
        GError* error = nullptr;
        if (!g_input_stream_read_all(in.get(), chunk, sizeof chunk, &n, nullptr, &error)) {
            failure = std::string("the body cannot be read: ") + (error && error->message ? error->message : "failed");
            g_clear_error(&error);
            break;
        }
        body.insert(body.end(), chunk, chunk + n);
        if (n < sizeof chunk) break;
    }
    if (failure) return *failure;
    return body;
}

void handle_raw(GtkPlatform& platform, WebKitURISchemeRequest* request, std::string_view path) {
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    channel::Caller caller;
    if (view) {
        if (WindowRecord* rec = platform.find_by_view(view)) caller.window_label = caller.webview_label = rec->label;
        if (const char* uri = webkit_web_view_get_uri(view)) caller.page_url = uri;
    }
    SoupMessageHeaders* h = webkit_uri_scheme_request_get_http_headers(request);
    const std::string encoded(path.substr(channel::kRawChannelPath.size()));
    // With the page extension loaded the command script never takes this road: it stays closed.
    const bool closed = platform.page_extension_loaded();
    platform.shell().router().on_raw_fetching(
        encoded, header(h, channel::kKeyHeader), header(h, channel::kArgsHeader),
        channel::BodySource([request, closed]() -> std::variant<Bytes, std::string> {
            if (closed) return std::string("the raw channel of the custom scheme is closed: the page extension carries raw bytes");
            return read_body(request);
        }),
        std::move(caller), std::make_unique<RawSink>(platform, request));
}

// The page, its scripts, styles and faces are answered at once: decoding them takes a few
// milliseconds at most, while the way through the threads waits for the main loop, which at
// start-up is busy for tens of milliseconds. Large files (the demo show) decode off the main thread.
constexpr std::uint32_t kServeAtOnce = 256 * 1024;

// The first page and the files it names, decoded on the asset threads while the web process
// starts. Each answer is handed out once, to the first request for its exact address.
struct EarlyAnswers {
    std::mutex mutex;
    std::map<std::string, assets::AssetResponse> ready;
};

EarlyAnswers& early_answers() {
    static EarlyAnswers answers;
    return answers;
}

std::optional<assets::AssetResponse> take_early_answer(const std::string& uri) {
    EarlyAnswers& e = early_answers();
    const std::lock_guard lock(e.mutex);
    const auto it = e.ready.find(uri);
    if (it == e.ready.end()) return std::nullopt;
    assets::AssetResponse r = std::move(it->second);
    e.ready.erase(it);
    return r;
}

// The own files a page names: every src="./…" and href="./…".
std::vector<std::string> named_files(std::string_view page) {
    std::vector<std::string> out;
    for (std::string_view attr : {std::string_view("src=\"./"), std::string_view("href=\"./")}) {
        for (std::size_t at = page.find(attr); at != std::string_view::npos; at = page.find(attr, at)) {
            at += attr.size();
            const std::size_t end = page.find('"', at);
            if (end == std::string_view::npos) break;
            out.emplace_back(page.substr(at, end - at));
        }
    }
    return out;
}

bool serve_at_once(const assets::AssetProvider& assets, const std::string& uri) {
    const assets::AssetEntryRecord* e = assets.table().find(assets::asset_key_from_path(assets::requested_name(uri)));
    return !e || e->data_length <= kServeAtOnce; // a name not there falls back to a page
}

// A reference of ours on the request, for work that ends on the main thread, where it is taken.
WebKitURISchemeRequest* request_for_main(WebKitURISchemeRequest* request) {
    return WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request));
}

void handle_asset(GtkPlatform& platform, WebKitURISchemeRequest* request, std::string uri) {
    if (auto early = take_early_answer(uri)) {
        finish(request, early->status, early->headers, std::move(early->body));
        return;
    }
    if (serve_at_once(platform.context().assets, uri)) {
        assets::AssetResponse r = assets::serve_app_request(platform.context().assets, platform.shell().serve_options(),
                                                            uri, channel::kOwnOrigin);
        finish(request, r.status, r.headers, std::move(r.body));
        return;
    }
    // Decoding runs off the main thread, on threads of its own: file work that waits cannot stop the page's
    // files. It only decodes memory, so it always ends, and the platform ends these threads before it goes.
    platform.asset_tasks().post([&platform, r = request_for_main(request), uri = std::move(uri)] {
        assets::AssetResponse answer = assets::serve_app_request(
            platform.context().assets, platform.shell().serve_options(), uri, channel::kOwnOrigin);
        platform.post_to_main([r, answer = std::move(answer)]() mutable {
            const auto request = GRef<WebKitURISchemeRequest>::take(r);
            finish(request.get(), answer.status, answer.headers, std::move(answer.body));
        });
    });
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
    auto& platform = *static_cast<GtkPlatform*>(data);
    const char* uri_c = webkit_uri_scheme_request_get_uri(request);
    const std::string uri = uri_c ? uri_c : "";
    if (!channel::is_own_page(uri)) {
        // Only qvn://app is served; any other host of the scheme reaches nothing.
        GError* e = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not an address of the application");
        webkit_uri_scheme_request_finish_error(request, e);
        g_error_free(e);
        return;
    }
    const char* path_c = webkit_uri_scheme_request_get_path(request);
    const std::string_view path = path_c ? path_c : "";
    if (path.starts_with(channel::kRawChannelPath)) handle_raw(platform, request, path);
    else handle_asset(platform, request, uri);
}

} // namespace

void prepare_first_page(GtkPlatform& platform, const std::string& uri) {
    platform.asset_tasks().post([&platform, uri] {
        const auto serve = [&](const std::string& address) {
            return assets::serve_app_request(platform.context().assets, platform.shell().serve_options(), address,
                                             channel::kOwnOrigin);
        };
        assets::AssetResponse page = serve(uri);
        if (page.status != 200) return;
        std::vector<std::pair<std::string, assets::AssetResponse>> answers;
        const std::string base = uri.substr(0, uri.rfind('/') + 1);
        for (const std::string& name : named_files({reinterpret_cast<const char*>(page.body.data()), page.body.size()})) {
            const std::string address = base + name;
            if (serve_at_once(platform.context().assets, address)) answers.emplace_back(address, serve(address));
        }
        answers.emplace_back(uri, std::move(page));
        EarlyAnswers& e = early_answers();
        const std::lock_guard lock(e.mutex);
        for (auto& [address, r] : answers) e.ready.insert_or_assign(address, std::move(r));
    });
}

void register_app_scheme(GtkPlatform& platform, WebKitWebContext* context) {
    webkit_web_context_register_uri_scheme(context, "qvn", on_request, &platform, nullptr);
}

} // namespace qvn::gtk
