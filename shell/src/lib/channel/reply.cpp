#include "channel/reply.hpp"

#include "core/unique_fd.hpp"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace qvn::channel {

struct Reply::State {
    std::unique_ptr<ReplySink> sink;
    Transport transport;
    std::string command;
    std::atomic<bool> done{false};

    bool claim() { return !done.exchange(true); }

    ~State() {
        // A reply that every holder dropped unanswered would hang the page's call.
        if (!done.load() && sink) sink->error("command " + command + " ended without an answer");
    }
};

Reply::Reply(std::unique_ptr<ReplySink> sink, Transport transport, std::string command)
    : state_(std::make_shared<State>()) {
    state_->sink = std::move(sink);
    state_->transport = transport;
    state_->command = std::move(command);
}

bool Reply::resolve(const nlohmann::json& value) const {
    if (!state_ || !state_->claim()) return false;
    std::string text = dump_json(value);
    if (state_->transport == Transport::binary) state_->sink->bytes(Bytes(text.begin(), text.end()));
    else state_->sink->value(std::move(text));
    return true;
}

bool Reply::resolve_bytes(Bytes bytes) const {
    if (!state_ || !state_->claim()) return false;
    if (state_->transport == Transport::binary) state_->sink->bytes(std::move(bytes));
    else state_->sink->error("command " + state_->command + " answers raw bytes: call it through invokeBinary");
    return true;
}

bool Reply::resolve_file(int fd, std::uint64_t size_hint) const {
    UniqueFd file(fd);
    if (!state_ || !state_->claim()) return false;
    if (state_->transport == Transport::binary)
        state_->sink->file(file.release(), size_hint);
    else
        state_->sink->error("command " + state_->command + " answers raw bytes: call it through invokeBinary");
    return true;
}

void ReplySink::file(int fd, std::uint64_t size_hint) {
    const UniqueFd file(fd);
    Bytes out;
    out.reserve(static_cast<std::size_t>(size_hint));
    std::uint8_t buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(file.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            error("cannot read the answer: " + std::string(std::strerror(errno)));
            return;
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    bytes(std::move(out));
}

bool Reply::reject(std::string text) const {
    if (!state_ || !state_->claim()) return false;
    state_->sink->error(std::move(text));
    return true;
}

bool Reply::hold() const {
    if (!state_ || !state_->claim()) return false;
    state_->sink->hold();
    return true;
}

bool Reply::answered() const { return state_ && state_->done.load(); }

Transport Reply::transport() const { return state_ ? state_->transport : Transport::json; }

std::string dump_json(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string envelope_ok(std::string_view json_text) {
    std::string s = "{\"ok\":";
    s += json_text;
    s += '}';
    return s;
}

std::string envelope_err(std::string_view text) {
    return "{\"err\":" + dump_json(nlohmann::json(std::string(text))) + '}';
}

} // namespace qvn::channel
