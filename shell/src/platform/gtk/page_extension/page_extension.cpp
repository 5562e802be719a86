// The program's web-process extension: hands the bytes of raw-bytes calls
// between the shell and its own pages through file descriptors, so hundreds
// of megabytes cross in one read or write instead of through the custom
// scheme's small chunks.
//
// Own pages (qvn://app) get a frozen window.__QVN_FD__ with
//   stage(token, bytes)       keeps the bytes of a call's body for the shell:
//                             a typed array, or a list of them written one
//                             after another (photos the page holds, never
//                             copied into one buffer first)
//   unstage(token)            lets them go (after the call, whatever it answered)
// and the shell sends two user messages to the page:
//   "qvn-read"  (token) + a descriptor: read it to its end into a new
//               ArrayBuffer and give it to window.__QVN__.__bytes(token, buffer,
//               crcs), crcs holding the CRC-32 of each 4 KiB block of it;
//   "qvn-write" (token) + a descriptor: write the staged bytes into it.
// Each is answered with "qvn-done" (ok, error text). Both the reading and the
// writing run on worker threads: the page's own thread only makes the buffer
// and hands it over.

#include <gio/gunixfdlist.h>
#include <JavaScriptCore/JSBase.h>
#include <webkit2/webkit-web-extension.h>

#include "core/block_crcs.hpp"
#include "core/unique_fd.hpp"
#include "platform/gtk/gobject_ref.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <memory>
#include <thread>
#include <vector>
#include <map>
#include <string>

