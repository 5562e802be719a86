// The JSON command channel: webkit.messageHandlers.qvn.postMessage({k, c, a})
// answered through WebKit's reply-with-value mechanism.

#include "platform/gtk/gtk_platform.hpp"

#include "channel/command_script.hpp"
#include "core/unique_fd.hpp"

#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qvn::gtk {
namespace {

/** A user message to the page's extension carrying the token and one descriptor (taken). */
GRef<WebKitUserMessage> user_message_with_fd(const char* name, const std::string& token, UniqueFd fd) {
    const auto list = GRef<GUnixFDList>::take(g_unix_fd_list_new());
    g_unix_fd_list_append(list.get(), fd.get(), nullptr); // a duplicate goes along
    // A new message is floating, and sending one consumes it: sunk, it is ours, and the send takes its own.
    return GRef<WebKitUserMessage>::take(static_cast<WebKitUserMessage*>(
        g_object_ref_sink(webkit_user_message_new_with_fd_list(name, g_variant_new("(s)", token.c_str()), list.get()))));
}

/** What the extension answered: none when it did the work, else the failure. */
std::optional<std::string> hand_over_result(WebKitWebView* view, GAsyncResult* result) {
    GError* error = nullptr;
    const auto reply = GRef<WebKitUserMessage>::take(webkit_web_view_send_message_to_page_finish(view, result, &error));
    if (!reply) {
        std::string text = error && error->message ? error->message : "no answer";
        g_clear_error(&error);
        return text;
    }
    GVariant* p = webkit_user_message_get_parameters(reply.get());
    if (!p || !g_variant_is_of_type(p, G_VARIANT_TYPE("(bs)"))) return "a malformed answer";
    gboolean ok = FALSE;
    const char* text = nullptr;
    g_variant_get(p, "(b&s)", &ok, &text);
    if (!ok) return std::string(text ? text : "failed");
    return std::nullopt;
}

/** A memory file with the bytes, at offset 0; none when it cannot be made. */
UniqueFd bytes_in_memory_file(const Bytes& b) {
    UniqueFd fd(memfd_create("qvn-bytes", MFD_CLOEXEC));
    if (!fd) return fd;
    const std::uint8_t* data = b.data();
    std::size_t left = b.size();
    while (left > 0) {
        const ssize_t n = ::write(fd.get(), data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return UniqueFd();
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    ::lseek(fd.get(), 0, SEEK_SET);
    return fd;
}

/**
 * A JSON call's reply and its script context, on their way to the main
 * thread: taken there (into owning types) and answered or let go. The sink
 * that holds them may end on any thread, and after the platform, so they
 * never travel as owning types: one that the main thread never takes (the
 * queue closed, the program ending) is never released off it.
 */
struct PendingReply {
    WebKitScriptMessageReply* reply = nullptr; // a reference of ours
    JSCContext* js = nullptr;                  // a reference of ours

    /** Main thread: answers with the envelope and lets both go. */
    void answer(const std::string& envelope) const {
        const ScriptReplyRef r(reply);
        const auto j = GRef<JSCContext>::take(js);
        const auto v = GRef<JSCValue>::take(jsc_value_new_from_json(j.get(), envelope.c_str()));
        webkit_script_message_reply_return_value(r.get(), v.get());
    }
};

class JsonSink final : public channel::ReplySink {
public:
    JsonSink(GtkPlatform& p, WebKitScriptMessageReply* reply, JSCContext* js)
        : main_(p.main_queue()), platform_(&p),
          pending_{webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(js))} {}
    ~JsonSink() override {
        // Unanswered: released on the main thread (WebKit then answers the page itself).
        if (pending_.reply)
            main_->post([p = take()] {
                const ScriptReplyRef r(p.reply);
                const auto j = GRef<JSCContext>::take(p.js);
            });
    }
    void value(std::string json_text) override { send(channel::envelope_ok(json_text)); }
    void bytes(Bytes b) override {
        if (token_.empty()) {
            send(channel::envelope_err("raw bytes cannot travel on the JSON channel"));
            return;
        }
        if (b.empty()) {
            send(channel::envelope_ok("0"));
            return;
        }
        UniqueFd fd = bytes_in_memory_file(b);
        if (!fd) {
            send(channel::envelope_err(std::string("cannot hand the bytes to the page: ") + std::strerror(errno)));
            return;
        }
        hand_over(std::move(fd), b.size());
    }
    void file(int f, std::uint64_t size) override {
        UniqueFd fd(f);
        if (token_.empty()) {
            send(channel::envelope_err("raw bytes cannot travel on the JSON channel"));
            return;
        }
        hand_over(std::move(fd), size);
    }
    void error(std::string text) override { send(channel::envelope_err(text)); }
    void hold() override {
        GtkPlatform* p = platform_;
        WebKitWebView* view = view_;
        main_->post([p, view, pending = take()] {
            const auto js = GRef<JSCContext>::take(pending.js);
            // Kept until the page's window goes: a released reply would be answered by WebKit itself.
            ScriptReplyRef reply(pending.reply);
            WindowRecord* rec = p->find_by_view(view);
            if (!rec) return;
            rec->held_replies.push_back(std::move(reply));
            if (rec->held_replies.size() > WindowRecord::kMaxHeld) rec->held_replies.pop_front();
        });
    }
    void set_view(WebKitWebView* v) { view_ = v; }
    void set_token(std::string t) { token_ = std::move(t); }

private:
    PendingReply take() { return std::exchange(pending_, PendingReply{}); }

    // The page's extension reads the descriptor into an ArrayBuffer for the
    // token; the call is answered once it has, with the number of bytes.
    void hand_over(UniqueFd fd, std::uint64_t size) {
        GtkPlatform* p = platform_;
        WebKitWebView* view = view_;
        auto file = std::make_shared<UniqueFd>(std::move(fd));
        main_->post([p, view, file, size, token = token_, pending = take()] {
            if (!p->find_by_view(view)) {
                pending.answer(channel::envelope_err("the page is gone"));
                return;
            }
            struct Sent {
                PendingReply pending;
                std::uint64_t size;
            };
            const auto m = user_message_with_fd("qvn-read", token, std::move(*file));
            webkit_web_view_send_message_to_page(
                view, m.get(), nullptr,
                +[](GObject* source, GAsyncResult* result, gpointer data) {
                    const std::unique_ptr<Sent> sent(static_cast<Sent*>(data));
                    const std::optional<std::string> error = hand_over_result(WEBKIT_WEB_VIEW(source), result);
                    sent->pending.answer(error ? channel::envelope_err("cannot hand the bytes to the page: " + *error)
                                               : channel::envelope_ok(std::to_string(sent->size)));
                },
                new Sent{pending, size});
        });
    }

    void send(std::string envelope) {
        main_->post([pending = take(), envelope = std::move(envelope)] { pending.answer(envelope); });
    }

    std::shared_ptr<MainQueue> main_;
    GtkPlatform* platform_; // used only in work on the main queue, which runs only while the platform is there
    PendingReply pending_;
    WebKitWebView* view_ = nullptr;
    std::string token_; // raw-bytes calls over this channel
};

struct ChannelBinding {
    GtkPlatform* platform;
    WebKitWebView* view;
};

// The body that the page staged with its extension, written into a descriptor there. Called from
// the task runner, so it holds the platform only through the main queue.
std::function<void(int, std::function<void(std::optional<std::string>)>)> staged_body(GtkPlatform& platform,
                                                                                   std::string label,
                                                                                   std::string token) {
    return [main = platform.main_queue(), p = &platform, label, token](int f,
                                                                     std::function<void(std::optional<std::string>)> done) {
        auto fd = std::make_shared<UniqueFd>(f);
        main->post([p, label, token, fd, done = std::move(done)]() mutable {
            WindowRecord* rec = p->find_window(label);
            if (!rec || !rec->view) {
                done(std::string("the page is gone"));
                return;
            }
            using Done = std::function<void(std::optional<std::string>)>;
            webkit_web_view_send_message_to_page(
                rec->view, user_message_with_fd("qvn-write", token, std::move(*fd)).get(), nullptr,
                +[](GObject* source, GAsyncResult* result, gpointer data) {
                    const std::unique_ptr<Done> cb(static_cast<Done*>(data));
                    (*cb)(hand_over_result(WEBKIT_WEB_VIEW(source), result));
                },
                new Done(std::move(done)));
        });
    };
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
    auto* b = static_cast<ChannelBinding*>(data);
    channel::Caller caller;
    if (WindowRecord* rec = b->platform->find_by_view(b->view)) caller.window_label = caller.webview_label = rec->label;
    if (const char* uri = webkit_web_view_get_uri(b->view)) caller.page_url = uri;
    char* json = jsc_value_to_json(value, 0);
    const std::string text = json ? json : "null";
    g_free(json);
    auto sink = std::make_unique<JsonSink>(*b->platform, reply, jsc_value_get_context(value));
    sink->set_view(b->view);
    // A raw-bytes call through the page's extension carries a token.
    std::function<void(int, std::function<void(std::optional<std::string>)>)> body_into;
    if (const auto t = GRef<JSCValue>::take(jsc_value_is_object(value) ? jsc_value_object_get_property(value, "t") : nullptr);
        t && jsc_value_is_string(t.get())) {
        gchar* token = jsc_value_to_string(t.get());
        sink->set_token(token);
        body_into = staged_body(*b->platform, caller.webview_label, token);
        g_free(token);
    }
    b->platform->shell().router().on_message(text, std::move(caller), std::move(sink), std::move(body_into));
    return TRUE; // the reply is ours
}

} // namespace

void attach_message_channel(GtkPlatform& platform, WindowRecord& record) {
    const std::string name(channel::kMessageHandlerName);
    webkit_user_content_manager_register_script_message_handler_with_reply(record.content.get(), name.c_str(), nullptr);
    const std::string signal = "script-message-with-reply-received::" + name;
    g_signal_connect_data(record.content.get(), signal.c_str(), G_CALLBACK(on_message),
                          new ChannelBinding{&platform, record.view},
                          +[](gpointer d, GClosure*) { delete static_cast<ChannelBinding*>(d); }, GConnectFlags(0));
}

} // namespace qvn::gtk
