// The JSON command channel: webkit.messageHandlers.qvn.postMessage({k, c, a})
// answered through WebKit's reply-with-value mechanism.

#include "platform/gtk/gtk_platform.hpp"

#include "channel/command_script.hpp"

#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qvn::gtk {
namespace {

/** A user message to the page's extension carrying the token and one descriptor (taken). */
WebKitUserMessage* user_message_with_fd(const char* name, const std::string& token, int fd) {
    GUnixFDList* list = g_unix_fd_list_new();
    g_unix_fd_list_append(list, fd, nullptr); // a duplicate goes along
    ::close(fd);
    WebKitUserMessage* m = webkit_user_message_new_with_fd_list(name, g_variant_new("(s)", token.c_str()), list);
    g_object_unref(list);
    return m;
}

/** What the extension answered: none when it did the work, else the failure. */
std::optional<std::string> hand_over_result(WebKitWebView* view, GAsyncResult* result) {
    GError* error = nullptr;
    WebKitUserMessage* reply = webkit_web_view_send_message_to_page_finish(view, result, &error);
    if (!reply) {
        std::string text = error && error->message ? error->message : "no answer";
        g_clear_error(&error);
        return text;
    }
    std::optional<std::string> out;
    GVariant* p = webkit_user_message_get_parameters(reply);
    if (p && g_variant_is_of_type(p, G_VARIANT_TYPE("(bs)"))) {
        gboolean ok = FALSE;
        const char* text = nullptr;
        g_variant_get(p, "(b&s)", &ok, &text);
        if (!ok) out = text ? text : "failed";
    } else {
        out = "a malformed answer";
    }
    g_object_unref(reply);
    return out;
}

/** A memory file with the bytes, at offset 0; -1 when it cannot be made. */
int bytes_in_memory_file(const Bytes& b) {
    const int fd = memfd_create("qvn-bytes", MFD_CLOEXEC);
    if (fd < 0) return -1;
    const std::uint8_t* data = b.data();
    std::size_t left = b.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return -1;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

class JsonSink final : public channel::ReplySink {
public:
    JsonSink(GtkPlatform& p, WebKitScriptMessageReply* reply, JSCContext* js)
        : platform_(p), reply_(webkit_script_message_reply_ref(reply)), js_(JSC_CONTEXT(g_object_ref(js))) {}
    ~JsonSink() override {
        if (reply_) {
            auto* r = reply_;
            auto* j = js_;
            platform_.post_to_main([r, j] {
                webkit_script_message_reply_unref(r);
                g_object_unref(j);
            });
        }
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
        const int fd = bytes_in_memory_file(b);
        if (fd < 0) {
            send(channel::envelope_err(std::string("cannot hand the bytes to the page: ") + std::strerror(errno)));
            return;
        }
        hand_over(fd, b.size());
    }
    void file(int fd, std::uint64_t size) override {
        if (token_.empty()) {
            ::close(fd);
            send(channel::envelope_err("raw bytes cannot travel on the JSON channel"));
            return;
        }
        hand_over(fd, size);
    }
    void error(std::string text) override { send(channel::envelope_err(text)); }
    void hold() override {
        auto* r = reply_;
        auto* j = js_;
        reply_ = nullptr;
        GtkPlatform* p = &platform_;
        WebKitWebView* view = view_;
        p->post_to_main([p, r, j, view] {
            g_object_unref(j);
            // Kept until the page's window goes: a released reply would be answered by WebKit itself.
            WindowRecord* rec = p->find_by_view(view);
            if (!rec) {
                webkit_script_message_reply_unref(r);
                return;
            }
            rec->held_replies.push_back(r);
            if (rec->held_replies.size() > WindowRecord::kMaxHeld) {
                webkit_script_message_reply_unref(rec->held_replies.front());
                rec->held_replies.pop_front();
            }
        });
    }
    void set_view(WebKitWebView* v) { view_ = v; }
    void set_token(std::string t) { token_ = std::move(t); }

private:
    // The page's extension reads the descriptor into an ArrayBuffer for the
    // token; the call is answered once it has, with the number of bytes.
    void hand_over(int fd, std::uint64_t size) {
        auto* r = reply_;
        auto* j = js_;
        reply_ = nullptr;
        GtkPlatform* p = &platform_;
        WebKitWebView* view = view_;
        std::string token = token_;
        p->post_to_main([p, r, j, view, fd, size, token] {
            struct Pending {
                WebKitScriptMessageReply* reply;
                JSCContext* js;
                std::uint64_t size;
            };
            if (!p->find_by_view(view)) {
                ::close(fd);
                JSCValue* v = jsc_value_new_from_json(j, channel::envelope_err("the page is gone").c_str());
                webkit_script_message_reply_return_value(r, v);
                g_object_unref(v);
                webkit_script_message_reply_unref(r);
                g_object_unref(j);
                return;
            }
            auto* pending = new Pending{r, j, size};
            WebKitUserMessage* m = user_message_with_fd("qvn-read", token, fd);
            webkit_web_view_send_message_to_page(
                view, m, nullptr,
                +[](GObject* source, GAsyncResult* result, gpointer data) {
                    auto* pending = static_cast<Pending*>(data);
                    const std::optional<std::string> error = hand_over_result(WEBKIT_WEB_VIEW(source), result);
                    JSCValue* v = jsc_value_new_from_json(
                        pending->js, (error ? channel::envelope_err("cannot hand the bytes to the page: " + *error)
                                            : channel::envelope_ok(std::to_string(pending->size)))
                                         .c_str());
                    webkit_script_message_reply_return_value(pending->reply, v);
                    g_object_unref(v);
                    webkit_script_message_reply_unref(pending->reply);
                    g_object_unref(pending->js);
                    delete pending;
                },
                pending);
        });
    }

    void send(std::string envelope) {
        auto* r = reply_;
        auto* j = js_;
        reply_ = nullptr;
        platform_.post_to_main([r, j, envelope = std::move(envelope)] {
            JSCValue* v = jsc_value_new_from_json(j, envelope.c_str());
            webkit_script_message_reply_return_value(r, v);
            g_object_unref(v);
            webkit_script_message_reply_unref(r);
            g_object_unref(j);
        });
    }

    GtkPlatform& platform_;
    WebKitScriptMessageReply* reply_;
    JSCContext* js_;
    WebKitWebView* view_ = nullptr;
    std::string token_; // raw-bytes calls over this channel
};

struct ChannelBinding {
    GtkPlatform* platform;
    WebKitWebView* view;
};

// The body that the page staged with its extension, written into a descriptor there.
std::function<void(int, std::function<void(std::optional<std::string>)>)> staged_body(GtkPlatform& platform,
                                                                                   std::string label,
                                                                                   std::string token) {
    return [&platform, label, token](int fd, std::function<void(std::optional<std::string>)> done) {
        platform.post_to_main([&platform, label, token, fd, done = std::move(done)]() mutable {
            WindowRecord* rec = platform.find_window(label);
            if (!rec || !rec->view) {
                ::close(fd);
                done(std::string("the page is gone"));
                return;
            }
            auto* cb = new std::function<void(std::optional<std::string>)>(std::move(done));
            webkit_web_view_send_message_to_page(
                rec->view, user_message_with_fd("qvn-write", token, fd), nullptr,
                +[](GObject* source, GAsyncResult* result, gpointer data) {
                    std::unique_ptr<std::function<void(std::optional<std::string>)>> cb(
                        static_cast<std::function<void(std::optional<std::string>)>*>(data));
                    (*cb)(hand_over_result(WEBKIT_WEB_VIEW(source), result));
                },
                cb);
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
    if (JSCValue* t = jsc_value_is_object(value) ? jsc_value_object_get_property(value, "t") : nullptr) {
        if (jsc_value_is_string(t)) {
            gchar* token = jsc_value_to_string(t);
            sink->set_token(token);
            body_into = staged_body(*b->platform, caller.webview_label, token);
            g_free(token);
        }
        g_object_unref(t);
    }
    b->platform->shell().router().on_message(text, std::move(caller), std::move(sink), std::move(body_into));
    return TRUE; // the reply is ours
}

} // namespace

void attach_message_channel(GtkPlatform& platform, WindowRecord& record) {
    const std::string name(channel::kMessageHandlerName);
    webkit_user_content_manager_register_script_message_handler_with_reply(record.content, name.c_str(), nullptr);
    const std::string signal = "script-message-with-reply-received::" + name;
    g_signal_connect_data(record.content, signal.c_str(), G_CALLBACK(on_message),
                          new ChannelBinding{&platform, record.view},
                          +[](gpointer d, GClosure*) { delete static_cast<ChannelBinding*>(d); }, GConnectFlags(0));
}

} // namespace qvn::gtk