namespace {

using qvn::UniqueFd;
using qvn::gtk::GRef;

constexpr const char kOrigin[] = "qvn://app";
constexpr const char kStagedKey[] = "qvn-staged";
constexpr const char kContextKey[] = "qvn-js"; // the own page's script context in the main world
constexpr const char kArrayBufferKey[] = "qvn-array-buffer"; // its ArrayBuffer constructor, taken before page code runs

bool own_page(const char* uri) {
    if (!uri || std::strncmp(uri, kOrigin, sizeof kOrigin - 1) != 0) return false;
    const char next = uri[sizeof kOrigin - 1];
    return next == '\0' || next == '/' || next == '?' || next == '#';
}

// Staged bodies of one page, by token: the typed arrays of each, in order, kept alive here.
using Parts = std::vector<GRef<JSCValue>>;

struct Staged {
    std::map<std::string, Parts> by_token;
    void drop(const std::string& token) { by_token.erase(token); }
};

// The typed arrays of a body: the value itself, or each element of a list of them; false when it is neither.
bool body_parts(JSCValue* bytes, Parts& parts) {
    if (jsc_value_is_typed_array(bytes)) {
        parts.push_back(GRef<JSCValue>::share(bytes));
        return true;
    }
    if (!jsc_value_is_array(bytes)) return false;
    const auto length = GRef<JSCValue>::take(jsc_value_object_get_property(bytes, "length"));
    const double n = length && jsc_value_is_number(length.get()) ? jsc_value_to_double(length.get()) : -1;
    if (!(n >= 0) || n > 1e6) return false;
    for (guint i = 0; i < static_cast<guint>(n); ++i) {
        auto part = GRef<JSCValue>::take(jsc_value_object_get_property_at_index(bytes, i));
        if (!part || !jsc_value_is_typed_array(part.get())) {
            parts.clear();
            return false;
        }
        parts.push_back(std::move(part));
    }
    return true;
}

Staged& staged_of(WebKitWebPage* page) {
    auto* s = static_cast<Staged*>(g_object_get_data(G_OBJECT(page), kStagedKey));
    if (!s) {
        s = new Staged;
        g_object_set_data_full(G_OBJECT(page), kStagedKey, s, [](gpointer p) { delete static_cast<Staged*>(p); });
    }
    return *s;
}

gboolean stage(const char* token, JSCValue* bytes, gpointer page) {
    if (!token || !bytes) return FALSE;
    Parts parts;
    if (!body_parts(bytes, parts)) return FALSE;
    Staged& s = staged_of(WEBKIT_WEB_PAGE(page));
    s.drop(token);
    s.by_token.emplace(token, std::move(parts));
    return TRUE;
}

void unstage(const char* token, gpointer page) {
    if (token) staged_of(WEBKIT_WEB_PAGE(page)).drop(token);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
    if (!webkit_frame_is_main_frame(frame) || !own_page(webkit_frame_get_uri(frame))) return;
    auto js = GRef<JSCContext>::take(webkit_frame_get_js_context_for_script_world(frame, world));
    const auto api = GRef<JSCValue>::take(jsc_value_new_object(js.get(), nullptr, nullptr));
    const auto stage_f = GRef<JSCValue>::take(jsc_value_new_function(js.get(), "stage", G_CALLBACK(stage), page, nullptr,
                                                                     G_TYPE_BOOLEAN, 2, G_TYPE_STRING, JSC_TYPE_VALUE));
    jsc_value_object_define_property_data(api.get(), "stage", JSCValuePropertyFlags(0), stage_f.get());
    const auto unstage_f = GRef<JSCValue>::take(
        jsc_value_new_function(js.get(), "unstage", G_CALLBACK(unstage), page, nullptr, G_TYPE_NONE, 1, G_TYPE_STRING));
    jsc_value_object_define_property_data(api.get(), "unstage", JSCValuePropertyFlags(0), unstage_f.get());
    const auto global = GRef<JSCValue>::take(jsc_context_get_global_object(js.get()));
    // Not writable, not configurable: page code cannot put another in its place.
    jsc_value_object_define_property_data(global.get(), "__QVN_FD__", JSCValuePropertyFlags(0), api.get());
    if (world == webkit_script_world_get_default()) {
        g_object_set_data_full(G_OBJECT(page), kArrayBufferKey, jsc_context_get_value(js.get(), "ArrayBuffer"),
                               qvn::gtk::release_ref);
        g_object_set_data_full(G_OBJECT(page), kContextKey, js.release(), qvn::gtk::release_ref); // keeps the reference
    }
}

void reply(WebKitUserMessage* message, bool ok, const std::string& error) {
    webkit_user_message_send_reply(message, webkit_user_message_new("qvn-done", g_variant_new("(bs)", ok, error.c_str())));
}

UniqueFd take_fd(WebKitUserMessage* message) {
    GUnixFDList* list = webkit_user_message_get_fd_list(message);
    if (!list || g_unix_fd_list_get_length(list) < 1) return UniqueFd();
    return UniqueFd(g_unix_fd_list_get(list, 0, nullptr)); // a duplicate of our own
}

std::string token_of(WebKitUserMessage* message) {
    GVariant* p = webkit_user_message_get_parameters(message);
    if (!p || !g_variant_is_of_type(p, G_VARIANT_TYPE("(s)"))) return {};
    const char* t = nullptr;
    g_variant_get(p, "(&s)", &t);
    return t ? t : "";
}

// --- reading: into an ArrayBuffer of the page, on a worker thread ---
// The buffer is made by the page's own engine (memory of its own cannot be
// handed to it) and is filled before the page can see it.

struct ReadJob {
    GRef<WebKitWebPage> page;
    GRef<WebKitUserMessage> message;
    std::string token;
    UniqueFd fd;
    GRef<JSCValue> buffer; // touched on the main thread only
    guint8* data;      // the buffer's bytes
    gsize size;        // its length
    gsize have = 0;    // bytes read
    std::vector<std::uint32_t> crcs = {}; // of each block of the bytes read
    std::string error = {};
};

// Fresh memory costs a page fault per page on first touch; for a buffer of
// hundreds of megabytes huge pages make that a few hundred faults.
void advise_huge_pages(guint8* data, gsize size) {
    constexpr std::uintptr_t huge = 2u << 20;
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(data) + huge - 1) & ~(huge - 1);
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(huge - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE); // advice only
}

// Reads [from, to) of the file at those offsets, a few blocks at a time, each
// checksummed while it is still in the cache; the bytes read, or -errno.
gssize read_range(int fd, guint8* data, gsize from, gsize to, std::uint32_t* crcs) {
    constexpr gsize kStep = 256u << 10;
    gsize at = from;
    while (at < to) {
        const gsize end = std::min(to, at + kStep);
        gsize got = at;
        while (got < end) {
            const ssize_t n = ::pread(fd, data + got, end - got, static_cast<off_t>(got));
            if (n < 0) {
                if (errno == EINTR) continue;
                return -errno;
            }
            if (n == 0) break; // the file got shorter
            got += static_cast<gsize>(n);
        }
        qvn::core::block_crcs(data, at, got, crcs);
        if (got < end) return static_cast<gssize>(got - from);
        at = end;
    }
    return static_cast<gssize>(at - from);
}

void read_whole(GTask* task, gpointer, gpointer data, GCancellable*) {
    auto* job = static_cast<ReadJob*>(data);
    advise_huge_pages(job->data, job->size);
    // First touch of fresh memory costs more than the copy: big files are read
    // in parts on several threads, so those costs run side by side.
    const unsigned parts = job->size >= (64u << 20) ? std::clamp(std::thread::hardware_concurrency(), 1u, 8u) : 1u;
    const gsize step = ((job->size / parts) + (2u << 20) - 1) & ~gsize((2u << 20) - 1);
    std::vector<gssize> got(parts, 0);
    job->crcs.resize(qvn::core::block_count(job->size));
    std::uint32_t* crcs = job->crcs.data();
    const int fd = job->fd.get();
    {
        // Joined as the block ends, also when a thread cannot be started: none outlives the buffer.
        std::vector<std::jthread> threads;
        for (unsigned i = 1; i < parts; ++i) {
            const gsize from = std::min(job->size, i * step), to = std::min(job->size, (i + 1) * step);
            threads.emplace_back([&, i, from, to] { got[i] = read_range(fd, job->data, from, to, crcs); });
        }
        got[0] = read_range(fd, job->data, 0, std::min(job->size, step), crcs);
    }
    for (unsigned i = 0; i < parts; ++i) {
        const gsize from = std::min(job->size, i * step), to = std::min(job->size, (i + 1) * step);
        if (got[i] < 0) {
            job->error = std::strerror(static_cast<int>(-got[i]));
            break;
        }
        job->have += static_cast<gsize>(got[i]);
        if (from + static_cast<gsize>(got[i]) < to) break; // shorter than it was: the rest is not there
    }
    job->crcs.resize(qvn::core::block_count(job->have)); // the blocks of what was read
    job->fd.reset();
    g_task_return_boolean(task, TRUE);
}

// The buffer the bytes were read into is locked (its data was taken through
// the C API), and JavaScriptCore refuses to move a locked buffer to a worker:
// the page would have to copy hundreds of megabytes first. The page gets
// another ArrayBuffer over the same memory instead, made from its bytes and
// never touched by the C API, so it moves. It holds the first buffer, which
// owns the memory (inside the engine's own allocations), until it is
// collected, wherever it was moved to; the first is let go on the page's own
// thread.
void release_owner(gpointer owner) {
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, owner,
                    qvn::gtk::release_ref);
}

GRef<JSCValue> movable_view(JSCContext* js, JSCValue* owner, gsize length) {
    gsize size = 0;
    void* data = jsc_value_array_buffer_get_data(owner, &size);
    if (!data || length > size) return {};
    return GRef<JSCValue>::take(
        jsc_value_new_array_buffer(js, data, length, release_owner, GRef<JSCValue>::share(owner).release()));
}

std::string exception_text(JSCContext* js, const char* fallback) {
    JSCException* e = jsc_context_get_exception(js);
    if (!e) return {};
    std::string text = jsc_exception_get_message(e) ? jsc_exception_get_message(e) : fallback;
    jsc_context_clear_exception(js);
    return text.empty() ? fallback : text;
}

// The blocks' checksums, in a buffer of the page's own engine: memory from
// elsewhere cannot back an array the page reads (the engine keeps the memory
// of its arrays apart, and the web process fails on any other).
GRef<JSCValue> crcs_buffer(JSCContext* js, JSCValue* ctor, const std::vector<std::uint32_t>& crcs) {
    const gsize bytes = crcs.size() * sizeof(std::uint32_t);
    auto buffer = GRef<JSCValue>::take(
        ctor ? jsc_value_constructor_call(ctor, G_TYPE_DOUBLE, static_cast<double>(bytes), G_TYPE_NONE) : nullptr);
    if (!exception_text(js, "").empty() || !buffer || !jsc_value_is_array_buffer(buffer.get())) return {};
    gsize size = 0;
    void* data = jsc_value_array_buffer_get_data(buffer.get(), &size);
    if (bytes > 0 && (!data || size != bytes)) return {};
    if (bytes > 0) std::memcpy(data, crcs.data(), bytes);
    return buffer;
}

void read_done(GObject*, GAsyncResult*, gpointer data) {
    const std::unique_ptr<ReadJob> job(static_cast<ReadJob*>(data));
    std::string error = job->error;
    auto* js = static_cast<JSCContext*>(g_object_get_data(G_OBJECT(job->page.get()), kContextKey));
    auto* ctor = static_cast<JSCValue*>(g_object_get_data(G_OBJECT(job->page.get()), kArrayBufferKey));
    GRef<JSCValue> buffer = std::move(job->buffer);
    if (error.empty() && js) {
        // A file that got shorter while it was read gives only what was there.
        buffer = job->have > 0 ? movable_view(js, buffer.get(), job->have)
                 : ctor        ? GRef<JSCValue>::take(jsc_value_constructor_call(ctor, G_TYPE_DOUBLE, 0.0, G_TYPE_NONE))
                               : GRef<JSCValue>();
        if (!buffer) error = "cannot hand the bytes over";
    }
    if (error.empty()) {
        const auto q = GRef<JSCValue>::take(js ? jsc_context_get_value(js, "__QVN__") : nullptr);
        if (q && jsc_value_is_object(q.get())) {
            const GRef<JSCValue> crcs = crcs_buffer(js, ctor, job->crcs);
            const auto r = GRef<JSCValue>::take(
                crcs ? jsc_value_object_invoke_method(q.get(), "__bytes", G_TYPE_STRING, job->token.c_str(), JSC_TYPE_VALUE,
                                                      buffer.get(), JSC_TYPE_VALUE, crcs.get(), G_TYPE_NONE)
                     : jsc_value_object_invoke_method(q.get(), "__bytes", G_TYPE_STRING, job->token.c_str(), JSC_TYPE_VALUE,
                                                      buffer.get(), G_TYPE_NONE));
            error = exception_text(js, "the page did not take the bytes");
        } else {
            error = "the page has no channel";
        }
    }
    reply(job->message.get(), error.empty(), error);
}

void start_read(WebKitWebPage* page, WebKitUserMessage* message, const std::string& token, UniqueFd fd) {
    auto* js = static_cast<JSCContext*>(g_object_get_data(G_OBJECT(page), kContextKey));
    auto* ctor = static_cast<JSCValue*>(g_object_get_data(G_OBJECT(page), kArrayBufferKey));
    struct stat st{};
    if (!js || !ctor || fstat(fd.get(), &st) != 0) {
        reply(message, false, js ? std::strerror(errno) : "the page has no channel");
        return;
    }
    const double size = st.st_size > 0 ? static_cast<double>(st.st_size) : 0;
    auto buffer = GRef<JSCValue>::take(jsc_value_constructor_call(ctor, G_TYPE_DOUBLE, size, G_TYPE_NONE));
    const std::string error = exception_text(js, "out of memory");
    if (!error.empty() || !buffer || !jsc_value_is_array_buffer(buffer.get())) {
        reply(message, false, error.empty() ? "no buffer" : error);
        return;
    }
    gsize length = 0;
    auto* bytes = static_cast<guint8*>(jsc_value_array_buffer_get_data(buffer.get(), &length));
    auto* job = new ReadJob{GRef<WebKitWebPage>::share(page), GRef<WebKitUserMessage>::share(message), token, std::move(fd),
                            std::move(buffer), bytes, length};
    const auto task = GRef<GTask>::take(g_task_new(nullptr, nullptr, read_done, job));
    g_task_set_task_data(task.get(), job, nullptr);
    g_task_run_in_thread(task.get(), read_whole);
}

// --- writing: on a worker thread, so the page goes on while hundreds of megabytes go out ---
// Taking the staged array's data pins its buffer: the page cannot detach it
// meanwhile (a transfer copies instead), and the job's reference keeps it
// alive, also when the page lets the token go first.

struct WritePart {
    const guint8* data;
    gsize length;
};

struct WriteJob {
    GRef<WebKitWebPage> page;
    GRef<WebKitUserMessage> message;
    Parts bytes; // released on the main thread, with the job
    UniqueFd fd;
    std::vector<WritePart> parts;
    std::string error = {};
};

void write_whole(GTask* task, gpointer, gpointer data, GCancellable*) {
    auto* job = static_cast<WriteJob*>(data);
    for (const WritePart& part : job->parts) {
        const guint8* at = part.data;
        gsize left = part.length;
        while (left > 0) {
            const ssize_t n = ::write(job->fd.get(), at, left);
            if (n < 0) {
                if (errno == EINTR) continue;
                job->error = std::strerror(errno);
                break;
            }
            at += n;
            left -= static_cast<gsize>(n);
        }
        if (!job->error.empty()) break;
    }
    if (!job->fd.close_now() && job->error.empty()) job->error = std::strerror(errno);
    g_task_return_boolean(task, TRUE);
}

// The bytes a save or an export handed over are garbage once written, but
// the engine collects only after allocating about three times its live heap,
// which holds the whole show file, and a hint that much was let go
// (JSGarbageCollect) still left every save's few MiB on top of the last. So
// once the writes have stopped for a moment, the page's heap is collected
// there and then: about 12 ms for a touring show. The engine exports that
// call but declares it in no installed header; where it is missing, the hint
// is all there is.
constexpr const char kCollectKey[] = "qvn-collect";
constexpr guint kCollectAfterMs = 250;

using CollectNow = void (*)(JSContextRef);

CollectNow collect_now() {
    static const auto f = reinterpret_cast<CollectNow>(::dlsym(RTLD_DEFAULT, "JSSynchronousGarbageCollectForDebugging"));
    return f;
}

void collect_soon(WebKitWebPage* page) {
    if (auto id = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(page), kCollectKey))) g_source_remove(id);
    const guint id = g_timeout_add_full(G_PRIORITY_DEFAULT_IDLE, kCollectAfterMs, [](gpointer p) -> gboolean {
        auto* page = WEBKIT_WEB_PAGE(p);
        g_object_set_data(G_OBJECT(page), kCollectKey, nullptr);
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        JSGlobalContextRef js = webkit_frame_get_javascript_global_context(webkit_web_page_get_main_frame(page));
        G_GNUC_END_IGNORE_DEPRECATIONS
        if (!js) return G_SOURCE_REMOVE;
        if (const CollectNow now = collect_now()) now(js);
        else JSGarbageCollect(js);
        return G_SOURCE_REMOVE;
    }, GRef<WebKitWebPage>::share(page).release(), qvn::gtk::release_ref);
    g_object_set_data(G_OBJECT(page), kCollectKey, GUINT_TO_POINTER(id));
}

void write_done(GObject*, GAsyncResult*, gpointer data) {
    const std::unique_ptr<WriteJob> job(static_cast<WriteJob*>(data));
    collect_soon(job->page.get());
    reply(job->message.get(), job->error.empty(), job->error);
}

void start_write(WebKitWebPage* page, WebKitUserMessage* message, const std::string& token, UniqueFd fd) {
    Staged& s = staged_of(page);
    const auto it = s.by_token.find(token);
    if (it == s.by_token.end()) {
        reply(message, false, "the bytes to write are gone");
        return;
    }
    Parts bytes = std::move(it->second);
    s.by_token.erase(it);
    std::vector<WritePart> parts;
    for (const GRef<JSCValue>& v : bytes) {
        gsize length = 0;
        const auto* data = static_cast<const guint8*>(jsc_value_typed_array_get_data(v.get(), &length));
        if (!data && length > 0) {
            reply(message, false, "the bytes to write cannot be reached");
            return;
        }
        parts.push_back({data, length});
    }
    auto* job = new WriteJob{GRef<WebKitWebPage>::share(page), GRef<WebKitUserMessage>::share(message), std::move(bytes),
                             std::move(fd), std::move(parts)};
    const auto task = GRef<GTask>::take(g_task_new(nullptr, nullptr, write_done, job));
    g_task_set_task_data(task.get(), job, nullptr);
    g_task_run_in_thread(task.get(), write_whole);
}

gboolean on_user_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
    const char* name = webkit_user_message_get_name(message);
    const bool read = g_strcmp0(name, "qvn-read") == 0;
    const bool write = g_strcmp0(name, "qvn-write") == 0;
    if (!read && !write) return FALSE;
    const std::string token = token_of(message);
    UniqueFd fd = take_fd(message);
    if (token.empty() || !fd) {
        reply(message, false, "a malformed hand-over");
        return TRUE;
    }
    if (write) start_write(page, message, token, std::move(fd));
    else start_read(page, message, token, std::move(fd));
    return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
    g_signal_connect(page, "user-message-received", G_CALLBACK(on_user_message), nullptr);
}

} // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
    g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                     nullptr);
}
